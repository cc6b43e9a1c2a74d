#pragma once
// A loaded Sublime-syntax definition: contexts of match rules, scopes interned per syntax.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvel::highlight {

class PatternPool;

using ScopeId = std::uint32_t;    // index into Syntax::scope_names
using ContextId = std::uint32_t;  // index into Syntax::contexts

struct Rule {
  std::string pattern;           // Oniguruma, UTF-8, default syntax
  std::vector<ScopeId> scopes;   // over the matched text, outermost first
  std::vector<ContextId> push;   // pushed after the match, in order
  bool pop = false;
};

struct Context {
  std::string name;  // where it is written, e.g. "contexts.main" or "contexts.main[0].push"
  std::vector<ScopeId> meta_scope;
  std::vector<Rule> rules;
};

struct Syntax {
  std::string name;
  std::string scope;
  std::vector<std::string> file_extensions;
  std::vector<std::string> scope_names;
  ScopeId top_scope = 0;  // `scope`, under everything the syntax colours
  std::vector<Context> contexts;
  ContextId main = 0;
  // The rules compiled for searching; shared by the copies of this syntax.
  std::shared_ptr<PatternPool> patterns;
};

}  // namespace zarvel::highlight
