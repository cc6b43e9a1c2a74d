// The summary records' JSON form and the walk that fills them from a parsed feature file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zarvel/project/fea_summary.hpp"
#include "zarvel/project/font_info_json.hpp"

namespace zarvel::project {
namespace {

using fea::Statement;

// Each helper builds one statement of the kind its name gives; the walk cases use them to check
// which kinds count as rules, so glyph names and value-record numbers carry no meaning for the
// summary.
Statement sub(const std::string& from, const std::string& to) { return fea::SimpleSubstitution{{from}, {to}}; }
Statement pos(const std::string& glyph) { return fea::SimplePosition{{glyph}, {fea::ValueRecord{0, 0, -50, 0}}}; }
Statement ref(const std::string& name) { return fea::LookupReference{name}; }
Statement script(const std::string& tag) { return fea::Script{tag}; }
Statement language(const std::string& tag) { return fea::Language{tag}; }
// The contextual, ignore, flag and cursive helpers make statements that the language-system walk
// does not count: in the first walk case seven statements give a statementcount of 2, from the
// simple substitution and the simple positioning alone.
Statement context_sub() { return fea::ContextSubstitution{fea::ByGlyphs{{"b"}}, {}, {{"a"}}, {}}; }
Statement context_lookup_sub() { return fea::ContextSubstitution{fea::ByLookups{{"L"}}, {}, {{"a"}}, {}}; }
Statement ignore_sub() { return fea::Ignore{{}, {{"a"}}, {}, false}; }
Statement flag() { return fea::LookupFlag{fea::LookupFlagNumber{8}}; }
Statement cursive() { return fea::CursivePosition{"a", {0, 0}, {500, 0}}; }

// These build blocks and declarations by brace initialisation, so the arguments follow each type's
// member order, tag or name first and then the statements.
fea::FeatureBlock feature(const std::string& tag, fea::List<Statement> statements) { return {tag, std::move(statements)}; }
fea::LookupBlock lookup(const std::string& name, fea::List<Statement> statements) { return {name, std::move(statements)}; }
fea::LanguageSystem ls(const std::string& script_tag, const std::string& language_tag) { return {script_tag, language_tag}; }

// Writes the entries in the same compact form as to_json's arrays: a comma goes before every entry
// but the first, since out grows past its opening bracket only once an entry is added, and no
// entries give [].
std::string json_of(const std::vector<LanguageSystemInfo>& systems) {
  std::string out = "[";
  for (const auto& s : systems) out += (out.size() > 1 ? "," : "") + to_json(s);
  return out + "]";
}

TEST(SummaryJson, LookupInfoIsCompactWithKeysInOrder) {
  const std::string text = to_json(LookupInfo{"x", 2, false});
  EXPECT_EQ(text, R"({"name":"x","statementcount":2,"isGhost":false})");
  // 47 is exactly the length of the expected text, so no spacing or trailing newline is allowed.
  EXPECT_EQ(text.size(), 47u);
  EXPECT_EQ(to_json(LookupInfo{"gone", 0, true}), R"({"name":"gone","statementcount":0,"isGhost":true})");
}

// Lookups stay in the given order, b before a, rather than sorted by name, and an empty features
// list is written as [] rather than left out.
TEST(SummaryJson, NestedRecordsKeepListOrderAndEmptyArrays) {
  FeatureInfo feature{"kern", 3, {LookupInfo{"b", 1, false}, LookupInfo{"a", 0, true}}};
  EXPECT_EQ(to_json(feature),
            R"({"name":"kern","statementcount":3,"lookups":[{"name":"b","statementcount":1,"isGhost":false},)"
            R"({"name":"a","statementcount":0,"isGhost":true}]})");
  EXPECT_EQ(to_json(LanguageSystemInfo{"latn", "TRK ", {}}), R"({"script":"latn","language":"TRK ","features":[]})");
}

// A default FontInfo writes empty strings, a zero count and empty arrays, while the optional
// feacontent and feaerror texts are written as null when absent.
TEST(SummaryJson, FontInfoWritesEveryKeyAndNullForAbsentTexts) {
  FontInfo empty;
  empty.path = "/fonts/Empty.ufo";
  EXPECT_EQ(to_json(empty),
            R"({"path":"/fonts/Empty.ufo","familyname":"","stylename":"","glyphcount":0,"glyphnames":[],)"
            R"("languagesystems":[],"features":[],"lookups":[],"feacontent":null,"feaerror":null})");

  FontInfo full;
  full.path = "C:\\Fonts\\Ünï.ufo";
  full.familyname = "Fam \"Q\"";
  full.stylename = "Bold";
  full.glyphcount = 2;
  full.glyphnames = {"A", "a"};
  full.languagesystems = {LanguageSystemInfo{"DFLT", "dflt", {FeatureInfo{"liga", 1, {}}}}};
  full.features = {FeatureInfo{"liga", 4, {}}};
  full.lookups = {LookupInfo{"L", 1, false}};
  full.feacontent = "feature liga {\n\tsub f i by f_i;\r\n} liga;\n";
  full.feaerror = "Parse error: line 1\nsecond";
  // Backslashes, quotes, newlines, tabs and carriage returns are escaped, while the non-ASCII
  // letters of the path pass through as their raw UTF-8 bytes.
  EXPECT_EQ(to_json(full),
            R"({"path":"C:\\Fonts\\Ünï.ufo","familyname":"Fam \"Q\"","stylename":"Bold","glyphcount":2,)"
            R"("glyphnames":["A","a"],"languagesystems":[{"script":"DFLT","language":"dflt","features":)"
            R"([{"name":"liga","statementcount":1,"lookups":[]}]}],"features":[{"name":"liga",)"
            R"("statementcount":4,"lookups":[]}],"lookups":[{"name":"L","statementcount":1,"isGhost":false}],)"
            R"("feacontent":"feature liga {\n\tsub f i by f_i;\r\n} liga;\n","feaerror":"Parse error: line 1\nsecond"})");
}

// The path ends in a byte that is not valid UTF-8; only the text before it is checked, so the test
// demands that writing goes on and says nothing of what the bad byte becomes.
TEST(SummaryJson, InvalidUtf8DoesNotStopTheWriter) {
  FontInfo info;
  info.path = std::string("bad\xff");
  EXPECT_NE(to_json(info).find(R"("path":"bad)"), std::string::npos);
}

// One parameterised walk case: name becomes the test's suffix, and file is the parsed feature file
// with language systems first, lookup blocks fourth and feature blocks fifth.
struct WalkCase {
  const char* name;
  fea::FeaFile file;
  const char* languagesystems;  // JSON of the expected language-system entries
};

class SummaryWalk : public ::testing::TestWithParam<WalkCase> {};

// Only the language-system part of the summary is compared, as one JSON array built by json_of.
TEST_P(SummaryWalk, AttributesRulesToLanguageSystems) {
  EXPECT_EQ(json_of(summarize_fea(GetParam().file).languagesystems), GetParam().languagesystems);
}

// From these cases: each block starts at DFLT/dflt, a script statement sets the script and resets
// the language to dflt, and a language statement sets the language; each simple substitution,
// simple positioning or lookup reference counts for the current pair only, and only for the first
// declared system whose tags match exactly. In the second case, a->b falls to the undeclared
// DFLT/dflt, c->d and e->f give latn/dflt 2, g->h gives latn/TRK 1, and i->j under the undeclared
// latn/DEU is dropped.
const WalkCase kWalkCases[] = {
    {"OnlySubPosAndReferencesAreRules",
     {{ls("DFLT", "dflt")}, {}, {}, {},
      {feature("liga", {sub("f", "f_i"), context_sub(), context_lookup_sub(), ignore_sub(), flag(), cursive(),
                        pos("a")})}},
     R"([{"script":"DFLT","language":"dflt","features":[{"name":"liga","statementcount":2,"lookups":[]}]}])"},
    {"RulesBeforeAnyScriptCountOnlyForDfltDflt",
     {{ls("latn", "dflt"), ls("latn", "TRK")}, {}, {}, {},
      {feature("liga", {sub("a", "b"), script("latn"), sub("c", "d"), sub("e", "f"), language("TRK"), sub("g", "h"),
                        language("DEU"), sub("i", "j")})}},
     R"([{"script":"latn","language":"dflt","features":[{"name":"liga","statementcount":2,"lookups":[]}]},)"
     R"({"script":"latn","language":"TRK","features":[{"name":"liga","statementcount":1,"lookups":[]}]}])"},
    {"ScriptResetsLanguageToDflt",
     {{ls("latn", "dflt"), ls("latn", "TRK")}, {}, {}, {},
      {feature("kern", {script("latn"), language("TRK"), script("latn"), pos("a")})}},
     R"([{"script":"latn","language":"dflt","features":[{"name":"kern","statementcount":1,"lookups":[]}]},)"
     R"({"script":"latn","language":"TRK","features":[]}])"},
    {"TagsCompareExactlyIncludingCaseAndTrailingSpace",
     {{ls("DFLT", "DFLT"), ls("latn", "TRK")}, {}, {}, {},
      {feature("liga", {sub("a", "b"), script("latn"), language("TRK "), sub("c", "d"), script("LATN"), sub("e", "f")})}},
     R"([{"script":"DFLT","language":"DFLT","features":[]},{"script":"latn","language":"TRK","features":[]}])"},
    {"EachBlockStartsAtDfltDfltAgain",
     {{ls("DFLT", "dflt"), ls("latn", "dflt")}, {}, {}, {},
      {feature("liga", {script("latn"), sub("a", "b")}), feature("calt", {sub("c", "d")})}},
     R"([{"script":"DFLT","language":"dflt","features":[{"name":"calt","statementcount":1,"lookups":[]}]},)"
     R"({"script":"latn","language":"dflt","features":[{"name":"liga","statementcount":1,"lookups":[]}]}])"},
    {"BlocksWithOneTagAddUpInOrderOfFirstAttribution",
     {{ls("DFLT", "dflt")}, {}, {}, {},
      {feature("kern", {pos("a")}), feature("liga", {sub("a", "b")}), feature("kern", {pos("b"), pos("c")})}},
     R"([{"script":"DFLT","language":"dflt","features":[{"name":"kern","statementcount":3,"lookups":[]},)"
     R"({"name":"liga","statementcount":1,"lookups":[]}]}])"},
    {"ReferencesRepeatAndUnknownNamesBecomeGhosts",
     {{ls("DFLT", "dflt")}, {}, {}, {lookup("a", {sub("x", "y"), sub("z", "w")})},
      {feature("liga", {ref("a"), ref("a"), ref("b")})}},
     R"([{"script":"DFLT","language":"dflt","features":[{"name":"liga","statementcount":3,"lookups":[)"
     R"({"name":"a","statementcount":2,"isGhost":false},{"name":"a","statementcount":2,"isGhost":false},)"
     R"({"name":"b","statementcount":0,"isGhost":true}]}]}])"},
    {"DuplicateLanguageSystemNeverReceivesFeatures",
     {{ls("DFLT", "dflt"), ls("DFLT", "dflt")}, {}, {}, {}, {feature("liga", {sub("a", "b")})}},
     R"([{"script":"DFLT","language":"dflt","features":[{"name":"liga","statementcount":1,"lookups":[]}]},)"
     R"({"script":"DFLT","language":"dflt","features":[]}])"},
    {"UnmatchedRulesAreDropped", {{ls("latn", "dflt")}, {}, {}, {}, {feature("liga", {sub("a", "b")})}},
     R"([{"script":"latn","language":"dflt","features":[]}])"},
    {"NoLanguageSystems", {{}, {}, {}, {}, {feature("liga", {sub("a", "b")})}}, "[]"},
};

// The lambda makes each case's name the test's suffix, so names must stay unique and use only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, SummaryWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Unlike the language-system walk, the features list holds one entry per block, not merged by tag,
// and counts every statement: the first liga block gives 5 although only two of its statements are
// rules, and the empty liga block still gets an entry with 0.
TEST(SummaryWalkBlocks, BlockEntriesCountEveryStatementAndListEachBlock) {
  fea::FeaFile file{{ls("DFLT", "dflt")}, {}, {}, {},
                    {feature("liga", {sub("a", "b"), sub("c", "d"), flag(), context_sub(), script("latn")}),
                     feature("liga", {}), feature("kern", {pos("a")})}};
  const auto summary = summarize_fea(file);
  ASSERT_EQ(summary.features.size(), 3u);
  EXPECT_EQ(to_json(summary.features[0]), R"({"name":"liga","statementcount":5,"lookups":[]})");
  EXPECT_EQ(to_json(summary.features[1]), R"({"name":"liga","statementcount":0,"lookups":[]})");
  EXPECT_EQ(to_json(summary.features[2]), R"({"name":"kern","statementcount":1,"lookups":[]})");
}

// The lookups list holds one entry per name with the count of the last block of that name, here 1
// from the second dup block; it counts any statement, a reference included, as the 1 for other
// shows, and adds no ghost entry for names that are only referenced.
TEST(SummaryWalkLookups, OneEntryPerNameLastBlockWinsAndNoGhosts) {
  fea::FeaFile file{{ls("DFLT", "dflt")}, {}, {}, 
                    {lookup("dup", {sub("a", "b"), sub("c", "d"), sub("e", "f")}), lookup("other", {ref("nowhere")}),
                     lookup("dup", {pos("a")})},
                    {feature("liga", {ref("missing"), ref("dup")})}};
  const auto summary = summarize_fea(file);
  std::vector<std::string> texts;
  for (const auto& l : summary.lookups) texts.push_back(to_json(l));
  // Sorting the texts keeps the check apart from the order in which the summary lists its lookups.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{R"({"name":"dup","statementcount":1,"isGhost":false})",
                                             R"({"name":"other","statementcount":1,"isGhost":false})"}));
  // The reference takes the winning block's count.
  ASSERT_EQ(summary.languagesystems[0].features.at(0).lookups.size(), 2u);
  // Index 1 holds dup because the reference to missing comes first and sits at index 0 as a ghost.
  EXPECT_EQ(summary.languagesystems[0].features[0].lookups[1], (LookupInfo{"dup", 1, false}));
}

TEST(SummaryWalkLookups, EmptyFileGivesEmptyLists) {
  // A default-constructed FeaFile has no declarations or blocks, so each of the three lists comes
  // back with no entries.
  const auto summary = summarize_fea(fea::FeaFile{});
  EXPECT_TRUE(summary.languagesystems.empty());
  EXPECT_TRUE(summary.features.empty());
  EXPECT_TRUE(summary.lookups.empty());
}

}  // namespace
}  // namespace zarvel::project
