// highlight_fea end to end (syntax choice, highlighting, trace lines, JSON answer) on feature files
// of 10,000 and 100,000 lines. The editor sends the whole text on every edit, so the 10,000-line
// answer should come within one frame (16 ms).
//
// As a user meets it: `bench_highlight --cold LINES` (or `--cold-line BYTES`, one line of that
// length) makes one call in a fresh process and reports its wall and CPU time, the cost per line,
// and what the trace lines cost beside the colouring; bench/highlight/run.sh runs it for 1,000 to
// 300,000 lines, on all cores and pinned to two. Without options: best-of-N figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "zarvel/commands/commands.hpp"
#include "fea_sample.hpp"
#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/highlight_json.hpp"
#include "zarvel/highlight/highlight_text.hpp"

namespace {

// The trace lines are part of the work; their text is thrown away.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// One statement of a line that never ends: a name, a class, a value record and a string.
std::string long_line_piece(std::size_t i) { return "sub a" + std::to_string(i) + " by @b <0 -5> \"s\\\"\"; "; }

void HighlightFea(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  const std::string content = zarvel::bench::fea_sample(lines);
  NullBuffer null;
  std::streambuf* saved = std::cout.rdbuf(&null);
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    auto answer = zarvel::app::highlight_fea(content);
    if (!answer.ok()) {
      state.SkipWithError(answer.error().c_str());
      break;
    }
    answer_bytes = answer->text.size();
    benchmark::DoNotOptimize(answer);
  }
  std::cout.rdbuf(saved);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["text_bytes"] = static_cast<double>(content.size());
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
}

BENCHMARK(HighlightFea)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same answer on the calling thread alone, for machines without spare processors.
void HighlightJsonOneThread(benchmark::State& state) {
  namespace hl = zarvel::highlight;
  const auto lines = static_cast<std::size_t>(state.range(0));
  const std::string content = zarvel::bench::fea_sample(lines);
  const auto& built = hl::highlight_syntaxes();
  const hl::Syntax& syntax = *built.syntaxes.find_by_extension("fea");
  const hl::Theme& theme = *built.themes.find("base16-ocean.dark");
  for (auto _ : state) benchmark::DoNotOptimize(hl::highlight_json(content, syntax, theme, 3, 1));
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(HighlightJsonOneThread)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One very long line: the cost must stay linear in its length.
void HighlightFeaOneLongLine(benchmark::State& state) {
  std::string content;
  for (std::int64_t i = 0; i < state.range(0); ++i) content += long_line_piece(static_cast<std::size_t>(i));
  NullBuffer null;
  std::streambuf* saved = std::cout.rdbuf(&null);
  for (auto _ : state) benchmark::DoNotOptimize(zarvel::app::highlight_fea(content));
  std::cout.rdbuf(saved);
  state.counters["bytes_per_second"] =
      benchmark::Counter(static_cast<double>(content.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(HighlightFeaOneLongLine)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string long_line(std::size_t bytes) {
  std::string content;
  for (std::size_t i = 0; content.size() < bytes; ++i) content += long_line_piece(i);
  return content;
}

// One call in this process, as the editor's first request meets it; then, apart, the trace
// lines against the colouring alone.
int cold(const std::string& content, std::size_t lines) {
  namespace hl = zarvel::highlight;
  NullBuffer null;
  std::streambuf* saved = std::cout.rdbuf(&null);
  const double wall = wall_seconds();
  const double cpu = cpu_seconds();
  auto answer = zarvel::app::highlight_fea(content);
  const double call_wall = wall_seconds() - wall;
  const double call_cpu = cpu_seconds() - cpu;
  std::cout.rdbuf(saved);
  if (!answer.ok()) {
    std::fprintf(stderr, "%s\n", answer.error().c_str());
    return 1;
  }
  const auto& built = hl::highlight_syntaxes();
  const hl::Syntax& syntax = *built.syntaxes.find_by_extension("fea");
  const hl::Theme& theme = *built.themes.find("base16-ocean.dark");
  double colour_cpu = cpu_seconds();
  auto json = hl::highlight_json(content, syntax, theme, 3);
  colour_cpu = cpu_seconds() - colour_cpu;
  double trace_cpu = cpu_seconds();
  const std::string trace = hl::trace_lines(content, json->first_lines, theme);
  trace_cpu = cpu_seconds() - trace_cpu;
  std::printf("%9zu lines %10zu bytes: first call %9.1f ms wall %9.1f ms CPU %7.2f us/line CPU, answer %10zu bytes"
              " | again: colouring %8.1f ms CPU, trace %7.1f ms CPU (%zu bytes)\n",
              lines, content.size(), call_wall * 1e3, call_cpu * 1e3, call_cpu * 1e6 / static_cast<double>(lines),
              answer->text.size(), colour_cpu * 1e3, trace_cpu * 1e3, trace.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--cold") == 0) {
    const auto lines = static_cast<std::size_t>(std::stoul(argv[2]));
    return cold(zarvel::bench::fea_sample(lines), lines);
  }
  if (argc == 3 && std::strcmp(argv[1], "--cold-line") == 0) return cold(long_line(std::stoul(argv[2])), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
