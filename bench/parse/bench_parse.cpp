// Times the feature-file parser on the files named on the command line.
// Per file: size, grammar time (full match tree only), whole-parse time (parse_fea: grammar and
// document model), throughput of the whole parse, and the error text when the file does not parse.
// Times are the best of N runs in thread CPU time, so that a busy machine disturbs them less.
// The substitution trace lines go to /dev/null while timing; they are part of the measured cost.
// --parse-only skips the full-tree run, so that peak memory reflects parse_fea alone.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zarvel/fea/fea_parser.hpp"
#include "zarvel/fea/parse_fea.hpp"

namespace {

bool read_file(const char* path, std::string& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class F>
double best_seconds(int runs, F&& run) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double start = cpu_seconds();
    run();
    best = std::min(best, cpu_seconds() - start);
  }
  return best;
}

// Sends standard error to /dev/null for its lifetime.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--runs N] [--parse-only] FILE.fea...\n", argv[0]);
    return 2;
  }
  int runs = 3;
  bool tree_run = true;
  int status = 0;
  std::printf("%-40s %12s %10s %10s %9s %10s\n", "file", "bytes", "tree ms", "parse ms", "MB/s", "matches");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    if (arg == "--parse-only") {
      tree_run = false;
      continue;
    }
    std::string text;
    if (!read_file(argv[i], text)) {
      std::printf("%-40s cannot read\n", argv[i]);
      status = 1;
      continue;
    }
    std::size_t matches = 0;
    const double tree_s = !tree_run ? 0.0 : best_seconds(runs, [&] {
      const auto tree = zarvel::fea::FeaParser::parse(zarvel::fea::Rule::file, text);
      matches = tree.ok() ? tree->nodes().size() : 0;
    });
    std::string error;
    double parse_s = 0;
    {
      QuietStderr quiet;
      parse_s = best_seconds(runs, [&] {
        const auto fea = zarvel::fea::parse_fea(text);
        error = fea.ok() ? std::string() : fea.error().display();
      });
    }
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("%-40s %12zu %10.2f %10.2f %9.1f %10zu\n", argv[i], text.size(), tree_s * 1e3, parse_s * 1e3,
                parse_s > 0 ? mb / parse_s : 0.0, matches);
    if (!error.empty()) {
      std::printf("%s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}
