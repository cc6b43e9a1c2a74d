// One compile through compileandpreview on the sample UFO and on a 1,000-glyph UFO, with the
// compiler's own time reported apart from the program's overhead (temporary copy, process
// start, font search and read, feature listing, JSON, event, removal of the temporary folder).
// The parts are also timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zarvel/commands/commands.hpp"
#include "zarvel/compile/compile_font.hpp"
#include "zarvel/compile/find_first_ttf.hpp"
#include "zarvel/compile/font_features.hpp"
#include "zarvel/compile/preview_result.hpp"
#include "synthetic_ufo.hpp"
#include "zarvel/compile/temp_dir.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/shell/process_runner.hpp"
#include "zarvel/testing/fake_app.hpp"
#include "zarvel/ufo/folder_copy.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Measures how long the side-car process runs, start to end of its streams.
class TimingApp : public zarvel::testing::FakeApp {
 public:
  using FakeApp::FakeApp;
  // Times only the real process run and adds it into process_ms. compileandpreview's side-car call
  // is therefore measured apart from the rest of the command's work.
  zarvel::Result<zarvel::shell::ProcessResult, std::string> run_process(
      const zarvel::shell::ProcessSpec& spec) override {
    auto start = Clock::now();
    auto out = zarvel::shell::run_process(spec);
    process_ms += ms_since(start);
    return out;
  }
  // Accumulates over every process run on this app and is never reset, so the caller divides it by
  // the iteration count.
  double process_ms = 0;
};

// Starting and collecting a process that does nothing: the share of the process time that is
// ours, not the compiler's.
double spawn_ms() {
  // Computed once per process on the first call: 31 starts of /bin/true, taking the median so that
  // one slow start does not skew it. Failed runs are reported but still counted.
  static const double cost = [] {
    std::vector<double> runs;
    for (int i = 0; i < 31; ++i) {
      auto start = Clock::now();
      auto out = zarvel::shell::run_process({"/bin/true", {}, {{"RUST_LOG", "warn"}}, fs::temp_directory_path(), {}});
      runs.push_back(ms_since(start));
      if (!out.ok()) std::fprintf(stderr, "spawn failed: %s\n", out.error().c_str());
    }
    // For 31 values, the element placed at index 15 has 15 values below it and 15 above it, which
    // makes it the median.
    std::nth_element(runs.begin(), runs.begin() + 15, runs.end());
    return runs[15];
  }();
  return cost;
}

// The function-local static builds the 1000-glyph UFO once, inside a temporary folder that lives
// until the program exits. Later calls reuse it.
const fs::path& large_ufo() {
  struct Holder {
    zarvel::compile::TempDir dir = std::move(zarvel::compile::TempDir::create().value());
    fs::path ufo = dir.path() / "Large.ufo";
    // Members initialize in declaration order, so dir must come before ufo, because ufo's path is
    // built from dir.
    Holder() { zarvel::bench::write_synthetic_ufo(ufo, 1000); }
  };
  static Holder holder;
  return holder.ufo;
}

// Index 0 selects the sample UFO from the build-time path, and any other value selects the
// 1000-glyph UFO.
fs::path ufo_for(int which) { return which == 0 ? fs::path(ZARVEL_SAMPLE_UFO) : large_ufo(); }
const char* name_for(int which) { return which == 0 ? "sample" : "1000 glyphs"; }

// Compiles each UFO once through the side-car and caches the bytes per index. A failed compile
// caches empty bytes and is not retried. Each call returns a copy of the cached bytes.
zarvel::compile::FontBytes compiled(int which) {
  static std::unique_ptr<zarvel::compile::FontBytes> fonts[2];
  if (!fonts[which]) {
    TimingApp app(ZARVEL_FONTC_DIR);
    auto font = zarvel::compile::compile_font_with_sidecar(app, ufo_for(which).string(), "");
    fonts[which] = std::make_unique<zarvel::compile::FontBytes>(font.ok() ? std::move(font.value())
                                                                          : zarvel::compile::FontBytes{});
  }
  return *fonts[which];
}

void BM_CompileAndPreview(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  TimingApp app(ZARVEL_FONTC_DIR);
  {
    // The guard lives in its own scope, so the state lock is released before the timed loop
    // starts.
    auto guard = app.state().lock();
    (*guard)->ufo_path = ufo_for(which).string();
  }
  double total_ms = 0;
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    // Clears what the fake app recorded in the previous iteration so those records do not grow
    // across runs.
    app.events.clear();
    app.processes.clear();
    auto start = Clock::now();
    auto answer = zarvel::app::compileandpreview(app, nullptr);
    total_ms += ms_since(start);
    if (!answer.ok()) {
      state.SkipWithError(answer.error().c_str());
      return;
    }
    answer_bytes = answer->text.size();
    benchmark::DoNotOptimize(answer);
  }
  const double n = static_cast<double>(state.iterations());
  // The compiler's share is the mean process time minus the cost of starting a process, and the
  // overhead is everything else, spawn cost included. For example, 120 ms total, 100 ms process
  // and 2 ms spawn give compiler 98, overhead 22 and about 22.4 percent.
  const double compiler = app.process_ms / n - spawn_ms();
  const double overhead = total_ms / n - compiler;
  state.SetLabel(name_for(which));
  state.counters["compiler_ms"] = compiler;
  state.counters["overhead_ms"] = overhead;
  state.counters["overhead_pct"] = 100.0 * overhead / compiler;
  state.counters["spawn_ms"] = spawn_ms();
  state.counters["answer_kB"] = static_cast<double>(answer_bytes) / 1024.0;
}
// The iteration count is fixed at five because each compile is slow. Real time is used because the
// work runs in a child process rather than on this thread.
BENCHMARK(BM_CompileAndPreview)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyUfo(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Creating the folder and removing it at the end of the iteration both fall inside the timed
    // region, along with the copy.
    auto dir = zarvel::compile::TempDir::create();
    auto error = zarvel::ufo::copy_directory_recursive(ufo_for(which), dir->path() / "font.ufo");
    if (error) state.SkipWithError(error.message().c_str());
  }
  state.SetLabel(name_for(which));
}
BENCHMARK(BM_CopyUfo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Removing the temporary folder with its UFO copy, as every compile does before it answers.
void BM_RemoveTempCopy(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Creating the folder and copying the UFO are left out of the timing, so only the removal by
    // dir.reset() is measured.
    state.PauseTiming();
    // Held through unique_ptr so that destruction happens at the explicit reset while timing runs,
    // not at scope exit.
    auto dir = std::make_unique<zarvel::compile::TempDir>(std::move(zarvel::compile::TempDir::create().value()));
    if (auto error = zarvel::ufo::copy_directory_recursive(ufo_for(which), dir->path() / "font.ufo")) {
      state.SkipWithError(error.message().c_str());
    }
    state.ResumeTiming();
    dir.reset();
  }
  state.SetLabel(name_for(which));
}
BENCHMARK(BM_RemoveTempCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The search walks the whole working folder, the UFO copy included.
void BM_FindFirstTtf(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  auto dir = zarvel::compile::TempDir::create();
  if (auto error = zarvel::ufo::copy_directory_recursive(ufo_for(which), dir->path() / "font.ufo")) {
    state.SkipWithError(error.message().c_str());
    return;
  }
  // The font goes under build/, beside the UFO copy, so the search has to cover the copy's files
  // as well.
  fs::create_directory(dir->path() / "build");
  // The font is written once before the loop, so only the search is timed.
  auto font = compiled(which);
  zarvel::io::write_file(dir->path() / "build/font.ttf",
                         std::string_view(reinterpret_cast<const char*>(font.data()), font.size()));
  for (auto _ : state) benchmark::DoNotOptimize(zarvel::compile::find_first_ttf(dir->path()));
  state.SetLabel(name_for(which));
}
BENCHMARK(BM_FindFirstTtf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the compiled font back.
void BM_ReadFont(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  auto dir = zarvel::compile::TempDir::create();
  auto font = compiled(which);
  zarvel::io::write_file(dir->path() / "font.ttf",
                         std::string_view(reinterpret_cast<const char*>(font.data()), font.size()));
  for (auto _ : state) benchmark::DoNotOptimize(zarvel::io::read_file_bytes(dir->path() / "font.ttf"));
  state.SetLabel(name_for(which));
}
BENCHMARK(BM_ReadFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeatureEntries(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  auto font = compiled(which);
  for (auto _ : state) benchmark::DoNotOptimize(zarvel::compile::collect_feature_entries(font));
  state.SetLabel(name_for(which));
  state.counters["font_kB"] = static_cast<double>(font.size()) / 1024.0;
}
// No real-time option here: this is in-process work, so the default CPU time applies.
BENCHMARK(BM_FeatureEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PreviewJson(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  auto font = compiled(which);
  auto features = zarvel::compile::collect_feature_entries(font);
  for (auto _ : state) benchmark::DoNotOptimize(zarvel::compile::preview_result_json(features));
  state.SetLabel(name_for(which));
}
BENCHMARK(BM_PreviewJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
