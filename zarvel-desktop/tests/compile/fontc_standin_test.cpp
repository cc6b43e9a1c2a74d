// The fontc stand-in as the program runs it: command line, log filter, output file, streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.hpp"
#include "zarvel/shell/process_runner.hpp"

namespace fs = std::filesystem;
using zarvel::shell::ProcessResult;
using zarvel::testing::ScratchDir;

namespace {

// Runs the compiler from fontc_dir() in work, with RUST_LOG=warn unless env is given. If the run
// itself fails, the test fails and an empty result is returned, so the later checks fail on
// values.
ProcessResult run_fontc(const fs::path& work, std::vector<std::string> args,
                        std::map<std::string, std::string> env = {{"RUST_LOG", "warn"}}) {
  zarvel::shell::ProcessSpec command{zarvel::testing::fontc_dir() / "fontc", std::move(args), std::move(env), work, {}};
  auto result = zarvel::shell::run_process(command);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  return result.ok() ? result.value() : ProcessResult{};
}

// getline drops each "\n", so text that ends in a newline gives no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each line needs a timestamp, ThreadId(1), a target name and one of four levels before "] ".
const std::regex kLogLine(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z ThreadId\(1\) [\w:]+ (ERROR|WARN|INFO|DEBUG)\] .*$)");

void expect_log_lines_only(const std::string& text) {
  // Empty text has no lines and passes.
  for (const auto& line : lines_of(text)) EXPECT_TRUE(std::regex_match(line, kLogLine)) << line;
}

fs::path copy_of_tiny(const ScratchDir& dir, const std::string& features) {
  // Copies the fixture as font.ufo and overwrites features.fea in the copy, so the fixture is
  // never changed.
  fs::path ufo = dir / "font.ufo";
  fs::copy(zarvel::testing::tiny_ufo(), ufo, fs::copy_options::recursive);
  zarvel::testing::write_text(ufo / "features.fea", features);
  return ufo;
}

TEST(FontcStandIn, CompilesToBuildFontTtfAndPrintsNothingWithoutWarnings) {
  ScratchDir work;
  auto out = run_fontc(work.path(), {"--log", "warn", zarvel::testing::tiny_ufo().string()});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.stdout_bytes, "");
  EXPECT_EQ(out.stderr_bytes, "");
  std::string ttf = zarvel::testing::read_text(work / "build/font.ttf");
  ASSERT_GE(ttf.size(), 12u);
  EXPECT_EQ(ttf.substr(0, 4), std::string("\0\1\0\0", 4));
  // Written whole: no partial file is left beside it.
  std::vector<std::string> names;
  // Only font.ttf may be in build, so no part-written file remains after the output is written.
  for (const auto& entry : fs::directory_iterator(work / "build")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"font.ttf"});
}

struct FailureCase {
  const char* name;
  const char* features;  // nullptr: the folder is not a UFO
  std::vector<std::string> expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FontcFailure : public ::testing::TestWithParam<FailureCase> {};

// When features is null, the input is a plain folder holding a readme. A failure must exit 1,
// write nothing to standard output, write only log lines to standard error, and produce no font.
TEST_P(FontcFailure, ExitsOneWithLogLinesAndWritesNothing) {
  const auto& c = GetParam();
  ScratchDir work;
  fs::path input = work / "font.ufo";
  if (c.features != nullptr) {
    input = copy_of_tiny(work, c.features);
  } else {
    fs::create_directory(input);
    zarvel::testing::write_text(input / "readme.txt", "not a font\n");
  }
  auto out = run_fontc(work.path(), {"--log", "warn", input.string()});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.stdout_bytes, "");
  expect_log_lines_only(out.stderr_bytes);
  for (const auto& text : c.expected) EXPECT_NE(out.stderr_bytes.find(text), std::string::npos) << text << "\n" << out.stderr_bytes;
  EXPECT_FALSE(fs::exists(work / "build/font.ttf"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontcFailure,
    ::testing::Values(
        FailureCase{"SyntaxError",
                    "languagesystem DFLT dflt;\n\nfeature liga {\n    sub f i by ;\n} liga;\n",
                    {"font.ufo/features.fea:4:16: Expected \"by\"", "ERROR] 4 |     sub f i by ;\n",
                     "ERROR] --+----------------^\n"}},
        FailureCase{"UndefinedGlyph",
                    "feature liga {\n    sub f x by f_i;\n} liga;\n",
                    {"font.ufo/features.fea:2:11: The following glyph names are referenced but are missing",
                     "ERROR] x (first found at", "ERROR] 2 |     sub f x by f_i;\n", "ERROR] --+-----------^\n"}},
        // "] " inside the source must not look like the end of a log prefix.
        FailureCase{"SourceLineWithClosingBracket",
                    "feature liga {\n    sub [f i] x by f_i;\n} liga;\n",
                    {"ERROR] 2 |     sub [f i]\u00a0x by f_i;\n"}},
        FailureCase{"NotAUfo", nullptr, {"Unable to read UFO", "metainfo.plist"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(FontcStandIn, MissingFolderFailsWithItsName) {
  ScratchDir work;
  // A missing folder exits 1, and the message names the path that was given.
  auto out = run_fontc(work.path(), {"--log", "warn", (work / "absent.ufo").string()});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.stderr_bytes.find("absent.ufo: no such directory"), std::string::npos) << out.stderr_bytes;
}

TEST(FontcStandIn, OutputThatCannotBeWrittenFailsWithoutLeavingAnything) {
  ScratchDir work;
  // A file named build takes the place of the output folder, so the write fails, and afterwards
  // build is the only entry.
  zarvel::testing::write_text(work / "build", "a file where the output folder should be");
  auto out = run_fontc(work.path(), {"--log", "warn", zarvel::testing::tiny_ufo().string()});
  EXPECT_EQ(out.exit_code, 1);
  expect_log_lines_only(out.stderr_bytes);
  EXPECT_NE(out.stderr_bytes.find("ERROR] Unable to write build/font.ttf: "), std::string::npos) << out.stderr_bytes;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"build"});
}

TEST(FontcStandIn, RejectsAnyOtherCommandLine) {
  const std::string ufo = zarvel::testing::tiny_ufo().string();
  const std::vector<std::vector<std::string>> command_lines{
      {}, {ufo}, {"--log", "warn"}, {"--log", "warn", ufo, ufo}, {"--level", "warn", ufo}, {"--log", "loud", ufo}};
  for (const auto& args : command_lines) {
    ScratchDir work;
    auto out = run_fontc(work.path(), args);
    EXPECT_EQ(out.exit_code, 2) << args.size();
    EXPECT_NE(out.stderr_bytes.find("Usage: fontc --log warn <path-to-ufo>"), std::string::npos);
    EXPECT_FALSE(fs::exists(work / "build"));
  }
}

// A minor version with too many digits for the head table makes ufo2ft warn.
const char* kFontInfoThatWarns = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>familyName</key><string>Warns</string>
  <key>unitsPerEm</key><integer>1000</integer>
  <key>versionMajor</key><integer>1</integer>
  <key>versionMinor</key><integer>1234</integer>
</dict>
</plist>
)";

TEST(FontcStandIn, LogFilterVariableDecidesWhatIsPrinted) {
  struct Case {
    const char* filter;
    bool warns;
    bool informs;
  };
  // RUST_LOG takes over from --log. error and off hide the warning, info adds info lines, and an
  // empty value falls back to the --log level.
  const Case cases[] = {{"warn", true, false}, {"error", false, false}, {"off", false, false},
                        {"info", true, true},  {"", true, false}};  // empty: the --log level applies
  for (const auto& c : cases) {
    ScratchDir work;
    fs::path ufo = copy_of_tiny(work, "feature liga {\n    sub f i by f_i;\n} liga;\n");
    zarvel::testing::write_text(ufo / "fontinfo.plist", kFontInfoThatWarns);
    // Each case gets its own work folder and UFO copy, so no font from an earlier case is counted.
    auto out = run_fontc(work.path(), {"--log", "warn", ufo.string()}, {{"RUST_LOG", c.filter}});
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.stdout_bytes, "");
    expect_log_lines_only(out.stderr_bytes);
    EXPECT_EQ(out.stderr_bytes.find(" WARN] Minor version in 1.1234 has too many digits") != std::string::npos, c.warns)
        << out.stderr_bytes;
    EXPECT_EQ(out.stderr_bytes.find(" INFO] ") != std::string::npos, c.informs) << out.stderr_bytes;
    EXPECT_TRUE(fs::exists(work / "build/font.ttf"));
  }
}

}  // namespace
