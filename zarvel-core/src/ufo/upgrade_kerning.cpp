/*
 * Renames the kerning groups of older sources to the format 3 prefixes public.kern1. and
 * public.kern2. upgrade_kerning_groups collects first-side and second-side group names, both from
 * the @MMK_L_ and @MMK_R_ prefixes and from kerning sides that name a group rather than a glyph.
 * rename picks a free new name for each, sharing one reserved set across both sides. The kerning
 * is then rebuilt under the new names, and each renamed group is copied to its new name while the
 * old one is kept.
 */
#include <map>

#include "upgrade.hpp"

namespace zarvel::ufo::detail {
namespace {

// Example: if "public.kern1.O" is taken, the next tries are "public.kern1.O1" and then
// "public.kern1.O2". A name is free only when no existing group and no name chosen earlier in this
// upgrade has it.
std::string unique_group_name(const std::string& name, const Groups& groups, const std::set<std::string>& reserved) {
  std::string candidate = name;
  for (int counter = 1; groups.contains(candidate) || reserved.contains(candidate); ++counter) {
    candidate = name + std::to_string(counter);
  }
  return candidate;
}

std::map<std::string, std::string> rename(const std::set<std::string>& referenced, const std::string& old_prefix,
                                          const std::string& new_prefix, const Groups& groups,
                                          std::set<std::string>& reserved) {
  std::map<std::string, std::string> renamed;
  // Iterating a std::set fixes the order, so the suffix numbers come out the same on every run.
  for (const auto& old_name : referenced) {
    std::string base = old_name;
    // Only old_prefix is stripped: a group named "O" without it becomes "public.kern1.O".
    if (base.starts_with(old_prefix)) base.erase(0, old_prefix.size());
    const auto new_name = unique_group_name(new_prefix + base, groups, reserved);
    reserved.insert(new_name);
    renamed.emplace(old_name, new_name);
  }
  return renamed;
}

}  // namespace

void upgrade_kerning_groups(Groups& groups, Kerning& kerning, const std::set<std::string>& glyph_names) {
  std::set<std::string> first, second;
  for (const auto& [name, members] : groups) {
    if (name.starts_with("@MMK_L_")) first.insert(name);
    if (name.starts_with("@MMK_R_")) second.insert(name);
  }
  // A side counts as a group only when a group of that name exists and no default-layer glyph has
  // that name.
  const auto is_group = [&](const std::string& side) { return groups.contains(side) && !glyph_names.contains(side); };
  for (const auto& [left, row] : kerning) {
    if (is_group(left) && !left.starts_with("public.kern1.")) first.insert(left);
    for (const auto& [right, value] : row) {
      if (is_group(right) && !right.starts_with("public.kern2.")) second.insert(right);
    }
  }
  std::set<std::string> reserved;
  const auto first_names = rename(first, "@MMK_L_", "public.kern1.", groups, reserved);
  const auto second_names = rename(second, "@MMK_R_", "public.kern2.", groups, reserved);
  const auto renamed = [](const std::map<std::string, std::string>& names, const std::string& side) {
    const auto it = names.find(side);
    return it == names.end() ? side : it->second;
  };
  Kerning upgraded;
  for (auto& [left, row] : kerning) {
    // Rows whose sides map to the same new name merge into one; for a pair found in both, the
    // value written last wins.
    auto& new_row = upgraded[renamed(first_names, left)];
    for (const auto& [right, value] : row) new_row[renamed(second_names, right)] = value;
  }
  kerning = std::move(upgraded);
  for (const auto* names : {&first_names, &second_names}) {
    // Every renamed name came from groups, so the old entry exists; it is copied, not moved, so
    // the old group stays.
    for (const auto& [old_name, new_name] : *names) groups[new_name] = groups[old_name];
  }
}

}  // namespace zarvel::ufo::detail
