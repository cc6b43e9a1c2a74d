#pragma once
// Test helpers: a compact text form of match trees, and match trees built by hand.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zarvel/fea/fea_parser.hpp"
#include "zarvel/fea/parse_tree.hpp"

namespace zarvel::fea::testing {

// rule'text'(child child ...), down to `depth` levels (0: this match only).
inline std::string dump(const RuleMatch& match, int depth = 100) {
  std::string out(rule_name(match.rule()));
  out += "'";
  out += match.text();
  out += "'";
  if (depth > 0 && !match.children().empty()) {
    out += "(";
    bool first = true;
    for (RuleMatch child : match.children()) {
      if (!first) out += " ";
      out += dump(child, depth - 1);
      first = false;
    }
    out += ")";
  }
  return out;
}

// The direct children of a match as rule'text', separated by spaces.
inline std::string children(const RuleMatch& match) {
  std::string out;
  for (RuleMatch child : match.children()) {
    if (!out.empty()) out += " ";
    out += dump(child, 0);
  }
  return out;
}

// A parse whose text stays alive with its tree.
struct Parsed {
  std::unique_ptr<std::string> text;
  Result<ParseTree, SyntaxError> result;

  [[nodiscard]] bool ok() const { return result.ok(); }
  [[nodiscard]] RuleMatch top() const { return *result->top().begin(); }
  [[nodiscard]] const SyntaxError& error() const { return result.error(); }
};

inline Parsed parse(Rule entry, std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  auto result = FeaParser::parse(entry, *owned);
  return {std::move(owned), std::move(result)};
}

// A hand-made node: a leaf carries its text; an inner node's text is its children's texts
// separated by single spaces.
struct Hand {
  Rule rule;
  std::string leaf;
  std::vector<Hand> kids;
};
inline Hand leaf(Rule rule, std::string text) { return {rule, std::move(text), {}}; }
inline Hand node(Rule rule, std::vector<Hand> kids) { return {rule, {}, std::move(kids)}; }

// Trees of shapes the grammar never yields, to reach the builder's guards.
class HandTree {
 public:
  explicit HandTree(const Hand& root) {
    layout(root);
    tree_ = ParseTree(source_);
    std::size_t next = 0;
    build(root, next);
  }
  HandTree(const HandTree&) = delete;  // the tree points into source_
  HandTree& operator=(const HandTree&) = delete;
  [[nodiscard]] RuleMatch root() const { return tree_.at(0); }

 private:
  void layout(const Hand& hand) {
    const std::size_t start = source_.size();
    spans_.emplace_back(start, 0);
    const std::size_t index = spans_.size() - 1;
    if (hand.kids.empty()) {
      source_ += hand.leaf;
    } else {
      for (std::size_t i = 0; i < hand.kids.size(); ++i) {
        if (i > 0) source_ += " ";
        layout(hand.kids[i]);
      }
    }
    spans_[index].second = source_.size();
  }
  void build(const Hand& hand, std::size_t& next) {
    const auto [start, end] = spans_[next++];
    const std::uint32_t index = tree_.open(hand.rule, start);
    for (const Hand& kid : hand.kids) build(kid, next);
    tree_.close(index, end);
  }

  std::string source_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
  ParseTree tree_;
};

}  // namespace zarvel::fea::testing
