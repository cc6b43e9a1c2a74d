// Load and save of a large UFO with our library. The UFO's path comes from the
// ZARVEL_BENCH_UFO environment variable (compare.py generates the font and sets it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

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

void BM_SaveUfo(benchmark::State& state) {
  auto font = zarvel::ufo::load_ufo(source());
  if (!font) {
    state.SkipWithError(font.error().display().c_str());
    return;
  }
  const auto target = std::filesystem::temp_directory_path() / "zarvel-bench-save.ufo";
  for (auto _ : state) {
    auto saved = zarvel::ufo::save_ufo(*font, target);  // over the previous iteration's folder
    if (!saved) {
      state.SkipWithError(saved.error().c_str());
      return;
    }
    // The replaced folder is removed after the answer; it must not pile up across iterations.
    state.PauseTiming();
    zarvel::ufo::wait_for_pending_removals();
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
}

}  // namespace

BENCHMARK(BM_LoadUfo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveUfo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
