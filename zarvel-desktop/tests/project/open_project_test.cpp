// Opening a UFO folder: the folder picker, the loader, the state it leaves and "font-loaded".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "step_hook.hpp"
#include "zarvel/commands/commands.hpp"
#include "zarvel/project/font_info_json.hpp"
#include "zarvel/project/project_loader.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "ufo_fixture.hpp"

namespace zarvel::testing {
namespace {

using Json = nlohmann::ordered_json;

class OpenProject : public UfoFixture {};

// The set flag makes the open ask first; Decline lets it go on without saving, and the cancelled
// picker then leaves path and text as they were.
TEST_F(OpenProject, CancellingThePickerChangesNothing) {
  app_.set_state({"/earlier.ufo", "old text", true});
  app_.yes_no_answers.push_back(shell::DialogAnswer::Decline);
  app_.folder_answers.push_back(std::nullopt);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No folder selected");
  const auto state = app_.snapshot();
  EXPECT_EQ(state.ufo_path, "/earlier.ufo");
  EXPECT_EQ(state.fea_content, "old text");
  EXPECT_TRUE(app_.events.empty());
}

TEST_F(OpenProject, SampleAnswersItsSummaryAndSendsItOnce) {
  app_.folder_answers.push_back(sample_);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].name, "font-loaded");
  // The event payload and the returned text are identical.
  EXPECT_EQ(app_.events[0].payload, answer->text);

  // ordered_json keeps the keys in the order they were written, so the key order can be checked.
  const auto info = Json::parse(answer->text);
  std::vector<std::string> keys;
  for (const auto& item : info.items()) keys.push_back(item.key());
  // The summary's own keys, then the count of the load it comes from, which the editor names back.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "familyname", "stylename", "glyphcount", "glyphnames",
                                            "languagesystems", "features", "lookups", "feacontent", "feaerror",
                                            "load"}));
  // The count of opens so far: 1 now, 2 after the second open below.
  EXPECT_EQ(info["load"], 1);
  EXPECT_EQ(info["path"], sample_.string());
  EXPECT_EQ(info["familyname"], "Zarvel Sample");
  EXPECT_EQ(info["stylename"], "Regular");
  EXPECT_EQ(info["glyphcount"], 13);
  // Glyph names are expected in byte order, so capital letters come first and "f" comes before
  // "f_i".
  EXPECT_EQ(info["glyphnames"].dump(),
            R"(["A","T","V","a","acutecomb","e","f","f_i","gravecomb","i","n","o","space"])");
  EXPECT_EQ(info["languagesystems"].dump(),
            R"([{"script":"DFLT","language":"dflt","features":[)"
            R"({"name":"liga","statementcount":1,"lookups":[{"name":"LIGATURES","statementcount":1,"isGhost":false}]},)"
            R"({"name":"kern","statementcount":1,"lookups":[{"name":"KERN_PAIRS","statementcount":4,"isGhost":false}]},)"
            R"({"name":"mark","statementcount":1,"lookups":[{"name":"MARK_TO_BASE","statementcount":2,"isGhost":false}]},)"
            R"({"name":"mkmk","statementcount":1,"lookups":[{"name":"MARK_TO_MARK","statementcount":1,"isGhost":false}]}]},)"
            R"({"script":"latn","language":"dflt","features":[{"name":"kern","statementcount":1,"lookups":[]}]},)"
            R"({"script":"latn","language":"TRK","features":[]}])");
  EXPECT_EQ(info["features"].dump(),
            R"([{"name":"liga","statementcount":3,"lookups":[]},{"name":"kern","statementcount":3,"lookups":[]},)"
            R"({"name":"mark","statementcount":1,"lookups":[]},{"name":"mkmk","statementcount":1,"lookups":[]}])");
  EXPECT_EQ(info["lookups"].size(), 4u);
  EXPECT_EQ(info["feacontent"], read_file(sample_ / "features.fea"));
  EXPECT_TRUE(info["feaerror"].is_null());

  const auto state = app_.snapshot();
  EXPECT_EQ(state.ufo_path, sample_.string());
  EXPECT_EQ(state.fea_content, read_file(sample_ / "features.fea"));
  EXPECT_FALSE(state.fea_modified);

  app_.folder_answers.push_back(sample_);
  auto again = app::open_ufo_folder(app_);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(Json::parse(again->text)["load"], 2);
  EXPECT_EQ(app_.events.back().payload, again->text);
}

// A loaded font is unmodified until its text is edited: the next open asks nothing.
TEST_F(OpenProject, OpeningTwiceSendsOneEventPerLoadAndLeavesNothingToAsk) {
  // No path and no text, but a set flag: the first open asks once, and Decline opens without
  // saving.
  app_.set_state({std::nullopt, std::nullopt, true});
  app_.yes_no_answers = {shell::DialogAnswer::Decline};
  app_.folder_answers = {sample_, sample_};
  ASSERT_TRUE(app::open_ufo_folder(app_));
  EXPECT_FALSE(app_.snapshot().fea_modified);
  // The editor pushes the loaded text back.
  (void)app::update_fea_content(app_, read_file(sample_ / "features.fea"));
  ASSERT_TRUE(app::open_ufo_folder(app_));
  EXPECT_EQ(app_.events.size(), 2u);
  EXPECT_EQ(app_.questions.size(), 1u);  // only for the changes before the first open
  EXPECT_FALSE(app_.snapshot().fea_modified);
}

TEST_F(OpenProject, FolderThatIsNotAUfoLeavesTheOpenProjectAsItWas) {
  const auto plain = dir_ / "plain";
  fs::create_directories(plain);
  app_.set_state({"/earlier.ufo", "earlier text", false});
  app_.folder_answers.push_back(plain);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Failed to load UFO: UFO error: cannot find the metainfo.plist file");
  const auto state = app_.snapshot();
  EXPECT_EQ(state.ufo_path, "/earlier.ufo");
  EXPECT_EQ(state.fea_content, "earlier text");
  // A failed open must also release its running mark; a mark left at 1 would refuse every later
  // save.
  EXPECT_EQ(state.opens_running, 0);
  EXPECT_TRUE(app_.events.empty());
}

// The earlier font's text must never stay behind to be saved into a font without a feature file.
TEST_F(OpenProject, MissingFeatureFileClearsTheEarlierText) {
  fs::remove(sample_ / "features.fea");
  app_.set_state({"/earlier.ufo", "earlier project", false});
  app_.folder_answers.push_back(sample_);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_TRUE(answer) << answer.error();
  const auto info = Json::parse(answer->text);
  EXPECT_TRUE(info["feacontent"].is_null());
  EXPECT_TRUE(info["feaerror"].is_null());
  // With no feature file, all three lists are empty.
  EXPECT_EQ(info["languagesystems"].dump() + info["features"].dump() + info["lookups"].dump(), "[][][]");
  const auto state = app_.snapshot();
  EXPECT_EQ(state.ufo_path, sample_.string());
  EXPECT_EQ(state.fea_content, std::nullopt);
  // The save must not create a features.fea out of nothing.
  ASSERT_TRUE(app::save_ufo(app_));
  EXPECT_FALSE(fs::exists(sample_ / "features.fea"));
}

// Opening another font with unsaved changes asks first, with the close confirmation's meanings.
TEST_F(OpenProject, UnsavedChangesAreSettledBeforeThePicker) {
  struct Case {
    const char* name;
    shell::DialogAnswer answer;
    bool earlier_is_a_ufo;
    std::optional<std::string> error;  // none: the other font is opened
    bool earlier_saved;
  };
  const Case cases[] = {
      {"NoOpensWithoutSaving", shell::DialogAnswer::Decline, true, std::nullopt, false},
      {"YesSavesThenOpens", shell::DialogAnswer::Accept, true, std::nullopt, true},
      {"DismissedCancels", shell::DialogAnswer::Dismiss, true, "Open cancelled", false},
      {"FailedSaveCancels", shell::DialogAnswer::Accept, false, "UFO error: cannot find the metainfo.plist file", false},
  };
  // The font to open; each case opens it from a different earlier project.
  const auto other = dir_ / "Other.ufo";
  fs::copy(sample_, other, fs::copy_options::recursive);
  const std::string pending = "languagesystem DFLT dflt;\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, named after it, so one case's save does not feed the
    // next.
    const auto earlier = dir_ / (std::string(c.name) + ".ufo");
    if (c.earlier_is_a_ufo) {
      fs::copy(sample_, earlier, fs::copy_options::recursive);
    } else {
      // An empty folder: saving into it fails with a UFO error, and that failure cancels the open.
      fs::create_directories(earlier);
    }
    app_.set_state({earlier.string(), pending, true});
    app_.yes_no_answers = {c.answer};
    app_.folder_answers = {other};
    app_.questions.clear();
    auto answer = app::open_ufo_folder(app_);
    ASSERT_EQ(app_.questions.size(), 1u);
    EXPECT_EQ(app_.questions[0].kind, shell::DialogKind::Warning);
    EXPECT_EQ(app_.questions[0].title, "Unsaved Changes");
    EXPECT_EQ(app_.questions[0].text, "Save changes before opening another font?");
    EXPECT_EQ(answer ? std::nullopt : std::optional<std::string>(answer.error()), c.error);
    // The picker takes its answer only when the question did not cancel.
    EXPECT_EQ(app_.folder_answers.empty(), !c.error);  // no picker after a cancel
    EXPECT_EQ(read_file(earlier / "features.fea") == pending, c.earlier_saved);
    // On an error the earlier project stays current; otherwise the other font is.
    EXPECT_EQ(app_.snapshot().ufo_path, (c.error ? earlier : other).string());
  }
}

TEST_F(OpenProject, SavesAreRefusedWhileAnOpenRuns) {
  const std::string text = "languagesystem DFLT dflt;\n";
  // The fourth field counts running opens; 1 stands for an open still in progress.
  app_.set_state({sample_.string(), text, true, 1});
  app_.save_answers.push_back(dir_ / "Copy.ufo");
  const std::string refused = "Cannot save while a font is being opened";
  EXPECT_EQ(app::save_ufo(app_).error(), refused);
  EXPECT_EQ(app::save_ufo_as(app_, std::nullopt, std::nullopt).error(), refused);
  EXPECT_EQ(app::save_and_reload(app_).error(), refused);
  // None of the three refused saves may write anything or clear the flag.
  EXPECT_NE(read_file(sample_ / "features.fea"), text);
  EXPECT_FALSE(fs::exists(dir_ / "Copy.ufo"));
  EXPECT_TRUE(app_.snapshot().fea_modified);
}

TEST_F(OpenProject, FeatureFileThatIsNotUtf8FailsTheLoad) {
  // The 0xff byte makes the feature file invalid UTF-8, and the whole load fails.
  write_file(sample_ / "features.fea", "feature liga {\xff} liga;");
  app_.set_state({std::nullopt, "earlier project", false});
  app_.folder_answers.push_back(sample_);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Failed to load UFO: UFO error: failed to read features.fea file");
  EXPECT_EQ(app_.snapshot().fea_content, "earlier project");
  EXPECT_TRUE(app_.events.empty());
}

// A feature file that is there but cannot be read is no missing one: the open fails with the
// reason, and the project stays as it was, so no save can put an empty text in its place.
TEST_F(OpenProject, FeatureFileThatCannotBeReadFailsTheOpenWithTheReason) {
  const auto file = [](const fs::path& ufo) { return ufo / "features.fea"; };
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string reason;
  };
  // Bytes shifted right by 20 give whole MiB, rounded down, as the message prints them.
  const auto limit_mib = std::to_string(ufo::kMaxFeatureBytes >> 20);
  const Case cases[] = {
      {"a folder", [&](const fs::path& ufo) { fs::remove(file(ufo)); fs::create_directories(file(ufo) / "inside"); },
       "failed to read features.fea file"},
      {"a link", [&](const fs::path& ufo) { fs::rename(file(ufo), ufo / "real.fea"); fs::create_symlink("real.fea", file(ufo)); },
       "'features.fea' is a symbolic link; links inside a UFO are not followed"},
      {"a pipe", [&](const fs::path& ufo) { fs::remove(file(ufo)); ASSERT_EQ(::mkfifo(file(ufo).c_str(), 0600), 0); },
       "'features.fea' is not a regular file"},
      {"over the limit", [&](const fs::path& ufo) { fs::resize_file(file(ufo), ufo::kMaxFeatureBytes + 1); },
       "'features.fea' is too large to read (over " + limit_mib + " MiB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ufo = dir_ / c.what;
    // Each case works on its own copy of the sample, named after the case.
    fs::copy(sample_, ufo, fs::copy_options::recursive);
    c.make(ufo);
    app_.set_state({"/earlier.ufo", "earlier project", false});
    app_.folder_answers.push_back(ufo);
    auto answer = app::open_ufo_folder(app_);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Failed to load UFO: UFO error: " + c.reason);
    const auto state = app_.snapshot();
    EXPECT_EQ(state.ufo_path, "/earlier.ufo");
    EXPECT_EQ(state.fea_content, "earlier project");
    EXPECT_TRUE(app_.events.empty());
  }
}

// An open that cannot be announced to the page (out of memory on the way) is no open: the page
// would go on showing the earlier font's text, which the next save would write into this folder.
TEST_F(OpenProject, AnOpenThatCannotBeAnnouncedLeavesTheProjectAsItWas) {
  // Sending "font-loaded" throws, and the exception leaves open_ufo_folder as it is.
  struct NoMemoryToAnnounce : FakeApp {
    bool emit_to_main(std::string_view /*event*/, std::string_view /*json_payload*/) override { throw std::bad_alloc(); }
  } app;
  const auto earlier = dir_ / "Earlier.ufo";
  fs::copy(sample_, earlier, fs::copy_options::recursive);
  const auto sample_text = read_file(sample_ / "features.fea");
  app.set_state({earlier.string(), "earlier text", false});
  const auto loads = app.snapshot().loads;
  app.folder_answers.push_back(sample_);
  EXPECT_THROW((void)app::open_ufo_folder(app), std::bad_alloc);
  auto state = app.snapshot();
  EXPECT_EQ(state.ufo_path, earlier.string());
  EXPECT_EQ(state.fea_content, "earlier text");
  // loads must not count the failed open, since the page's texts name the load they belong to.
  EXPECT_EQ(state.loads, loads) << "the page's texts still name the load it shows";
  EXPECT_EQ(state.opens_running, 0);

  // A save after the failure writes the earlier text to the earlier folder and leaves the sample
  // alone.
  ASSERT_TRUE(app::save_ufo(app));
  EXPECT_EQ(read_file(earlier / "features.fea"), "earlier text");
  EXPECT_EQ(read_file(sample_ / "features.fea"), sample_text);
}

// What another program does to the feature file right after the loader read it.
std::function<void()>& after_feature_read() {
  static std::function<void()> action;
  return action;
}

// The loader calls this at each step; it acts only right after features.fea has been read.
void on_load_step(ufo::detail::Step step, std::string_view relative) {
  if (step == ufo::detail::Step::AfterRead && relative == "features.fea" && after_feature_read()) {
    // std::exchange empties the stored action before running it, so it runs at most once, and an
    // empty action afterwards proves that the read happened.
    std::exchange(after_feature_read(), nullptr)();
  }
}

// The editor gets the text of the one read the font was loaded with: whatever the file becomes
// next, even one over the size limit, is not read a second time.
TEST_F(OpenProject, TheFeatureTextIsTheOneTheFontWasReadWith) {
  const auto original = read_file(sample_ / "features.fea");
  const auto feature_file = sample_ / "features.fea";
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"replaced", [&] {
         write_file(dir_ / "other.fea", "# another text\n");
         fs::rename(dir_ / "other.fea", feature_file);
       }},
      {"grown past the limit", [&] { fs::resize_file(feature_file, 200 * (std::uintmax_t{1} << 20)); }},
      {"removed", [&] { fs::remove(feature_file); }},
  };
  // Installed for the whole loop and removed after it.
  ufo::detail::set_step_hook(&on_load_step);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case changed or removed the file, so each case starts from the original text.
    write_file(feature_file, original);
    after_feature_read() = c.change;
    app_.folder_answers.push_back(sample_);
    auto answer = app::open_ufo_folder(app_);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE(after_feature_read()) << "the file was read";
    EXPECT_EQ(Json::parse(answer->text)["feacontent"], original);
    EXPECT_EQ(app_.snapshot().fea_content, original);
  }
  ufo::detail::set_step_hook(nullptr);
}

// A syntax error does not fail the open: the text is kept, feaerror carries the message and the
// lists stay empty.
TEST_F(OpenProject, SyntaxErrorIsReportedInTheSummary) {
  const std::string text = "languagesystem DFLT dflt;\nfeature liga { sub f i by ; } liga;\n";
  write_file(sample_ / "features.fea", text);
  app_.folder_answers.push_back(sample_);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_TRUE(answer) << answer.error();
  const auto info = Json::parse(answer->text);
  EXPECT_EQ(info["feacontent"], text);
  ASSERT_TRUE(info["feaerror"].is_string());
  // rfind with position 0 tests that the message starts with the prefix.
  EXPECT_EQ(info["feaerror"].get<std::string>().rfind("Parse error: ", 0), 0u);
  EXPECT_EQ(info["languagesystems"].dump() + info["features"].dump() + info["lookups"].dump(), "[][][]");
  EXPECT_EQ(app_.snapshot().fea_content, text);
}

// Without a main window the open still succeeds, yet no event is recorded.
TEST_F(OpenProject, WithoutAWindowNoEventIsSent) {
  app_.main_window = false;
  app_.folder_answers.push_back(sample_);
  EXPECT_TRUE(app::open_ufo_folder(app_));
  EXPECT_TRUE(app_.events.empty());
}

// With the lock poisoned, the state cannot be written, but the font loads and is announced all the
// same.
TEST_F(OpenProject, PoisonedLockSkipsTheStateButStillLoads) {
  app_.lock.poison_for_testing();
  app_.folder_answers.push_back(sample_);
  auto answer = app::open_ufo_folder(app_);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(app_.events.size(), 1u);
}

TEST_F(OpenProject, EmptyFontGivesEmptyNamesAndNoGlyphs) {
  // A minimal UFO 3: no font info, an empty default layer, no feature file.
  const auto empty = dir_ / "Empty.ufo";
  fs::create_directories(empty / "glyphs");
  write_file(empty / "metainfo.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>creator</key>"
             "<string>test</string><key>formatVersion</key><integer>3</integer></dict></plist>\n");
  write_file(empty / "layercontents.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><array>"
             "<string>public.default</string><string>glyphs</string></array></array></plist>\n");
  write_file(empty / "glyphs" / "contents.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n");
  // The second argument is empty here; the summary from to_json has no "load" key, which only the
  // open adds.
  auto info = project::read_font_info(empty.string(), {});
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(project::to_json(*info),
            R"({"path":")" + empty.string() +
                R"(","familyname":"","stylename":"","glyphcount":0,"glyphnames":[],"languagesystems":[],)"
                R"("features":[],"lookups":[],"feacontent":null,"feaerror":null})");
}

// The sample is what users try first and what other tests build on: it must stay a font that
// the reference compiler accepts, features included.
TEST(SampleUfo, CompilesWithUfo2ft) {
  // Skips when the Python modules cannot be imported.
  if (std::system("/usr/bin/python3 -c 'import ufo2ft, ufoLib2' 2>/dev/null") != 0) {
    GTEST_SKIP() << "ufo2ft is not installed";
  }
  // Compiles the sample to TTF and exits 0 only when the GSUB and GPOS feature tags are exactly
  // liga, kern, mark and mkmk, and 3 otherwise; the sample's path is passed in single quotes as
  // the first argument.
  const std::string command = std::string("/usr/bin/python3 -c \"import sys, ufo2ft, ufoLib2; "
                                          "f = ufo2ft.compileTTF(ufoLib2.Font.open(sys.argv[1])); "
                                          "tags = {r.FeatureTag for t in ('GSUB', 'GPOS') for r in f[t].table.FeatureList.FeatureRecord}; "
                                          "sys.exit(0 if tags == {'liga', 'kern', 'mark', 'mkmk'} else 3)\" '") +
                              ZARVEL_SAMPLE_UFO + "'";
  // std::system returns 0 only when the command exits with status 0.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace zarvel::testing
