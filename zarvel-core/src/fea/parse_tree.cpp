/*
 * Copies a match's children into a vector, and gives any match the whole source text of the tree
 * it belongs to.
 */
#include "zarvel/fea/parse_tree.hpp"

namespace zarvel::fea {

std::vector<RuleMatch> RuleMatch::child_list() const {
  std::vector<RuleMatch> list;
  for (RuleMatch child : children()) list.push_back(child);
  return list;
}

std::string_view RuleMatch::source() const { return tree_->text(); }

}  // namespace zarvel::fea
