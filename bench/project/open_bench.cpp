// Time from the open_ufo_folder command to its answer, on the UFO named by ZARVEL_BENCH_UFO: the
// dispatcher, the folder choice (answered at once), loading the UFO, reading and parsing the
// feature file, the summary, its JSON and the "font-loaded" event.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "zarvel/commands/dispatch.hpp"
#include "zarvel/testing/fake_app.hpp"

namespace {

// Every folder choice answers the benchmark's UFO; the event is only measured, not kept.
class BenchApp : public zarvel::testing::FakeApp {
 public:
  explicit BenchApp(std::filesystem::path ufo) : ufo_(std::move(ufo)) {}
  bool emit_to_main(std::string_view, std::string_view payload) override {
    event_bytes = payload.size();
    return true;
  }
  std::optional<std::filesystem::path> pick_folder() override { return ufo_; }
  std::size_t event_bytes = 0;

 private:
  std::filesystem::path ufo_;
};

void BM_OpenUfoFolder(benchmark::State& state) {
  const char* path = std::getenv("ZARVEL_BENCH_UFO");
  if (path == nullptr) {
    state.SkipWithError("set ZARVEL_BENCH_UFO to the UFO made by make_ufo.py");
    return;
  }
  BenchApp app(path);
  zarvel::testing::InlineExecutor executor;
  zarvel::app::CommandDispatcher dispatcher(app, executor, executor);
  std::size_t answer_bytes = 0;
  bool ok = false;
  for (auto _ : state) {
    dispatcher.dispatch_command({"open_ufo_folder", nlohmann::json::object(), [&](bool fulfilled, std::string json) {
                                   ok = fulfilled;
                                   answer_bytes = json.size();
                                 }});
    if (!ok) {
      state.SkipWithError("open_ufo_folder failed");
      return;
    }
  }
  state.counters["answer_kB"] = static_cast<double>(answer_bytes) / 1000.0;
  state.counters["event_kB"] = static_cast<double>(app.event_bytes) / 1000.0;
}
BENCHMARK(BM_OpenUfoFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
