/*
 * Turns the YAML text of a syntax definition into a Syntax and compiles its patterns once. Loader
 * walks the header keys and registers every named context before filling any. It then reads each
 * context's rules, creating anonymous contexts and interning scopes into syntax_ as it goes. Each
 * problem goes through fail, which throws a LoadError carrying a path such as
 * "contexts.main[2].match" and the YAML line. load_syntax turns that, or a yaml-cpp exception,
 * into an error result, and only a definition whose patterns all compile gets its PatternPool.
 */
#include "zarvel/highlight/syntax_loader.hpp"

#include <yaml-cpp/yaml.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "zarvel/highlight/pattern_set.hpp"
#include "zarvel/core/utf8.hpp"

namespace zarvel::highlight {

namespace {

// Loading stops at the first problem; the message says where it is.
struct LoadError {
  std::string message;
};

std::string where(const std::string& path, const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  if (mark.is_null()) return path;
  // yaml-cpp counts lines from 0, hence the + 1; a node without a position gets the path alone.
  return path + " (line " + std::to_string(mark.line + 1) + ")";
}

[[noreturn]] void fail(const std::string& path, const YAML::Node& node, const std::string& problem) {
  throw LoadError{where(path, node) + ": " + problem};
}

std::string scalar(const YAML::Node& node, const std::string& path) {
  if (!node.IsScalar()) fail(path, node, "expected a text");
  return node.Scalar();
}

class Loader {
 public:
  Syntax load(const YAML::Node& root) {
    if (!root.IsMap()) fail("definition", root, "expected a mapping of header keys and 'contexts'");
    static const std::set<std::string, std::less<>> kIgnored = {"hidden", "hidden_file_extensions",
                                                                 "first_line_match", "version"};
    std::optional<YAML::Node> contexts;
    bool has_scope = false;
    for (const auto& entry : root) {
      const std::string key = scalar(entry.first, "definition");
      const YAML::Node& value = entry.second;
      if (key == "name") {
        syntax_.name = scalar(value, key);
      } else if (key == "scope") {
        syntax_.scope = scalar(value, key);
        has_scope = true;
      } else if (key == "file_extensions") {
        if (!value.IsSequence()) fail(key, value, "expected a list of extensions");
        for (std::size_t i = 0; i < value.size(); ++i) {
          syntax_.file_extensions.push_back(scalar(value[i], key + "[" + std::to_string(i) + "]"));
        }
      } else if (key == "contexts") {
        contexts.emplace(value);
      } else if (!kIgnored.contains(key)) {
        fail(key, value, "key '" + key + "' is not supported");
      }
    }
    // A 'scope' that is present but empty is refused like a missing one.
    if (!has_scope || syntax_.scope.empty()) fail("definition", root, "'scope' is missing");
    if (!contexts) fail("definition", root, "'contexts' is missing");
    if (!contexts->IsMap()) fail("contexts", *contexts, "expected a mapping of contexts");
    // scope_ids_ is still empty here, so the top scope always gets ScopeId 0.
    syntax_.top_scope = intern(syntax_.scope);

    // Names first, so rules may push contexts written further down.
    std::vector<std::pair<std::string, YAML::Node>> named;
    // Named contexts get ids 0 upward in the order they are written, before any anonymous context
    // exists.
    for (const auto& entry : *contexts) {
      const std::string name = scalar(entry.first, "contexts");
      if (name == "prototype") fail("contexts.prototype", entry.second, "the prototype context is not supported");
      if (named_.contains(name)) fail("contexts." + name, entry.second, "context defined twice");
      named_.emplace(name, new_context("contexts." + name));
      named.emplace_back(name, entry.second);
    }
    const auto main = named_.find("main");
    if (main == named_.end()) fail("contexts", *contexts, "context 'main' is missing");
    syntax_.main = main->second;
    // The ids stored in named_ stay valid while anonymous contexts are appended, because contexts
    // are only ever added at the end.
    for (const auto& [name, items] : named) fill_context(named_.at(name), items);
    return std::move(syntax_);
  }

 private:
  ScopeId intern(const std::string& scope) {
    // try_emplace offers the next free id; for a scope seen before it keeps the old one, so
    // "string" used three times is stored once.
    const auto [it, added] = scope_ids_.try_emplace(scope, static_cast<ScopeId>(syntax_.scope_names.size()));
    if (added) syntax_.scope_names.push_back(scope);
    return it->second;
  }

  std::vector<ScopeId> scopes(const YAML::Node& node, const std::string& path) {
    const std::string text = scalar(node, path);
    std::vector<ScopeId> ids;
    std::size_t i = 0;
    // Splits on runs of spaces and tabs: "  string.quoted  punctuation" gives two ids, and blanks
    // alone give none.
    while (i < text.size()) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      std::size_t j = i;
      while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
      if (j > i) ids.push_back(intern(text.substr(i, j - i)));
      i = j;
    }
    return ids;
  }

  ContextId new_context(std::string name) {
    syntax_.contexts.push_back(Context{std::move(name), {}, {}});
    return static_cast<ContextId>(syntax_.contexts.size() - 1);
  }

  // `contexts` grows while anonymous contexts are added, so contexts are reached by index only.
  void fill_context(ContextId id, const YAML::Node& items) {
    // Copied rather than referenced, because the vector may reallocate during the loop.
    const std::string path = syntax_.contexts[id].name;
    if (!items.IsSequence()) fail(path, items, "expected a list of rules");
    bool has_meta_scope = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const YAML::Node& item = items[i];
      const std::string item_path = path + "[" + std::to_string(i) + "]";
      if (!item.IsMap()) fail(item_path, item, "expected a rule or 'meta_scope'");
      // A mapping whose only key is meta_scope sets the context's meta scope; every other mapping
      // is a rule.
      if (item["meta_scope"] && item.size() == 1) {
        if (has_meta_scope) fail(item_path, item, "'meta_scope' given twice");
        has_meta_scope = true;
        syntax_.contexts[id].meta_scope = scopes(item["meta_scope"], item_path + ".meta_scope");
        continue;
      }
      // Rule parsing finishes before contexts is indexed again, since anonymous contexts pushed
      // inside it may move the vector.
      Rule rule = parse_rule(item, item_path);
      syntax_.contexts[id].rules.push_back(std::move(rule));
    }
  }

  Rule parse_rule(const YAML::Node& item, const std::string& path) {
    Rule rule;
    bool has_match = false;
    std::optional<YAML::Node> push;
    // Keys may come in any order; push is kept as a node and resolved after the loop, once pop is
    // known.
    for (const auto& entry : item) {
      const std::string key = scalar(entry.first, path);
      const YAML::Node& value = entry.second;
      if (key == "match") {
        rule.pattern = scalar(value, path + ".match");
        if (!utf8::is_valid(rule.pattern)) fail(path + ".match", value, "pattern is not valid UTF-8");
        has_match = true;
      } else if (key == "scope") {
        rule.scopes = scopes(value, path + ".scope");
      } else if (key == "pop") {
        if (!value.IsScalar()) fail(path + ".pop", value, "expected true or false");
        bool pop = false;
        // Takes whatever yaml-cpp reads as a boolean; "pop: false" leaves the rule not popping and
        // allows a push.
        if (!YAML::convert<bool>::decode(value, pop)) fail(path + ".pop", value, "expected true or false");
        rule.pop = pop;
      } else if (key == "push") {
        push.emplace(value);
      } else if (key == "meta_scope") {
        fail(path, item, "'meta_scope' must be an item of its own");
      } else {
        fail(path, item, "key '" + key + "' is not supported");
      }
    }
    if (!has_match) fail(path, item, "a rule needs 'match'");
    if (push) {
      if (rule.pop) fail(path, item, "'push' and 'pop' in one rule are not supported");
      rule.push = push_targets(*push, path + ".push");
    }
    return rule;
  }

  std::vector<ContextId> push_targets(const YAML::Node& push, const std::string& path) {
    // A scalar names one context. A list whose first item is a mapping is itself one anonymous
    // context of rules. Any other list gives one target per item, each a name or a nested list:
    // "push: [a, b]" pushes a, then b.
    if (push.IsScalar()) return {named_context(push, path)};
    if (!push.IsSequence() || push.size() == 0) fail(path, push, "expected a context name or a list");
    if (push[0].IsMap()) return {anonymous_context(push, path)};
    std::vector<ContextId> targets;
    for (std::size_t i = 0; i < push.size(); ++i) {
      const std::string target_path = path + "[" + std::to_string(i) + "]";
      const YAML::Node& target = push[i];
      if (target.IsScalar()) {
        targets.push_back(named_context(target, target_path));
      } else if (target.IsSequence()) {
        targets.push_back(anonymous_context(target, target_path));
      } else {
        fail(target_path, target, "expected a context name or an anonymous context");
      }
    }
    return targets;
  }

  ContextId named_context(const YAML::Node& node, const std::string& path) {
    // Only named_ is searched; it holds every named context by now, so a push to a context written
    // further down works.
    const std::string name = node.Scalar();
    const auto found = named_.find(name);
    if (found == named_.end()) fail(path, node, "context '" + name + "' not found");
    return found->second;
  }

  ContextId anonymous_context(const YAML::Node& items, const std::string& path) {
    // The new context is named by its path, such as "contexts.main[0].push", and takes the next
    // id; its rules, and any contexts they push, are read at once.
    const ContextId id = new_context(path);
    fill_context(id, items);
    return id;
  }

  Syntax syntax_;
  std::map<std::string, ContextId, std::less<>> named_;
  std::map<std::string, ScopeId, std::less<>> scope_ids_;
};

}  // namespace

Result<Syntax, std::string> load_syntax(std::string_view yaml_text, LoadOptions options) {
  Syntax syntax;
  try {
    const YAML::Node root = YAML::Load(std::string(yaml_text));
    syntax = Loader().load(root);
  } catch (const LoadError& error) {
    return Err{error.message};
  } catch (const YAML::Exception& error) {
    return Err{std::string("invalid YAML: ") + error.what()};
  }
  // Compiling here makes an invalid pattern fail the load, and the compiled copy becomes the
  // pool's first, so the first highlighting need not compile.
  auto compiled = CompiledContexts::compile(syntax, options.start_filters);
  if (!compiled) return Err{std::move(compiled).error()};
  syntax.patterns = std::make_shared<PatternPool>(std::move(compiled).value(), options.start_filters);
  return syntax;
}

}  // namespace zarvel::highlight
