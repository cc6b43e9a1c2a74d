// Loading definitions: the built-in one, and clear errors for those that cannot be loaded.
#include <gtest/gtest.h>

#include <string>

#include "zarvel/highlight/fea_syntax.hpp"
#include "zarvel/highlight/syntax_loader.hpp"

namespace {

using zarvel::highlight::load_syntax;

// The built-in feature-file definition must load, and its main context must hold exactly ten
// top-level rules; contexts it pushes are counted separately.
TEST(SyntaxLoader, LoadsTheBuiltInDefinition) {
  auto syntax = load_syntax(zarvel::highlight::fea_syntax_definition());
  // Streaming error() prints the loader's message when the load fails.
  ASSERT_TRUE(syntax.ok()) << syntax.error();
  EXPECT_EQ(syntax->name, "OpenType Feature File");
  EXPECT_EQ(syntax->scope, "source.fea");
  EXPECT_EQ(syntax->file_extensions, std::vector<std::string>{"fea"});
  // main is an index into contexts; at() makes a bad index fail the test instead of reading past
  // the end.
  EXPECT_EQ(syntax->contexts.at(syntax->main).rules.size(), 10U);
}

// One malformed definition together with the start of the error it must produce.
struct BadDefinition {
  // Also becomes the test's name through the name generator below, so it must be unique and made
  // of letters, digits and underscores.
  const char* name;
  std::string yaml;
  std::string message;  // the error starts with it
};

class SyntaxLoaderErrors : public testing::TestWithParam<BadDefinition> {};

TEST_P(SyntaxLoaderErrors, SayWhatAndWhere) {
  auto syntax = load_syntax(GetParam().yaml);
  ASSERT_FALSE(syntax.ok());
  // Only a prefix is compared, so the loader may add detail after it; the "invalid YAML: " case,
  // for example, ends with the YAML parser's own text.
  EXPECT_EQ(syntax.error().substr(0, GetParam().message.size()), GetParam().message) << syntax.error();
}

const std::string kHead = "scope: source.t\ncontexts:\n  main:\n";

// Every case but one gives a YAML path and a line number. A pattern error in an anonymous context
// instead names the context by the path of the push that made it and counts rules from 1, so '(c',
// the second item, is rule 2. The UTF-8 case places a raw 0xff byte inside a double-quoted YAML
// string.
INSTANTIATE_TEST_SUITE_P(
    Definitions, SyntaxLoaderErrors,
    testing::Values(
        BadDefinition{"NotYaml", "contexts: [", "invalid YAML: "},
        BadDefinition{"NotAMapping", "- a\n- b\n", "definition (line 1): expected a mapping"},
        BadDefinition{"NoScope", "contexts:\n  main: []\n", "definition (line 1): 'scope' is missing"},
        BadDefinition{"NoContexts", "scope: source.t\n", "definition (line 1): 'contexts' is missing"},
        BadDefinition{"NoMain", "scope: s\ncontexts:\n  other: []\n", "contexts (line 3): context 'main' is missing"},
        BadDefinition{"Variables", "scope: s\nvariables:\n  x: a\ncontexts:\n  main: []\n",
                      "variables (line 3): key 'variables' is not supported"},
        BadDefinition{"ContextNotAList", kHead + "    match: a\n", "contexts.main (line 4): expected a list of rules"},
        BadDefinition{"RuleNotAMapping", kHead + "    - a\n", "contexts.main[0] (line 4): expected a rule"},
        BadDefinition{"RuleWithoutMatch", kHead + "    - scope: a\n", "contexts.main[0] (line 4): a rule needs 'match'"},
        BadDefinition{"Include", kHead + "    - include: other\n",
                      "contexts.main[0] (line 4): key 'include' is not supported"},
        BadDefinition{"Captures", kHead + "    - match: (a)\n      captures:\n        1: x\n",
                      "contexts.main[0] (line 4): key 'captures' is not supported"},
        BadDefinition{"Set", kHead + "    - match: a\n      set: main\n",
                      "contexts.main[0] (line 4): key 'set' is not supported"},
        BadDefinition{"MetaScopeInARule", kHead + "    - match: a\n      meta_scope: x\n",
                      "contexts.main[0] (line 4): 'meta_scope' must be an item of its own"},
        BadDefinition{"MetaScopeTwice", kHead + "    - meta_scope: a\n    - meta_scope: b\n",
                      "contexts.main[1] (line 5): 'meta_scope' given twice"},
        BadDefinition{"PopNotABoolean", kHead + "    - match: a\n      pop: maybe\n",
                      "contexts.main[0].pop (line 5): expected true or false"},
        BadDefinition{"PushAndPop", kHead + "    - match: a\n      pop: true\n      push: main\n",
                      "contexts.main[0] (line 4): 'push' and 'pop' in one rule are not supported"},
        BadDefinition{"UnknownContext", kHead + "    - match: a\n      push: nowhere\n",
                      "contexts.main[0].push (line 5): context 'nowhere' not found"},
        BadDefinition{"UnknownContextInAList", kHead + "    - match: a\n      push: [main, nowhere]\n",
                      "contexts.main[0].push[1] (line 5): context 'nowhere' not found"},
        BadDefinition{"BadPatternInAnAnonymousContext",
                      kHead + "    - match: a\n      push:\n        - match: b\n        - match: '(c'\n",
                      "context 'contexts.main[0].push', rule 2: invalid pattern '(c': end pattern with unmatched "
                      "parenthesis"},
        BadDefinition{"PatternNotUtf8", kHead + "    - match: \"\xff\"\n",
                      "contexts.main[0].match (line 4): pattern is not valid UTF-8"},
        BadDefinition{"Prototype", "scope: s\ncontexts:\n  prototype: []\n  main: []\n",
                      "contexts.prototype (line 3): the prototype context is not supported"}),
    [](const testing::TestParamInfo<BadDefinition>& param_info) { return std::string(param_info.param.name); });

// A push list may mix a context name with an inline list of rules; the inline list becomes an
// anonymous context of its own.
TEST(SyntaxLoader, AnonymousAndNamedPushesResolve) {
  auto syntax = load_syntax(kHead +
                            "    - match: a\n      push: [later, [{match: b, pop: true}]]\n"
                            "  later:\n    - meta_scope: x y\n    - match: c\n      pop: true\n");
  ASSERT_TRUE(syntax.ok()) << syntax.error();
  // push holds context indices in the order the list gives them: the named context first, then the
  // anonymous one.
  const auto& rule = syntax->contexts.at(syntax->main).rules.at(0);
  ASSERT_EQ(rule.push.size(), 2U);
  // A named context is called by its YAML path, "contexts.later".
  EXPECT_EQ(syntax->contexts.at(rule.push[0]).name, "contexts.later");
  // The meta_scope "x y" is split on whitespace into two scopes.
  EXPECT_EQ(syntax->contexts.at(rule.push[0]).meta_scope.size(), 2U);
  // The inline rule {match: b, pop: true} keeps its pop flag inside the anonymous context.
  EXPECT_TRUE(syntax->contexts.at(rule.push[1]).rules.at(0).pop);
}

}  // namespace
