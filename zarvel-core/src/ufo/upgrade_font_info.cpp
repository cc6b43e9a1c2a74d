/*
 * Converts font-info dictionaries and lib hint data of older UFO sources into format 3 form in
 * place. upgrade_font_info_v1 rebuilds the dictionary through convert, which renames keys from
 * kRenamed and translates the values of fontStyle, widthName and msCharSet through fixed tables.
 * upgrade_font_info_v2 makes chosen numeric keys whole or non-negative. upgrade_lib_hints_v1 moves
 * the hint dictionary out of the lib into the info, flattening its blue-zone pair lists.
 */
#include <array>
#include <cmath>
#include <algorithm>
#include <utility>

#include "upgrade.hpp"

namespace zarvel::ufo::detail {
namespace {

// Format 1 keys that only change their name; their values pass through unchanged.
constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kRenamed = {{
    {"menuName", "styleMapFamilyName"},
    {"designer", "openTypeNameDesigner"},
    {"designerURL", "openTypeNameDesignerURL"},
    {"createdBy", "openTypeNameManufacturer"},
    {"vendorURL", "openTypeNameManufacturerURL"},
    {"license", "openTypeNameLicense"},
    {"licenseURL", "openTypeNameLicenseURL"},
    {"ttVersion", "openTypeNameVersion"},
    {"ttUniqueID", "openTypeNameUniqueID"},
    {"notice", "openTypeNameDescription"},
    {"otFamilyName", "openTypeNamePreferredFamilyName"},
    {"otStyleName", "openTypeNamePreferredSubfamilyName"},
    {"otMacName", "openTypeNameCompatibleFullName"},
    {"weightValue", "openTypeOS2WeightClass"},
    {"ttVendor", "openTypeOS2VendorID"},
    {"uniqueID", "postscriptUniqueID"},
    {"fontName", "postscriptFontName"},
    {"fullName", "postscriptFullName"},
    {"slantAngle", "postscriptSlantAngle"},
    {"defaultWidth", "postscriptDefaultWidthX"},
    {"fondName", "macintoshFONDName"},
    {"fondID", "macintoshFONDFamilyID"},
    {"weightName", "postscriptWeightName"},
}};

// "Normal" shares class 5 with "Medium (normal)". Matching is exact and case-sensitive, so any
// other spelling fails the upgrade.
constexpr std::array<std::pair<std::string_view, int>, 10> kWidthClasses = {{
    {"Ultra-condensed", 1}, {"Extra-condensed", 2}, {"Condensed", 3}, {"Semi-condensed", 4},
    {"Medium (normal)", 5}, {"Semi-expanded", 6}, {"Expanded", 7}, {"Extra-expanded", 8},
    {"Ultra-expanded", 9}, {"Normal", 5},
}};

// Each format 1 msCharSet value and the number it becomes; a value not listed fails the upgrade.
constexpr std::array<std::pair<int, int>, 20> kCharacterSets = {{
    {0, 1}, {1, 2}, {2, 3}, {77, 4}, {128, 5}, {129, 6}, {130, 7}, {134, 8}, {136, 9}, {161, 10},
    {162, 11}, {163, 12}, {177, 13}, {178, 14}, {186, 15}, {200, 16}, {204, 17}, {222, 18}, {238, 19}, {255, 20},
}};

// False means a known key holds a value of the wrong kind or one with no mapping. Keys it does not
// know keep their name and value.
bool convert(const std::string& key, PlistValue& value, std::string& new_key) {
  // Set before any check, so an unknown key passes through under its own name.
  new_key = key;
  for (const auto& [old_name, new_name] : kRenamed) {
    if (key == old_name) {
      new_key = std::string(new_name);
      return true;
    }
  }
  if (key == "fontStyle") {
    if (value.kind != PlistValue::Kind::Integer) return false;
    new_key = "styleMapStyleName";
    switch (value.int_value) {
      // Example: fontStyle 33 becomes styleMapStyleName "bold italic"; 64 reads like 0 as
      // "regular", and any other value, such as 65, fails.
      case 0: case 64: value = PlistValue::string("regular"); return true;
      case 1: value = PlistValue::string("italic"); return true;
      case 32: value = PlistValue::string("bold"); return true;
      case 33: value = PlistValue::string("bold italic"); return true;
      default: return false;
    }
  }
  if (key == "widthName") {
    if (value.kind != PlistValue::Kind::String) return false;
    new_key = "openTypeOS2WidthClass";
    for (const auto& [name, width] : kWidthClasses) {
      if (value.text == name) {
        value = PlistValue::integer(width);
        return true;
      }
    }
    return false;
  }
  if (key == "msCharSet") {
    if (value.kind != PlistValue::Kind::Integer) return false;
    new_key = "postscriptWindowsCharacterSet";
    for (const auto& [old_set, new_set] : kCharacterSets) {
      if (value.int_value == old_set) {
        value = PlistValue::integer(new_set);
        return true;
      }
    }
    return false;
  }
  return true;
}

// "blueValues" of format 1 is a list of [bottom, top] pairs; the font info wants them flat.
std::optional<PlistValue> flatten_pairs(const PlistValue& value) {
  // Example: [[-10, 0], [500, 510]] becomes [-10, 0, 500, 510]. Inner lists of any length are
  // copied as they are; a non-list item or a non-number gives nothing.
  if (value.kind != PlistValue::Kind::Array) return std::nullopt;
  PlistValue flat = PlistValue::array({});
  for (const auto& pair : value.items) {
    if (pair.kind != PlistValue::Kind::Array) return std::nullopt;
    for (const auto& number : pair.items) {
      if (!number.is_number()) return std::nullopt;
      flat.items.push_back(number);
    }
  }
  return flat;
}

}  // namespace

bool upgrade_font_info_v1(PlistDict& info) {
  // Entries go into a fresh dictionary in their original order; when two old keys share a new
  // name, dict_set on upgraded settles which value stays.
  PlistDict upgraded;
  for (auto& entry : info) {
    std::string key;
    if (!convert(entry.key, entry.value, key)) return false;
    dict_set(upgraded, std::move(key), std::move(entry.value));
  }
  // info is replaced only after every entry has converted.
  info = std::move(upgraded);
  return true;
}

bool upgrade_font_info_v2(PlistDict& info) {
  // Keys whose values must become integers, rounded to the nearest whole number.
  constexpr std::array<std::string_view, 24> kRounded = {
      "openTypeHeadLowestRecPPEM", "openTypeHheaAscender", "openTypeHheaDescender", "openTypeHheaLineGap",
      "openTypeHheaCaretOffset", "openTypeOS2TypoAscender", "openTypeOS2TypoDescender", "openTypeOS2TypoLineGap",
      "openTypeOS2WinAscent", "openTypeOS2WinDescent", "openTypeOS2SubscriptXSize", "openTypeOS2SubscriptYSize",
      "openTypeOS2SubscriptXOffset", "openTypeOS2SubscriptYOffset", "openTypeOS2SuperscriptXSize",
      "openTypeOS2SuperscriptYSize", "openTypeOS2SuperscriptXOffset", "openTypeOS2SuperscriptYOffset",
      "openTypeOS2StrikeoutSize", "openTypeOS2StrikeoutPosition", "openTypeVheaVertTypoAscender",
      "openTypeVheaVertTypoDescender", "openTypeVheaVertTypoLineGap", "openTypeVheaCaretOffset"};
  // Keys that must end up whole and non-negative; two of them are also in kRounded.
  constexpr std::array<std::string_view, 4> kNonNegative = {"versionMinor", "openTypeHeadLowestRecPPEM",
                                                            "openTypeOS2WinAscent", "openTypeOS2WinDescent"};
  // Takes a double that is already integral; the 9e15 bound checked below keeps it within int64
  // and within the range where doubles hold whole numbers exactly.
  const auto whole = [](double number) { return PlistValue::integer(static_cast<std::int64_t>(number)); };
  for (auto& entry : info) {
    auto& value = entry.value;
    const bool rounded = std::find(kRounded.begin(), kRounded.end(), entry.key) != kRounded.end();
    const bool non_negative = std::find(kNonNegative.begin(), kNonNegative.end(), entry.key) != kNonNegative.end();
    // unitsPerEm changes only when it is negative; all keys outside the two lists are left alone.
    if (!rounded && !non_negative && entry.key != "unitsPerEm") continue;
    // A non-number or a magnitude above 9e15 under any of these keys fails the whole upgrade;
    // values already changed stay changed.
    if (!value.is_number() || std::fabs(value.number()) > 9e15) return false;
    // Example: 2.5 becomes 2 and 3.5 becomes 4 under the default rounding mode.
    if (rounded) value = whole(std::nearbyint(value.number()));  // halves to even
    // Runs after rounding for keys in both lists: openTypeOS2WinDescent -3.5 rounds to -4 and then
    // becomes 4. versionMinor, which is only in this list, truncates: -2.7 becomes 2.
    if (non_negative) {
      value = whole(std::trunc(std::fabs(value.number())));
    } else if (entry.key == "unitsPerEm" && value.number() < 0) {
      const double size = std::fabs(value.number());
      value = size == std::trunc(size) ? whole(size) : PlistValue::real(size);
    }
  }
  return true;
}

// With no hint entry there is nothing to move and no message. A failure names the key and leaves
// lib and info untouched, because converted values are collected first.
std::optional<std::string> upgrade_lib_hints_v1(PlistDict& lib, PlistDict& info) {
  constexpr std::string_view kHintKey = "org.robofab.postScriptHintData";
  const auto* hints = dict_find(lib, kHintKey);
  if (hints == nullptr) return std::nullopt;
  if (hints->kind != PlistValue::Kind::Dict) return std::string(kHintKey) + " is not a dictionary";
  struct Conversion {
    std::string_view old_key, new_key;
    bool pairs;
  };
  constexpr std::array<Conversion, 10> kHints = {{
      {"blueFuzz", "postscriptBlueFuzz", false}, {"blueScale", "postscriptBlueScale", false},
      {"blueShift", "postscriptBlueShift", false}, {"forceBold", "postscriptForceBold", false},
      {"blueValues", "postscriptBlueValues", true}, {"otherBlues", "postscriptOtherBlues", true},
      {"familyBlues", "postscriptFamilyBlues", true}, {"familyOtherBlues", "postscriptFamilyOtherBlues", true},
      {"hStems", "postscriptStemSnapH", false}, {"vStems", "postscriptStemSnapV", false},
  }};
  PlistDict converted;
  for (const auto& entry : hints->entries) {
    const Conversion* conversion = nullptr;
    // The loop does not stop at a match; the old keys in kHints are distinct, so at most one
    // matches.
    for (const auto& c : kHints) {
      if (entry.key == c.old_key) conversion = &c;
    }
    // A key outside kHints fails the whole move rather than being dropped.
    if (conversion == nullptr) return "unknown hint key '" + entry.key + "'";
    if (conversion->pairs) {
      auto flat = flatten_pairs(entry.value);
      if (!flat) return "'" + entry.key + "' is not a list of number pairs";
      dict_set(converted, std::string(conversion->new_key), std::move(*flat));
    } else {
      // Scalar and stem values are copied without checking their kind.
      dict_set(converted, std::string(conversion->new_key), entry.value);
    }
  }
  // Merged into info only after every hint has converted; only then is the hint entry erased from
  // the lib.
  for (auto& entry : converted) dict_set(info, std::move(entry.key), std::move(entry.value));
  dict_erase(lib, kHintKey);
  return std::nullopt;
}

}  // namespace zarvel::ufo::detail
