#pragma once
// Foreground colours for scopes. A rule selects a scope and the scopes beneath it
// ("string" selects "string.quoted.double"); the longest selector wins.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::highlight {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "rgb(r, g, b)", the form the page draws with.
std::string css_colour(Rgb colour);

using ColourId = std::uint16_t;  // index into Theme::palette(); 0 is the default foreground

struct ThemeRule {
  std::string selector;
  Rgb foreground;
};

class Theme {
 public:
  Theme(std::string name, Rgb foreground, const std::vector<ThemeRule>& rules);

  const std::string& name() const { return name_; }
  // The colour of the rule that selects `scope`, if any.
  std::optional<ColourId> colour_of(std::string_view scope) const;
  Rgb colour(ColourId id) const { return palette_[id]; }
  const std::string& css(ColourId id) const { return css_[id]; }
  std::size_t palette_size() const { return palette_.size(); }

 private:
  struct Selector {
    std::string scope;
    ColourId colour;
  };
  std::string name_;
  std::vector<Rgb> palette_;
  std::vector<std::string> css_;
  std::vector<Selector> selectors_;
};

class ThemeSet {
 public:
  void add(Theme theme);
  const Theme* find(std::string_view name) const;

 private:
  std::map<std::string, Theme, std::less<>> themes_;
};

// The themes this program ships: "base16-ocean.dark", for the scopes its definitions use.
ThemeSet stock_themes();

}  // namespace zarvel::highlight
