// highlight_fea end to end (syntax choice, highlighting, trace lines, JSON answer) on feature files
// of 10,000 and 100,000 lines. The editor sends the whole text on every edit, so the 10,000-line
// answer should come within one frame (16 ms).
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

#include "commands.hpp"
#include "fea_sample.hpp"
#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/highlight_json.hpp"

namespace {

// The trace lines are part of the work; their text is thrown away.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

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
  for (std::int64_t i = 0; i < state.range(0); ++i) content += "sub a" + std::to_string(i) + " by @b <0 -5> \"s\\\"\"; ";
  NullBuffer null;
  std::streambuf* saved = std::cout.rdbuf(&null);
  for (auto _ : state) benchmark::DoNotOptimize(zarvel::app::highlight_fea(content));
  std::cout.rdbuf(saved);
  state.counters["bytes_per_second"] =
      benchmark::Counter(static_cast<double>(content.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(HighlightFeaOneLongLine)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
