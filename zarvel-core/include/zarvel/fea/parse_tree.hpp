#pragma once
// The match tree of a grammar run, stored flat: each node is followed by its subtree.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zarvel/fea/rule.hpp"

namespace zarvel::fea {

struct ParseNode {
  std::uint32_t start = 0;  // byte offset, inclusive
  std::uint32_t end = 0;    // byte offset, exclusive
  std::uint32_t next = 0;   // index of the node after this one's subtree
  Rule rule = Rule::EOI;
};

class ParseTree;

// One successful match of a rule: a view into its tree, valid while the tree and the text live.
class RuleMatch {
 public:
  class Iterator {
   public:
    Iterator(const ParseTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
    RuleMatch operator*() const { return {tree_, index_}; }
    inline Iterator& operator++();
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const ParseTree* tree_;
    std::uint32_t index_;
  };
  struct Range {
    Iterator first;
    Iterator last;
    [[nodiscard]] Iterator begin() const { return first; }
    [[nodiscard]] Iterator end() const { return last; }
    [[nodiscard]] bool empty() const { return first == last; }
    // Walks the range: one step per match.
    [[nodiscard]] std::size_t size() const {
      std::size_t count = 0;
      for (Iterator it = first; !(it == last); ++it) ++count;
      return count;
    }
  };

  RuleMatch(const ParseTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  [[nodiscard]] inline Rule rule() const;
  [[nodiscard]] inline std::size_t start() const;
  [[nodiscard]] inline std::size_t end() const;
  [[nodiscard]] inline std::string_view text() const;
  [[nodiscard]] inline Range children() const;
  // Children in a vector, for callers that index or count them.
  [[nodiscard]] std::vector<RuleMatch> child_list() const;
  // The whole text the tree was built from (for line and column of a match).
  [[nodiscard]] std::string_view source() const;

 private:
  const ParseTree* tree_;
  std::uint32_t index_;
};

class ParseTree {
 public:
  explicit ParseTree(std::string_view text = {}) : text_(text) {}

  [[nodiscard]] std::string_view text() const { return text_; }
  [[nodiscard]] const std::vector<ParseNode>& nodes() const { return nodes_; }
  // The matches that stand at the top, not inside another match.
  [[nodiscard]] RuleMatch::Range top() const {
    return {{this, 0}, {this, static_cast<std::uint32_t>(nodes_.size())}};
  }
  [[nodiscard]] RuleMatch at(std::uint32_t index) const { return {this, index}; }

  // Building: open a node, add its children, close it. Also lets tests shape trees by hand.
  std::uint32_t open(Rule rule, std::size_t start) {
    nodes_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(start), 0, rule});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
  }
  void close(std::uint32_t index, std::size_t end) {
    nodes_[index].end = static_cast<std::uint32_t>(end);
    nodes_[index].next = static_cast<std::uint32_t>(nodes_.size());
  }
  // Drops every node from `size` on (a failed match leaves nothing behind).
  void truncate(std::size_t size) { nodes_.resize(size); }
  void reserve(std::size_t count) { nodes_.reserve(count); }
  void shrink_to_fit() { nodes_.shrink_to_fit(); }

 private:
  std::string_view text_;
  std::vector<ParseNode> nodes_;
};

inline RuleMatch::Iterator& RuleMatch::Iterator::operator++() {
  index_ = tree_->nodes()[index_].next;
  return *this;
}
inline Rule RuleMatch::rule() const { return tree_->nodes()[index_].rule; }
inline std::size_t RuleMatch::start() const { return tree_->nodes()[index_].start; }
inline std::size_t RuleMatch::end() const { return tree_->nodes()[index_].end; }
inline std::string_view RuleMatch::text() const {
  const ParseNode& node = tree_->nodes()[index_];
  return tree_->text().substr(node.start, node.end - node.start);
}
inline RuleMatch::Range RuleMatch::children() const {
  return {{tree_, index_ + 1}, {tree_, tree_->nodes()[index_].next}};
}

}  // namespace zarvel::fea
