// The side-car compile end to end: the real stand-in on fixture UFOs, and small fake
// compilers for the outcomes a real compiler rarely shows. Every test checks that nothing is
// left in the temporary folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "zarvel/compile/compile_font.hpp"
#include "zarvel/compile/temp_dir.hpp"
#include "zarvel/testing/fake_app.hpp"
#include "zarvel/compile/font_features.hpp"
#include "test_paths.hpp"

namespace fs = std::filesystem;
using zarvel::testing::FakeApp;
using zarvel::testing::read_text;
using zarvel::testing::ScratchDir;
using zarvel::testing::write_text;

namespace {

using Entries = std::set<std::pair<std::string, std::string>>;

// Builds a set of (tag, table) pairs from the font's feature list, so comparisons ignore order and
// merge duplicates. A font that lists kern before liga compares equal to {liga, kern}.
Entries entries_of(const zarvel::compile::FontBytes& font) {
  Entries entries;
  for (const auto& e : zarvel::compile::collect_feature_entries(font)) entries.insert({e.tag, e.table});
  return entries;
}

// Copies the bytes into a string so results can be compared as text. The fake compilers below
// write plain text where a font would be.
std::string text_of(const zarvel::compile::FontBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Points the system's temporary folder at a private one for the test and checks afterwards
// that the compile left nothing in it.
class CompileFont : public ::testing::Test {
 protected:
  // Saves any existing TMPDIR value before pointing it at temp_, so TearDown can put back the
  // exact previous state, including the case where it was unset. setenv changes the variable for
  // the whole process, so every compile in the test sees temp_.
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) saved_tmpdir_ = old;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
  }
  // Restores TMPDIR first, then lists temp_. Any entry still there fails the test and names its
  // path. This is the shared check that every compile, whether it succeeds, fails or throws,
  // removes its own folder.
  void TearDown() override {
    if (saved_tmpdir_) {
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    for (const auto& left : fs::directory_iterator(temp_.path())) ADD_FAILURE() << "left behind: " << left.path();
  }

  // A fake compiler "fontc" (a shell script run in the compile's working folder, the UFO
  // copy's path in $3), and a handle that starts it.
  FakeApp& fake_compiler(const std::string& body) {
    // The script is named fontc and sits in bin_, the folder fake_app_ was built with, so
    // fake_app_ finds it where it looks for the compiler. Each call overwrites the same file, so a
    // test gets one fake behaviour at a time.
    fs::path script = bin_ / "fontc";
    write_text(script, "#!/bin/sh\n" + body + "\n");
    // Without the owner execute bit the spawn would fail, the same way it does in the
    // missing-compiler case, instead of running the script.
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return fake_app_;
  }

  // Passes the UFO path as a string and moves the feature text into the sidecar call. The result
  // holds either the font bytes or an error message.
  zarvel::Result<zarvel::compile::FontBytes, std::string> compile(FakeApp& app, const fs::path& ufo,
                                                                  std::string text) {
    return zarvel::compile::compile_font_with_sidecar(app, ufo.string(), std::move(text));
  }

  // Becomes TMPDIR for the test and must be empty by TearDown.
  ScratchDir temp_;
  // Holds the fake fontc script written by fake_compiler.
  ScratchDir bin_;
  // Scratch space for UFOs and files that a test builds itself.
  ScratchDir work_;
  // Finds the compiler in fontc_dir(). Tests use it for real compiles and read its recorded
  // processes.
  FakeApp real_app_{zarvel::testing::fontc_dir()};
  // Bound to bin_, so it runs whatever script fake_compiler last wrote.
  FakeApp fake_app_{bin_.path()};
  // nullopt records that TMPDIR was unset before the test, so TearDown unsets it again rather than
  // setting it to an empty value.
  std::optional<std::string> saved_tmpdir_;
};

// An empty string and a string of only whitespace both count as blank. The loop runs the same
// checks for each, and both must compile the UFO's existing features.fea.
TEST_F(CompileFont, BlankTextCompilesTheUfosOwnFeatureFile) {
  const fs::path ufo = zarvel::testing::tiny_ufo();
  const std::string own_features = read_text(ufo / "features.fea");
  for (const char* blank : {"", " \n\t\r\n  "}) {
    auto font = compile(real_app_, ufo, blank);
    ASSERT_TRUE(font.ok()) << font.error();
    // Compares the first four bytes of the result with a fixed header, so output that is not a
    // font fails here before the feature list is read.
    EXPECT_EQ(text_of(*font).substr(0, 4), std::string("\0\1\0\0", 4));
    // The fixture's feature file has a liga substitution and a kern pair.
    EXPECT_EQ(entries_of(*font), (Entries{{"liga", "GSUB"}, {"kern", "GPOS"}}));
  }
  // The UFO's own feature file must be byte-for-byte unchanged, which shows the compile writes
  // into a copy.
  EXPECT_EQ(read_text(ufo / "features.fea"), own_features);
}

TEST_F(CompileFont, GivenTextReplacesTheFeatureFileAndLeavesTheUfoAlone) {
  const fs::path ufo = zarvel::testing::tiny_ufo();
  const std::string own_features = read_text(ufo / "features.fea");
  // The fixture's own feature file has liga. An entry set of ss01 and kern, with no liga, shows
  // the copy's features.fea was replaced by this text rather than added to.
  auto font = compile(real_app_, ufo, "feature ss01 {\n  sub f by f_i;\n} ss01;\nfeature kern {\n  pos A V -40;\n} kern;\n");
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(entries_of(*font), (Entries{{"ss01", "GSUB"}, {"kern", "GPOS"}}));
  EXPECT_EQ(read_text(ufo / "features.fea"), own_features);
}

TEST_F(CompileFont, TagRegisteredForSeveralLanguageSystemsIsListedOnce) {
  auto font = compile(real_app_, zarvel::testing::tiny_ufo(),
                      "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK;\n"
                      "feature liga {\n  sub f i by f_i;\n  script latn;\n  language TRK exclude_dflt;\n} liga;\n");
  ASSERT_TRUE(font.ok()) << font.error();
  // The raw list is checked here, not the Entries set. The set would hide duplicates, so a size of
  // 1 shows collect_feature_entries itself lists liga once across all three language systems.
  auto entries = zarvel::compile::collect_feature_entries(*font);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].tag, "liga");
  EXPECT_EQ(entries[0].table, "GSUB");
}

TEST_F(CompileFont, WritesTrimmedTextAndRunsTheCompilerOnTheCopy) {
  // The "font" this compiler produces is the feature file it was given.
  auto& app = fake_compiler(R"(mkdir -p build && cp "$3/features.fea" build/font.ttf)");
  // The text has blank lines before and after it. The fake copies features.fea into the output
  // unchanged, so an output of "feature liga {\n} liga;" shows the text was trimmed before it was
  // written.
  auto font = compile(app, zarvel::testing::tiny_ufo(), "\n\n  feature liga {\n} liga;\n\n");
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(text_of(*font), "feature liga {\n} liga;");

  // Exactly one process is started for one compile.
  ASSERT_EQ(app.processes.size(), 1u);
  const auto& command = app.processes[0];
  EXPECT_EQ(command.program, bin_ / "fontc");
  ASSERT_TRUE(command.working_dir.has_value());
  // The compiler works in a folder of its own beside the copy.
  const fs::path folder = command.working_dir->parent_path();
  // The arguments are --log warn followed by the copy's path: a font.ufo beside the working
  // folder, inside the same compile folder.
  EXPECT_EQ(command.args, (std::vector<std::string>{"--log", "warn", (folder / "font.ufo").string()}));
  // The map must equal this one exactly, so RUST_LOG=warn is the only variable the spec adds,
  // matching the --log level.
  EXPECT_EQ(command.env, (std::map<std::string, std::string>{{"RUST_LOG", "warn"}}));
  // The compile folder sits directly in TMPDIR, and its name starts with "zarvel-compile-", the
  // same prefix the start-up sweep matches.
  EXPECT_EQ(folder.parent_path(), temp_.path());
  EXPECT_EQ(folder.filename().string().rfind("zarvel-compile-", 0), 0u) << folder;
  // The timeout, memory and output limits in the spec must equal the exported constants.
  EXPECT_EQ(command.limits.timeout, std::chrono::milliseconds(zarvel::compile::kCompileTimeout));
  EXPECT_EQ(command.limits.memory_bytes, zarvel::compile::kCompileMemoryBytes);
  EXPECT_EQ(command.limits.output_bytes, zarvel::compile::kCompileOutputBytes);
}

// Describes one failing case: name labels the test, features is the feature text to compile, and
// expected_lines are fragments that must each appear in the error.
struct CompilerFailure {
  const char* name;
  const char* features;
  std::vector<std::string> expected_lines;
};

// Lets gtest show the case name in failure output instead of the struct's raw bytes.
void PrintTo(const CompilerFailure& c, std::ostream* os) { *os << c.name; }

class CompileFontFailure : public CompileFont, public ::testing::WithParamInterface<CompilerFailure> {};

TEST_P(CompileFontFailure, AnswersTheCleanedCompilerMessages) {
  const auto& c = GetParam();
  auto font = compile(real_app_, zarvel::testing::tiny_ufo(), c.features);
  ASSERT_FALSE(font.ok());
  for (const auto& line : c.expected_lines) {
    // The error is wrapped in newlines before the search. That way a fragment that begins or ends
    // with "\n" still matches the error's first or last line; for example
    // "\n--+----------------^\n" matches when the caret line comes last.
    EXPECT_NE(("\n" + font.error() + "\n").find(line), std::string::npos) << line << "\nin:\n" << font.error();
  }
  // "ThreadId" appears in every raw compiler log prefix (see kLogLine). Its absence shows the
  // prefixes were stripped from each line of the message.
  EXPECT_EQ(font.error().find("ThreadId"), std::string::npos) << font.error();
}

// The expected paths start at /font.ufo/, the copy's name. The folder before it changes on every
// run, so only the tail is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileFontFailure,
    ::testing::Values(
        CompilerFailure{"SyntaxError",
                        "languagesystem DFLT dflt;\n\nfeature liga {\n    sub f i by ;\n} liga;",
                        {"/font.ufo/features.fea:4:16: Expected \"by\", \"from\" or explicit lookup references\n",
                         "\n4 |     sub f i by ;\n", "\n--+----------------^\n"}},
        CompilerFailure{"UndefinedGlyph",
                        "feature liga {\n    sub f x by f_i;\n} liga;",
                        {"/font.ufo/features.fea:2:11: The following glyph names are referenced but are missing "
                         "from the glyph set\n",
                         "\nx (first found at ", "\n2 |     sub f x by f_i;\n", "\n--+-----------^\n"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A folder with no UFO files still reaches the compiler. The compiler's own message, which starts
// "Unable to read UFO " and names metainfo.plist, becomes the error.
TEST_F(CompileFont, FolderThatIsNotAUfoFailsInTheCompiler) {
  write_text(work_ / "readme.txt", "not a font\n");
  auto font = compile(real_app_, work_.path(), "");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error().rfind("Unable to read UFO ", 0), 0u) << font.error();
  EXPECT_NE(font.error().find("metainfo.plist"), std::string::npos) << font.error();
}

// A missing source folder fails at the copy step, before any compiler runs. The error ends with
// the operating system's message and number.
TEST_F(CompileFont, MissingUfoFolderFailsTheCopy) {
  auto font = compile(real_app_, work_ / "absent.ufo", "");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error(), "UFO copy failed: No such file or directory (os error 2)");
}

// A private copy of the fixture gets a directory where features.fea should be. Writing the given
// text into the compile copy then fails, and the fixture itself is left as it was.
TEST_F(CompileFont, FeatureFileThatCannotBeReplacedFailsTheWrite) {
  fs::copy(zarvel::testing::tiny_ufo(), work_ / "font.ufo", fs::copy_options::recursive);
  fs::remove(work_ / "font.ufo/features.fea");
  fs::create_directory(work_ / "font.ufo/features.fea");
  auto font = compile(real_app_, work_ / "font.ufo", "feature liga { sub f i by f_i; } liga;");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error(), "FEA write failed: Is a directory (os error 21)");
}

TEST_F(CompileFont, CompilerMissingBesideTheProgramFailsToStart) {
  // work_ contains no fontc, so the compiler's folder is known but starting the program fails.
  FakeApp app(work_.path());
  auto font = compile(app, zarvel::testing::tiny_ufo(), "");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error(), "Fontc spawn failed: No such file or directory (os error 2)");
}

TEST_F(CompileFont, UnknownProgramFolderFailsTheLookup) {
  // An empty program folder gives its own error, one that comes before any attempt to start the
  // compiler.
  FakeApp app{fs::path()};
  auto font = compile(app, zarvel::testing::tiny_ufo(), "");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error(), "Fontc sidecar missing: cannot determine the executable's folder");
}

TEST_F(CompileFont, TemporaryFolderThatCannotBeCreatedFailsFirst) {
  ::setenv("TMPDIR", (work_ / "absent").c_str(), 1);
  auto font = compile(real_app_, zarvel::testing::tiny_ufo(), "");
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error().rfind("Temp dir failed: ", 0), 0u) << font.error();
  // No recorded process shows that the compile stopped at the temporary folder and went no
  // further.
  EXPECT_TRUE(real_app_.processes.empty());
}

// Describes one fake compiler: a shell script body, whether the compile should succeed, and the
// exact expected text.
struct FakeOutcome {
  const char* name;
  const char* script;
  bool succeeds;
  std::string expected;  // the font bytes as text, or the error text
};

void PrintTo(const FakeOutcome& c, std::ostream* os) { *os << c.name; }

class CompileFontOutcome : public CompileFont, public ::testing::WithParamInterface<FakeOutcome> {};

// The assert prints whichever of font text or error exists. The exact comparison that follows uses
// the same choice.
TEST_P(CompileFontOutcome, AnswersWhatTheCompilerLeft) {
  const auto& c = GetParam();
  auto font = compile(fake_compiler(c.script), zarvel::testing::tiny_ufo(), "");
  ASSERT_EQ(font.ok(), c.succeeds) << (font.ok() ? text_of(*font) : font.error());
  EXPECT_EQ(font.ok() ? text_of(*font) : font.error(), c.expected);
}

// These cases show the rules. Only a lowercase .ttf anywhere under the working folder, outside the
// UFO copy, counts as the font. Standard output lines come before standard error lines, and the
// "[... ] " log prefixes are removed. A failure whose output is only blank lines gives an empty
// error, while one with no output at all gives a fixed message. A signal ends the compile as a
// failure even when a font was written.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileFontOutcome,
    ::testing::Values(
        FakeOutcome{"ExitZeroWithoutOutput", "exit 0", false, "No .ttf file found."},
        FakeOutcome{"CapitalExtensionNotFound",
                    "echo '[t fontc INFO] done'; mkdir build; printf x > build/font.TTF", false,
                    "No .ttf file found."},
        FakeOutcome{"AnywhereUnderTheWorkingFolder", "mkdir -p deep/er && printf abc > deep/er/out.ttf", true, "abc"},
        // A font planted in the UFO (or written there) is never taken for the compiled one.
        FakeOutcome{"InsideTheUfoCopy", "printf ufo > \"$3/data.ttf\"", false, "No .ttf file found."},
        FakeOutcome{"UnreadableFont", "mkdir build && ln -s /nonexistent/font build/font.ttf", false,
                    "Failed to read TTF: No such file or directory (os error 2)"},
        FakeOutcome{"FailsSilently", "exit 3", false, "Compilation failed with no error output"},
        FakeOutcome{"StandardOutputBeforeStandardError",
                    "echo '[t fontc ERROR] first' >&2; echo '[t fontc ERROR] second'; exit 1", false,
                    "second\nfirst"},
        FakeOutcome{"FailureWithOnlyBlankLines", "echo '[t fontc ERROR] '; echo '   ' >&2; exit 1", false, ""},
        // Killed: no exit code, even though a font was written.
        FakeOutcome{"KilledBySignal", "mkdir build; printf x > build/font.ttf; echo '[t] dying' >&2; kill -9 $$",
                    false, "dying\nThe compiler was ended by signal 9 (Killed); its memory is limited to 4096 MiB."}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A runner that answers what the test set, as if the process had run.
class CannedRunner : public FakeApp {
 public:
  using FakeApp::FakeApp;
  // Returns output for any spec and starts no process, so a test can set a stop reason that a real
  // run would rarely produce.
  zarvel::Result<zarvel::shell::ProcessResult, std::string> run_process(const zarvel::shell::ProcessSpec&) override {
    return output;
  }
  // Filled in by the test before compile is called.
  zarvel::shell::ProcessResult output;
};

TEST_F(CompileFont, CompilerStoppedByALimitSaysWhich) {
  using zarvel::shell::ProcessStop;
  struct Case {
    ProcessStop end;
    const char* expected;
  };
  // Each stop reason maps to its own message, and the timeout and output messages name the limit
  // that was reached.
  const Case cases[] = {
      {ProcessStop::TimedOut, "Compilation stopped: the compiler ran for more than 300 seconds."},
      {ProcessStop::OutputLimit, "Compilation stopped: the compiler wrote more than 16 MiB of messages."},
      {ProcessStop::Quitting, "Compilation stopped: the program is quitting."},
  };
  for (const auto& c : cases) {
    CannedRunner app(bin_.path());
    // Killed by us: no exit code, and whatever it wrote before is beside the point.
    app.output = {std::nullopt, SIGKILL, "[t] partial\n", "", c.end};
    auto font = compile(app, zarvel::testing::tiny_ufo(), "");
    ASSERT_FALSE(font.ok());
    // The expected text is exact, so neither the partial output nor the signal may appear. This
    // differs from KilledBySignal, where the compiler's own message is kept.
    EXPECT_EQ(font.error(), c.expected);
  }
}

// A link in the font that points out of it stays a link in the compile copy: what it points
// to is never copied in beside the font.
TEST_F(CompileFont, LinksOutOfTheFontStayLinksInTheCopy) {
  const fs::path ufo = work_ / "font.ufo";
  fs::copy(zarvel::testing::tiny_ufo(), ufo, fs::copy_options::recursive);
  write_text(work_ / "secret.txt", "private");
  fs::create_directories(ufo / "data");
  // A file link that points outside the font folder.
  fs::create_symlink(work_ / "secret.txt", ufo / "data" / "secret");
  // A folder link to work_, which itself holds the UFO. Following it during the copy would also
  // copy the font into itself.
  fs::create_directory_symlink(work_.path(), ufo / "data" / "home");
  // For each name, the fake writes whether the copy holds a link or a real entry, and the test
  // reads that report back as the "font".
  auto& app = fake_compiler(
      R"(mkdir -p build; for f in secret home; do if [ -L "$3/data/$f" ]; then printf "$f:link "; )"
      R"(else printf "$f:copy "; fi; done > build/font.ttf)");
  auto font = compile(app, ufo, "");
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(text_of(*font), "secret:link home:link ");
}

// A process id that no process has: a child that has ended and been reaped.
pid_t dead_pid() {
  const pid_t pid = ::fork();
  // _exit ends the child without running the parent's exit handlers or flushing buffers it
  // inherited from gtest.
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child has been reaped, so its pid no longer belongs to any process, not even a zombie.
  return pid;
}

TEST_F(CompileFont, StartUpSweepRemovesOnlyStaleCompileFoldersOfOurs) {
  // Only a directory named prefix-pid-suffix whose pid is not running may be removed. The entries
  // below cover each other case: this process, a live process, a name without a suffix, another
  // prefix, a plain file and a link.
  const std::string dead = std::to_string(dead_pid());
  const fs::path outside = work_ / "outside";
  fs::create_directories(outside);
  write_text(outside / "keep.txt", "kept");
  struct Entry {
    std::string name;
    const char* kind;  // "dir", "file" or "link"
    bool removed;
  };
  const Entry entries[] = {
      {"zarvel-compile-" + dead + "-a1B2c3", "dir", true},
      {"zarvel-compile-" + std::to_string(::getpid()) + "-a1B2c3", "dir", false},   // ours, running
      {"zarvel-compile-" + std::to_string(::getppid()) + "-a1B2c3", "dir", false},  // another live process
      {"zarvel-compile-" + dead, "dir", false},                                        // not our name
      {"other-" + dead + "-a1B2c3", "dir", false},
      {"zarvel-compile-" + dead + "-file", "file", false},
      {"zarvel-compile-" + dead + "-link", "link", false},
  };
  for (const auto& e : entries) {
    const fs::path path = temp_.path() / e.name;
    if (std::string(e.kind) == "dir") {
      fs::create_directories(path / "font.ufo");
      write_text(path / "font.ufo" / "features.fea", "x");
    } else if (std::string(e.kind) == "file") {
      write_text(path, "x");
    } else {
      // The link points at outside, whose keep.txt is checked after the sweep to show that the
      // sweep did not follow the link.
      fs::create_directory_symlink(outside, path);
    }
  }
  zarvel::compile::sweep_stale_compile_folders();
  for (const auto& e : entries) {
    const fs::path path = temp_.path() / e.name;
    // symlink_status looks at the entry itself, so a link counts as present even if its target is
    // gone.
    EXPECT_EQ(!fs::exists(fs::symlink_status(path)), e.removed) << e.name;
    std::error_code ignored;
    // Removes whatever is left, so that TearDown reports only what the compile itself left behind.
    fs::remove_all(path, ignored);
  }
  EXPECT_EQ(read_text(outside / "keep.txt"), "kept");
}

class ThrowingRunner : public FakeApp {
 public:
  using FakeApp::FakeApp;
  zarvel::Result<zarvel::shell::ProcessResult, std::string> run_process(const zarvel::shell::ProcessSpec&) override {
    // Throws from the step that would run the compiler, after the compile folder has been made.
    throw std::runtime_error("runner broke");
  }
};

TEST_F(CompileFont, TemporaryFolderRemovedWhenAStepThrows) {
  ThrowingRunner app(zarvel::testing::fontc_dir());
  // The exception must pass through unchanged, and TearDown then checks that the folder was still
  // removed.
  EXPECT_THROW(zarvel::compile::compile_font_with_sidecar(app, zarvel::testing::tiny_ufo().string(), ""),
               std::runtime_error);
}

TEST_F(CompileFont, ConcurrentCompilesShareNothing) {
  // Both calls share real_app_ and run on separate threads. Each must get only its own feature,
  // and the two must run in different working folders.
  auto run = [this](const char* text) { return compile(real_app_, zarvel::testing::tiny_ufo(), text); };
  auto first = std::async(std::launch::async, run, "feature ss01 { sub f by f_i; } ss01;");
  auto second = std::async(std::launch::async, run, "feature ss02 { sub i by f_i; } ss02;");
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(entries_of(*a), (Entries{{"ss01", "GSUB"}}));
  EXPECT_EQ(entries_of(*b), (Entries{{"ss02", "GSUB"}}));
  ASSERT_EQ(real_app_.processes.size(), 2u);
  EXPECT_NE(real_app_.processes[0].working_dir, real_app_.processes[1].working_dir);
}

}  // namespace
