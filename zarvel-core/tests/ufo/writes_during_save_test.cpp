// Another program's write to the font folder at any step of a load and the save that follows it,
// as the program's Save does them: the write is either in the saved folder or the save refuses
// and names what changed, never lost under a save that answers success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>

#include "durable_swap.hpp"
#include "step_hook.hpp"
#include "test_support.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;
using detail::Step;

// Writes `bytes` into the existing file, keeping the file itself, as an editor that saves in
// place does.
void rewrite_in_place(const fs::path& file, const std::string& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0) << file;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Puts a new file holding `bytes` in the place of `file`, as most editors save.
void replace_by_rename(const fs::path& file, const std::string& bytes) {
  const auto fresh = file.parent_path() / (file.filename().string() + ".others-new");
  write_text(fresh, bytes);
  fs::rename(fresh, file);
}

// One kind of entry a save reads, with what another program writes there. `path` is below the
// font folder; `steps` are the loader's for it (a folder's: the layer's read as a whole).
struct Kind {
  const char* name;
  const char* path;
  std::string written;
  bool folder = false;        // the write adds `added` to the folder at `path`
  // The save puts the editor's text in the place of the file, which the load then only stamps,
  // first of all: a write before that precedes the save, which replaces it as the user asked.
  bool editor_text = false;
};

enum class Method { InPlace, Rename };

struct Injection {
  const Kind* kind = nullptr;
  Step step = Step::BeforeRead;
  Method method = Method::InPlace;
  fs::path ufo;
  std::atomic<bool> done{false};
};

Injection& injection() {
  static Injection current;
  return current;
}

constexpr const char* kAdded = "added-by-other.txt";

void write_now(const Injection& at) {
  const auto target = at.ufo / at.kind->path;
  if (at.kind->folder) {
    if (at.method == Method::InPlace) {
      write_text(target / kAdded, at.kind->written);
    } else {
      replace_by_rename(target / "space.glif", at.kind->written);
    }
  } else if (at.method == Method::InPlace) {
    rewrite_in_place(target, at.kind->written);
  } else {
    replace_by_rename(target, at.kind->written);
  }
}

void on_step(Step step, std::string_view relative) {
  auto& at = injection();
  if (step != at.step || at.done) return;
  const bool loader_step = step == Step::BeforeRead || step == Step::AfterRead;
  if (loader_step && relative != at.kind->path) return;
  if (at.done.exchange(true)) return;
  write_now(at);
}

// What became of one injected write.
enum class Fate { Kept, Refused, Lost, Missed };

const char* fate_name(Fate fate) {
  switch (fate) {
    case Fate::Kept: return "kept";
    case Fate::Refused: return "refused";
    case Fate::Lost: return "LOST";
    case Fate::Missed: return "not injected";
  }
  return "";
}

std::string glif_with_width(const std::string& name, int width) {
  return glif(name, "\t<advance width=\"" + std::to_string(width) + "\"/>\n");
}

// The folder at `ufo` holds the other program's write.
bool holds_the_write(const fs::path& ufo, const Kind& kind, Method method) {
  if (!kind.folder) return read_text(ufo / kind.path) == kind.written;
  if (method == Method::InPlace) return fs::exists(ufo / kind.path / kAdded);
  return read_text(ufo / kind.path / "space.glif") == kind.written;
}

class WritesDuringSave : public ::testing::Test {
 protected:
  void TearDown() override {
    detail::set_step_hook(nullptr);
    detail::swap_test_seam().refuse_exchange = false;
  }
};

TEST_F(WritesDuringSave, AWriteAtAnyStepIsKeptOrRefusedNeverLost) {
  // Property lists as the writer words them, so that one read and written again is the same file.
  TempDir scratch;
  auto changed = load(kFixtures / "Rich.ufo");
  changed.set_family_name("Changed Elsewhere");
  for (auto& layer : changed.layers) {
    if (layer.directory == "glyphs.public.background") dict_set(layer.info, "color", PlistValue::string("0,1,0,1"));
  }
  ASSERT_TRUE(save_ufo(changed, scratch / "Changed.ufo"));
  const std::vector<Kind> kinds = {
      {"glyph", "glyphs/a.glif", glif_with_width("a", 777)},
      {"plist", "fontinfo.plist", read_text(scratch / "Changed.ufo" / "fontinfo.plist")},
      {"layer plist", "glyphs.public.background/layerinfo.plist",
       read_text(scratch / "Changed.ufo" / "glyphs.public.background" / "layerinfo.plist")},
      {"features", "features.fea", "# written by another program\n"},
      {"features, editor text saved", "features.fea", "# written by another program\n", false, true},
      {"data", "data/com.example.tool/settings.json", "{\"by\": \"another program\"}\n"},
      {"image", "images/sketch.png", "not really a png, but bytes all the same"},
      {"layer folder", "glyphs", glif_with_width("space", 333), true},
  };
  struct When {
    Step step;
    bool without_exchange;  // the swap as on a file system that cannot exchange two folders
    const char* name;
  };
  const When moments[] = {{Step::BeforeRead, false, "before read"},
                          {Step::AfterRead, false, "after read"},
                          {Step::BeforeStamp, false, "before stamp"},
                          {Step::BeforeSwap, false, "before swap"},
                          {Step::BeforeSwap, true, "before a swap in two moves"}};
  const Method methods[] = {Method::InPlace, Method::Rename};

  // What became of each write, by kind and moment, as the test's output shows it.
  std::map<std::string, std::map<int, std::string>> fates;
  for (const auto& kind : kinds) {
    for (std::size_t moment = 0; moment < std::size(moments); ++moment) {
      const auto step = moments[moment].step;
      if (kind.editor_text && step == Step::BeforeRead) continue;
      for (const auto method : methods) {
        const std::string what = std::string(kind.name) + ", " + moments[moment].name + ", " +
                                 (method == Method::InPlace ? "in place" : "by rename");
        SCOPED_TRACE(what);
        TempDir dir;
        const auto ufo = dir / "Rich.ufo";
        ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
        ASSERT_TRUE(save_ufo(load(ufo), ufo));  // the writer's own form, so unchanged glyph files are linked
        wait_for_pending_removals();

        auto& at = injection();
        at.kind = &kind;
        at.step = step;
        at.method = method;
        at.ufo = ufo;
        at.done = false;
        detail::set_step_hook(&on_step);
        detail::swap_test_seam().refuse_exchange = moments[moment].without_exchange;
        auto font = load_ufo(ufo, LoadOptions{.read_features = !kind.editor_text});
        ASSERT_TRUE(font) << font.error().display();
        if (kind.editor_text) font->features = "# the editor's text\n";
        font->layers[font->default_layer].glyphs.at("B").width = 612;  // a change of the user's
        const auto saved = save_ufo(*font, ufo);
        detail::set_step_hook(nullptr);
        detail::swap_test_seam().refuse_exchange = false;
        wait_for_pending_removals();

        Fate fate = Fate::Missed;
        const auto after = load(ufo);
        const auto saved_b = after.layers[after.default_layer].glyphs.at("B").width == 612;
        if (!at.done) {
          ADD_FAILURE() << "the step was not reached";
        } else if (saved) {
          fate = holds_the_write(ufo, kind, method) ? Fate::Kept : Fate::Lost;
          EXPECT_TRUE(saved_b);
        } else {
          fate = holds_the_write(ufo, kind, method) ? Fate::Refused : Fate::Lost;
          EXPECT_FALSE(saved_b) << "a refused save leaves the folder as it was";
          // The entry itself, something in it, or the folder holding it.
          const auto& error = saved.error();
          const auto named = error.substr(1, error.find("' in '") - 1);
          const std::string path = kind.path;
          EXPECT_TRUE(named == path || named.starts_with(path + "/") || path.starts_with(named + "/")) << error;
          EXPECT_NE(saved.error().find("was changed by another program"), std::string::npos) << saved.error();
        }
        EXPECT_NE(fate, Fate::Lost) << (saved ? "saved" : saved.error());
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"Rich.ufo"}) << "no work folder left behind";
        if (step == Step::BeforeRead && method == Method::InPlace) {
          EXPECT_EQ(fate, Fate::Kept) << "read, so written again: " << (saved ? "saved" : saved.error());
        }
        auto& shown = fates[kind.name][static_cast<int>(moment)];
        shown += std::string(shown.empty() ? "" : ", ") + fate_name(fate);
      }
    }
  }
  for (const auto& [kind, by_step] : fates) {
    std::string line = kind + " (in place, by rename):";
    for (const auto& [moment, outcomes] : by_step) line += std::string(" ") + moments[moment].name + ": " + outcomes + ";";
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace
}  // namespace zarvel::ufo
