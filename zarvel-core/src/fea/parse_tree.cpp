#include "zarvel/fea/parse_tree.hpp"

namespace zarvel::fea {

RuleMatch::Iterator& RuleMatch::Iterator::operator++() {
  index_ = tree_->nodes()[index_].next;
  return *this;
}

Rule RuleMatch::rule() const { return tree_->nodes()[index_].rule; }
std::size_t RuleMatch::start() const { return tree_->nodes()[index_].start; }
std::size_t RuleMatch::end() const { return tree_->nodes()[index_].end; }

std::string_view RuleMatch::text() const {
  const ParseNode& node = tree_->nodes()[index_];
  return tree_->text().substr(node.start, node.end - node.start);
}

RuleMatch::Range RuleMatch::children() const {
  return {{tree_, index_ + 1}, {tree_, tree_->nodes()[index_].next}};
}

std::vector<RuleMatch> RuleMatch::child_list() const {
  std::vector<RuleMatch> list;
  for (RuleMatch child : children()) list.push_back(child);
  return list;
}

std::string_view RuleMatch::source() const { return tree_->text(); }

}  // namespace zarvel::fea
