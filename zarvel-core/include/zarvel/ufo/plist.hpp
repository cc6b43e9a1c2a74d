#pragma once
// Property-list values as UFO sources store them, and their XML form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::ufo {

struct PlistEntry;
using PlistDict = std::vector<PlistEntry>;  // keys in the order they were read

class PlistValue {
 public:
  enum class Kind { String, Integer, Real, Boolean, Date, Data, Array, Dict };

  PlistValue() = default;
  static PlistValue string(std::string text);
  static PlistValue integer(std::int64_t number);
  static PlistValue real(double number);
  static PlistValue boolean(bool flag);
  static PlistValue date(std::string iso_text);
  static PlistValue bytes(std::vector<std::uint8_t> data);
  static PlistValue array(std::vector<PlistValue> items);
  static PlistValue dict(PlistDict entries);

  Kind kind = Kind::String;
  std::string text;  // String, and Date as written (ISO 8601)
  std::int64_t int_value = 0;
  double real_value = 0;
  bool bool_value = false;
  std::vector<std::uint8_t> data;
  std::vector<PlistValue> items;  // Array
  PlistDict entries;              // Dict

  [[nodiscard]] bool is_number() const { return kind == Kind::Integer || kind == Kind::Real; }
  [[nodiscard]] double number() const { return kind == Kind::Integer ? static_cast<double>(int_value) : real_value; }

  bool operator==(const PlistValue&) const;
};

struct PlistEntry {
  std::string key;
  PlistValue value;
  bool operator==(const PlistEntry&) const = default;
};

const PlistValue* dict_find(const PlistDict& dict, std::string_view key);
PlistValue* dict_find(PlistDict& dict, std::string_view key);
// Replaces the value of an existing key in place, or appends the key.
void dict_set(PlistDict& dict, std::string key, PlistValue value);
bool dict_erase(PlistDict& dict, std::string_view key);

// A whole property-list document, read as fontTools' plistlib reads it (what it takes is taken,
// with the same meaning; a real may be "nan" or "inf"); nothing when the bytes are not one. A
// document that uses entities it declares itself is refused, not read with them unexpanded; then
// `why`, when given, says so.
std::optional<PlistValue> parse_plist(std::string_view bytes, std::string* why = nullptr);
// The document in XML with one tab per level; nothing when a value cannot be
// represented (text that is not UTF-8 or holds characters XML forbids). A non-finite real is
// written as Python writes it: "nan", "inf", "-inf".
std::optional<std::string> write_plist(const PlistValue& value);

}  // namespace zarvel::ufo
