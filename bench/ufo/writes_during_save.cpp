// Another program writes one file of a font at a random moment 0-0.4 s after an in-place save
// began, the save run as the app's Save runs it (a load without the feature file, the editor's
// text put in, a save to the same folder): counts per kind of file how often the write was kept,
// refused with the message, or lost under a save that answered success.
//
// usage: bench_ufo_writes_during_save FONT ROUNDS [KIND...]
//        KIND: glyph plist features data image layer-folder (all when none are given)
// The font is changed in place: give it a copy.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "step_hook.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_text(const fs::path& path) {
  auto bytes = zarvel::io::read_file(path);
  return bytes ? std::move(bytes).value() : std::string();
}

void write_text(const fs::path& path, const std::string& text) { (void)zarvel::io::write_file(path, text); }

// Alternately in place and as a new file renamed over the old one, as editors save.
void write_file(const fs::path& path, const std::string& text, bool in_place) {
  if (in_place) {
    write_text(path, text);
    return;
  }
  const auto fresh = path.parent_path() / (path.filename().string() + ".new");
  write_text(fresh, text);
  fs::rename(fresh, path);
}

struct Kind {
  std::string name;
  fs::path path;  // below the font folder
  // The round's own content, which the font still loads with; for the layer folder, the file added.
  std::string (*content)(int round);
};

std::string glyph_content(int round) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"glyph0001\" format=\"2\">\n\t<advance width=\"" +
         std::to_string(1000 + round) + "\"/>\n</glyph>\n";
}

std::string plist_content(int round) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>familyName</key>\n"
         "\t<string>Round " + std::to_string(round) + "</string>\n\t<key>unitsPerEm</key>\n\t<integer>1000</integer>\n"
         "</dict>\n</plist>\n";
}

std::string text_content(int round) { return "# written by another program, round " + std::to_string(round) + "\n"; }

// The moment the load stamped the feature file: a write before it precedes the save, whose text
// then replaces it as the user asked.
std::atomic<std::int64_t> features_stamped_ns{0};

std::int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

void note_step(zarvel::ufo::detail::Step step, std::string_view relative) {
  if (step == zarvel::ufo::detail::Step::AfterRead && relative == "features.fea") features_stamped_ns = now_ns();
}

struct Tally {
  int kept = 0, refused = 0, lost = 0, before_save = 0, after_save = 0, failed = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FONT ROUNDS [KIND...]\n", argv[0]);
    return 2;
  }
  const fs::path font_path = argv[1];
  const int rounds = std::atoi(argv[2]);
  const std::vector<Kind> all = {
      {"glyph", "glyphs/glyph0001.glif", glyph_content},
      {"plist", "fontinfo.plist", plist_content},
      {"features", "features.fea", text_content},
      {"data", "data/com.example.bench/state.txt", text_content},
      {"image", "images/bench.png", text_content},
      {"layer-folder", "glyphs", text_content},
  };
  std::vector<Kind> kinds;
  for (const auto& kind : all) {
    bool wanted = argc == 3;
    for (int i = 3; i < argc; ++i) wanted = wanted || kind.name == argv[i];
    if (wanted) kinds.push_back(kind);
  }
  fs::create_directories(font_path / "data" / "com.example.bench");
  write_text(font_path / "data" / "com.example.bench" / "state.txt", "start\n");
  fs::create_directories(font_path / "images");
  write_text(font_path / "images" / "bench.png", "start\n");
  zarvel::ufo::detail::set_step_hook(&note_step);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 400000);
  for (const auto& kind : kinds) {
    Tally tally;
    double save_seconds = 0;
    for (int round = 1; round <= rounds; ++round) {
      const bool in_place = round % 2 == 1;
      const bool folder = kind.name == "layer-folder";
      const auto written_path = folder ? font_path / kind.path / ("added-" + std::to_string(round) + ".txt")
                                       : font_path / kind.path;
      const auto content = kind.content(round);
      const auto delay = std::chrono::microseconds(delay_us(random));
      features_stamped_ns = 0;
      std::atomic<std::int64_t> written_ns{0};
      const auto start = Clock::now();
      std::thread writer([&] {
        std::this_thread::sleep_until(start + delay);
        write_file(written_path, content, in_place || folder);
        written_ns = now_ns();
      });
      auto font = zarvel::ufo::load_ufo(font_path, zarvel::ufo::LoadOptions{.read_features = false});
      std::string answer = "saved";
      if (!font) {
        answer = font.error().display();
      } else {
        font->features = "# the editor's text\n";
        const auto saved = zarvel::ufo::save_ufo(*font, font_path);
        if (!saved) answer = saved.error();
      }
      const auto ended_ns = now_ns();
      save_seconds += std::chrono::duration<double>(Clock::now() - start).count();
      writer.join();
      zarvel::ufo::wait_for_pending_removals();

      const bool holds = read_text(written_path) == content;
      if (written_ns > ended_ns) {
        ++tally.after_save;
      } else if (kind.name == "features" && written_ns < features_stamped_ns && answer == "saved") {
        ++tally.before_save;
      } else if (answer == "saved") {
        ++(holds ? tally.kept : tally.lost);
      } else if (answer.find("was changed by another program") != std::string::npos) {
        ++(holds ? tally.refused : tally.lost);
      } else {
        ++tally.failed;
        std::fprintf(stderr, "%s round %d: %s\n", kind.name.c_str(), round, answer.c_str());
      }
    }
    std::printf("%-12s %d rounds: %d kept, %d refused, %d lost; %d written after the save answered, %d before it "
                "looked at the file, %d other failures; load and save %.2f s on average\n",
                kind.name.c_str(), rounds, tally.kept, tally.refused, tally.lost, tally.after_save, tally.before_save,
                tally.failed, save_seconds / rounds);
    std::fflush(stdout);
  }
  return 0;
}
