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

namespace {

using namespace zarvel::app;

class BenchApp : public AppHandle {
 public:
  explicit BenchApp(std::filesystem::path ufo) : ufo_(std::move(ufo)) {}
  StateLock& state() override { return state_; }
  bool has_main_window() override { return true; }
  bool emit_to_main(std::string_view, std::string_view payload) override {
    event_bytes = payload.size();
    return true;
  }
  bool emit_to_main_with_bytes(std::string_view event, std::string_view payload, ByteAttachments) override {
    return emit_to_main(event, payload);
  }
  std::optional<std::filesystem::path> pick_folder() override { return ufo_; }
  std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions&) override { return std::nullopt; }
  Choice ask_yes_no(MessageKind, const std::string&, const std::string&) override { return Choice::Dismissed; }
  void show_message(MessageKind, const std::string&, const std::string&) override {}
  void request_exit(int) override {}
  void close_main_window() override {}
  void open_url(const std::string&) override {}
  zarvel::Result<std::filesystem::path, std::string> sidecar_path(const std::string&) override {
    return zarvel::Err(std::string("none"));
  }
  zarvel::Result<ProcessOutput, std::string> run_process(const ProcessCommand&) override {
    return zarvel::Err(std::string("none"));
  }
  std::size_t event_bytes = 0;

 private:
  std::filesystem::path ufo_;
  StateLock state_;
};

// Runs each task at once on the calling thread, so the time covers the whole command.
class InlineExecutor : public TaskExecutor {
 public:
  void spawn(std::function<void()> task) override { task(); }
};

void BM_OpenUfoFolder(benchmark::State& state) {
  const char* path = std::getenv("ZARVEL_BENCH_UFO");
  if (path == nullptr) {
    state.SkipWithError("set ZARVEL_BENCH_UFO to the UFO made by make_ufo.py");
    return;
  }
  BenchApp app(path);
  InlineExecutor executor;
  CommandDispatcher dispatcher(app, executor, executor);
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
