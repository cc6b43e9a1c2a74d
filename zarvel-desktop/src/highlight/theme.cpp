/*
 * Maps scope names to colours. A Theme interns each distinct colour once into a palette, with a
 * parallel list of CSS strings, so its selectors store only small ids. colour_of picks the longest
 * selector that is a dot-bounded prefix of the scope. ThemeSet keys themes by name.
 */
#include "zarvel/highlight/theme.hpp"

#include <algorithm>

namespace zarvel::highlight {

std::string css_colour(Rgb colour) {
  return "rgb(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
         std::to_string(colour.b) + ")";
}

Theme::Theme(std::string name, Rgb foreground, const std::vector<ThemeRule>& rules)
    : name_(std::move(name)) {
  // The linear search keeps palette_ and css_ index-aligned and free of duplicates; an id is a
  // position, so the stock foreground and the "keyword.operator" rule share id 0.
  auto intern = [this](Rgb colour) {
    const auto found = std::find(palette_.begin(), palette_.end(), colour);
    if (found != palette_.end()) return static_cast<ColourId>(found - palette_.begin());
    palette_.push_back(colour);
    css_.push_back(css_colour(colour));
    return static_cast<ColourId>(palette_.size() - 1);
  };
  // Interned first, so the foreground colour always has id 0.
  intern(foreground);
  for (const ThemeRule& rule : rules) selectors_.push_back({rule.selector, intern(rule.foreground)});
}

std::optional<ColourId> Theme::colour_of(std::string_view scope) const {
  const Selector* best = nullptr;
  for (const Selector& selector : selectors_) {
    const std::string_view s = selector.scope;
    // The prefix must end at a dot or at the scope's end: "string" selects "string.quoted" but not
    // "strings".
    const bool selects = scope.starts_with(s) && (scope.size() == s.size() || scope[s.size()] == '.');
    // Longest match wins, so for "keyword.operator.x" the rule "keyword.operator" beats "keyword";
    // on equal lengths the first stays.
    if (selects && (best == nullptr || s.size() > best->scope.size())) best = &selector;
  }
  if (best == nullptr) return std::nullopt;
  return best->colour;
}

void ThemeSet::add(Theme theme) {
  std::string name = theme.name();
  // A theme whose name already exists replaces the old one.
  themes_.insert_or_assign(std::move(name), std::move(theme));
}

const Theme* ThemeSet::find(std::string_view name) const {
  const auto found = themes_.find(name);
  return found == themes_.end() ? nullptr : &found->second;
}

ThemeSet stock_themes() {
  const Rgb foreground{192, 197, 206};
  const Rgb grey{101, 115, 126};
  const Rgb purple{180, 142, 173};
  const Rgb orange{208, 135, 112};
  const Rgb red{191, 97, 106};
  const Rgb green{163, 190, 140};
  const Rgb cyan{150, 181, 180};
  ThemeSet set;
  set.add(Theme("base16-ocean.dark", foreground,
                {
                    {"comment", grey},
                    {"keyword", purple},
                    {"keyword.operator", foreground},
                    {"storage.type", purple},
                    {"constant.numeric", orange},
                    {"constant.character.escape", cyan},
                    {"string", green},
                    {"variable", red},
                }));
  return set;
}

}  // namespace zarvel::highlight
