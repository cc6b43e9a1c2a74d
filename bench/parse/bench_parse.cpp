// Times the feature-file parser on the files named on the command line.
// Per file: size; the file read; the first parse_fea (grammar and document model) as a user meets
// it, cold, in wall time; the best of N further runs in thread CPU time, which a busy machine
// disturbs less; throughput of both; and a one-pass scan of the same text (every byte classified
// into tokens), the floor no parser can beat. With --tree, also the best full-match-tree run.
// The substitution trace lines go to /dev/null while timing; they are part of the measured cost.
// With --runs 0 only the file read and the first parse run, as a user meets them: the whole
// process, cold and pinned, beside feaLib (compare_fealib.sh).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "zarvel/fea/fea_parser.hpp"
#include "zarvel/fea/parse_fea.hpp"

namespace {

// The file's bytes, mapped from the page cache where the system keeps them: the pages are laid in
// with one call and nothing is copied. Here a fresh page of our own costs 5-15 us the first time it
// is touched, a page of the cache 0.3-3 us, so reading a 100 KB file into a buffer took 0.4-0.7 ms
// and mapping it 0.1-0.2 ms; at 1 MB and more it also beats a read onto huge pages. The mapping is
// left to the end of the process, which takes everything back at once, as a command-line tool
// leaves it: unmapping first costs a flush of cached address translations.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() = default;

  bool read(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && info.st_size > 0) {
      size_ = static_cast<std::size_t>(info.st_size);
      void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      ok = mapped != MAP_FAILED;
      data_ = ok ? static_cast<const char*>(mapped) : nullptr;
      if (!ok) size_ = 0;
    }
    close(fd);
    return ok;
  }

  [[nodiscard]] std::string_view text() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

// Counts tokens the way a lexer would see them: words, numbers, single punctuation, comments.
std::size_t scan_tokens(std::string_view text) {
  std::size_t tokens = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  static const auto kWord = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = std::isalnum(c) != 0 || std::strchr("_.-\\@", c) != nullptr;
    table[0] = false;
    return table;
  }();
  const auto word = [](unsigned char c) { return kWord[c]; };
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '#') {
      const auto feed = text.find('\n', i);
      i = feed == std::string_view::npos ? n : feed;
    } else if (word(c)) {
      while (i < n && word(static_cast<unsigned char>(text[i]))) ++i;
      ++tokens;
    } else {
      ++i;
      ++tokens;
    }
  }
  return tokens;
}

// Writes the trace lines to /dev/null, one write per run as the app writes them to its console.
class NullTrace {
 public:
  NullTrace() : fd_(open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
  ~NullTrace() {
    if (fd_ >= 0) close(fd_);
  }
  NullTrace(const NullTrace&) = delete;
  NullTrace& operator=(const NullTrace&) = delete;

  zarvel::fea::TraceWriter writer() const {
    return [fd = fd_](std::string_view lines) {
      if (fd >= 0) (void)!write(fd, lines.data(), lines.size());
    };
  }

 private:
  int fd_;
};

double rate(std::size_t bytes, double seconds) { return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--runs N] [--tree] FILE.fea...\n", argv[0]);
    return 2;
  }
  int runs = 3;
  bool tree_run = false;
  int status = 0;
  std::printf("%-28s %10s %8s | %9s %7s | %9s %7s | %8s | %9s\n", "file", "bytes", "read ms", "first ms", "MB/s",
              "best ms", "MB/s", "scan MB/s", "tree ms");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(0, std::atoi(argv[++i]));
      continue;
    }
    if (arg == "--tree") {
      tree_run = true;
      continue;
    }
    if (arg == "--parse-only") continue;  // the default; kept for older scripts
    FileBytes file;
    const double read_start = wall_seconds();
    if (!file.read(argv[i])) {
      std::printf("%-28s cannot read\n", argv[i]);
      status = 1;
      continue;
    }
    const double read_s = wall_seconds() - read_start;
    const std::string_view text = file.text();
    std::string error;
    double first_s = 0;
    double best_s = 0;
    {
      const NullTrace null_trace;
      const zarvel::fea::TraceWriter trace = null_trace.writer();
      const double start = wall_seconds();
      const auto fea = zarvel::fea::parse_fea(text, trace);
      first_s = wall_seconds() - start;  // the answer, not yet its release
      error = fea.ok() ? std::string() : fea.error().display();
      if (runs > 0) best_s = best_seconds(runs, [&] { (void)zarvel::fea::parse_fea(text, trace); });
    }
    std::size_t tokens = 0;
    const double scan_s = runs == 0 ? 0.0 : best_seconds(runs, [&] { tokens = scan_tokens(text); });
    const double tree_s = !tree_run ? 0.0 : best_seconds(std::max(runs, 1), [&] {
      (void)zarvel::fea::FeaParser::parse(zarvel::fea::Rule::file, text);
    });
    const std::string name = std::string(argv[i]).substr(std::string(argv[i]).find_last_of('/') + 1);
    std::printf("%-28s %10zu %8.2f | %9.2f %7.1f | %9.2f %7.1f | %8.0f | %9.2f\n", name.c_str(), text.size(),
                read_s * 1e3, first_s * 1e3, rate(text.size(), first_s), best_s * 1e3, rate(text.size(), best_s),
                rate(text.size(), scan_s), tree_s * 1e3);
    if (runs > 0 && tokens == 0 && !text.empty()) std::printf("(no tokens)\n");
    if (!error.empty()) {
      std::printf("%s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}
