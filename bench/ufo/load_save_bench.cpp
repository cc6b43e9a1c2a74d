// Load and save of a large UFO with our library. The UFO's path comes from the
// ZARVEL_BENCH_UFO environment variable (compare.py generates the font and sets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace {

std::filesystem::path source() {
  const char* path = std::getenv("ZARVEL_BENCH_UFO");
  return path != nullptr ? path : "";
}

void BM_LoadUfo(benchmark::State& state) {
  const auto path = source();
  for (auto _ : state) {
    auto font = zarvel::ufo::load_ufo(path);
    if (!font) {
      state.SkipWithError(font.error().display().c_str());
      return;
    }
    benchmark::DoNotOptimize(font);
  }
}

// As the app's Save runs it: the font read from its folder, then written back there.
void BM_SaveUfo(benchmark::State& state) {
  const auto target = std::filesystem::temp_directory_path() / "zarvel-bench-save.ufo";
  {
    auto font = zarvel::ufo::load_ufo(source());
    if (!font || !zarvel::ufo::save_ufo(*font, target)) {
      state.SkipWithError("cannot write the font to save over");
      return;
    }
  }
  std::optional<zarvel::ufo::Font> font;
  for (auto _ : state) {
    state.PauseTiming();
    // The replaced folder is removed after the answer; it must not pile up across iterations.
    zarvel::ufo::wait_for_pending_removals();
    // A glyph file changed within the last tick of the file system's clock is compared byte by
    // byte; the app's saves come seconds apart, not straight after each other.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    font.reset();
    auto loaded = zarvel::ufo::load_ufo(target);
    if (!loaded) {
      state.SkipWithError(loaded.error().display().c_str());
      return;
    }
    font = std::move(loaded).value();
    state.ResumeTiming();
    auto saved = zarvel::ufo::save_ufo(*font, target);
    if (!saved) {
      state.SkipWithError(saved.error().c_str());
      return;
    }
  }
  zarvel::ufo::wait_for_pending_removals();
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
}

}  // namespace

BENCHMARK(BM_LoadUfo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveUfo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
