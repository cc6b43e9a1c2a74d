// One load, or one load and one save, of a UFO in a fresh process, as a user's open or save
// runs: compare.py times the whole process from outside; the in-process times come out as
// JSON on standard output.
//
// usage: bench_ufo_once load FONT
//        bench_ufo_once save FONT TARGET [--no-flush]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const bool save = argc >= 4 && std::strcmp(argv[1], "save") == 0;
  if (!(argc == 3 && std::strcmp(argv[1], "load") == 0) && !save) {
    std::fprintf(stderr, "usage: %s load FONT | save FONT TARGET [--no-flush]\n", argv[0]);
    return 2;
  }
  auto start = Clock::now();
  auto font = zarvel::ufo::load_ufo(argv[2]);
  const double load = seconds_since(start);
  if (!font) {
    std::fprintf(stderr, "%s\n", font.error().display().c_str());
    return 1;
  }
  if (!save) {
    std::printf("{\"load\": %.6f}\n", load);
    return 0;
  }
  zarvel::ufo::SaveOptions options;
  options.flush_to_disk = !(argc == 5 && std::strcmp(argv[4], "--no-flush") == 0);
  start = Clock::now();
  const auto saved = zarvel::ufo::save_ufo(*font, argv[3], options);
  const double answer = seconds_since(start);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    return 1;
  }
  zarvel::ufo::wait_for_pending_removals();  // the replaced folder's removal counts too
  std::printf("{\"load\": %.6f, \"save\": %.6f, \"save_and_removal\": %.6f}\n", load, answer, seconds_since(start));
  return 0;
}
