/*
 * Holds the in-memory property list and writes it as XML. PlistValue is a tagged value: its kind
 * decides which member carries the value, and each factory sets the kind plus one member.
 * PlistDict is a sequence of key/value entries searched linearly in insertion order. write_plist
 * writes the header and calls append_plist_element recursively, and any element that cannot be
 * written makes the whole result empty. parse_plist parses the XML and builds the tree, parsing a
 * second time for rare files.
 */
#include "zarvel/ufo/plist.hpp"

#include <algorithm>
#include <cmath>

#include "base64.hpp"
#include "numbers.hpp"
#include "plist_xml.hpp"
#include "xml_document.hpp"
#include "xml_text.hpp"

namespace zarvel::ufo {

PlistValue PlistValue::string(std::string text) {
  PlistValue v;
  v.kind = Kind::String;
  v.text = std::move(text);
  return v;
}
PlistValue PlistValue::integer(std::int64_t number) {
  PlistValue v;
  v.kind = Kind::Integer;
  v.int_value = number;
  return v;
}
PlistValue PlistValue::real(double number) {
  PlistValue v;
  v.kind = Kind::Real;
  v.real_value = number;
  return v;
}
PlistValue PlistValue::boolean(bool flag) {
  PlistValue v;
  v.kind = Kind::Boolean;
  v.bool_value = flag;
  return v;
}
PlistValue PlistValue::date(std::string iso_text) {
  PlistValue v;
  v.kind = Kind::Date;
  v.text = std::move(iso_text);
  return v;
}
PlistValue PlistValue::bytes(std::vector<std::uint8_t> bytes) {
  PlistValue v;
  v.kind = Kind::Data;
  v.data = std::move(bytes);
  return v;
}
PlistValue PlistValue::array(std::vector<PlistValue> list) {
  PlistValue v;
  v.kind = Kind::Array;
  v.items = std::move(list);
  return v;
}
PlistValue PlistValue::dict(PlistDict dict) {
  PlistValue v;
  v.kind = Kind::Dict;
  v.entries = std::move(dict);
  return v;
}

bool PlistValue::operator==(const PlistValue& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::String:
    case Kind::Date: return text == other.text;
    // For numbers, the kept source text must also match, so two values equal in number but spelled
    // differently in text are unequal.
    case Kind::Integer: return int_value == other.int_value && text == other.text;
    case Kind::Real:
      // Two NaNs count as equal here, so a value read as "nan" compares equal to itself.
      return (real_value == other.real_value || (std::isnan(real_value) && std::isnan(other.real_value))) &&
             text == other.text;
    case Kind::Boolean: return bool_value == other.bool_value;
    case Kind::Data: return data == other.data;
    case Kind::Array: return items == other.items;
    case Kind::Dict: return entries == other.entries;
  }
  return false;
}

// This is a linear scan and the first match wins; dict_set and dict_erase also act only on the
// first entry with a key.
const PlistValue* dict_find(const PlistDict& dict, std::string_view key) {
  for (const auto& entry : dict) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

PlistValue* dict_find(PlistDict& dict, std::string_view key) {
  for (auto& entry : dict) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

void dict_set(PlistDict& dict, std::string key, PlistValue value) {
  // An existing key is replaced in place, so the entry order, which is the written order, stays
  // the same.
  if (auto* existing = dict_find(dict, key)) {
    *existing = std::move(value);
  } else {
    dict.push_back({std::move(key), std::move(value)});
  }
}

bool dict_erase(PlistDict& dict, std::string_view key) {
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (it->key == key) {
      dict.erase(it);
      return true;
    }
  }
  return false;
}

namespace detail {

namespace {

// On invalid text it returns false with the open tag already appended; write_plist then drops the
// whole output. Callers pass escape false for number and base64 content.
bool append_simple(std::string& out, const char* tag, std::string_view content, bool escape) {
  out += '<';
  out += tag;
  out += '>';
  if (escape) {
    if (!is_xml_text(content)) return false;
    append_escaped_text(out, content);
  } else {
    out += content;
  }
  out += "</";
  out += tag;
  out += ">\n";
  return true;
}

}  // namespace

bool append_plist_element(std::string& out, const PlistValue& value, int depth) {
  // Each element indents itself; a dict entry indents its key at depth + 1, and the value then
  // indents to the same depth.
  append_indent(out, depth);
  switch (value.kind) {
    case PlistValue::Kind::String: return append_simple(out, "string", value.text, true);
    case PlistValue::Kind::Date: return append_simple(out, "date", value.text, true);
    case PlistValue::Kind::Integer:
      // Kept text wins over int_value, so a number too wide for int64 is written back as it was
      // read.
      if (!value.text.empty()) return append_simple(out, "integer", value.text, false);
      return append_simple(out, "integer", std::to_string(value.int_value), false);
    case PlistValue::Kind::Real: {
      if (!value.text.empty()) return append_simple(out, "real", value.text, false);
      // Zero keeps its sign: Python reads "-0" back as -0.0.
      std::string number = value.real_value == 0 && std::signbit(value.real_value) ? "-" : "";
      // A finite value goes through append_number and a non-finite one through
      // append_special_number, so this fails only when to_chars runs out of room.
      if (!append_number(number, value.real_value) && !append_special_number(number, value.real_value)) return false;
      return append_simple(out, "real", number, false);
    }
    case PlistValue::Kind::Boolean: out += value.bool_value ? "<true/>\n" : "<false/>\n"; return true;
    case PlistValue::Kind::Data: {
      std::string encoded;
      append_base64(encoded, value.data);
      return append_simple(out, "data", encoded, false);
    }
    case PlistValue::Kind::Array:
      // Empty arrays and dicts are written as self-closing tags.
      if (value.items.empty()) {
        out += "<array/>\n";
        return true;
      }
      out += "<array>\n";
      for (const auto& item : value.items) {
        if (!append_plist_element(out, item, depth + 1)) return false;
      }
      append_indent(out, depth);
      out += "</array>\n";
      return true;
    case PlistValue::Kind::Dict:
      if (value.entries.empty()) {
        out += "<dict/>\n";
        return true;
      }
      out += "<dict>\n";
      for (const auto& entry : value.entries) {
        append_indent(out, depth + 1);
        // Keys are validated and escaped like strings; a key that is not valid XML text fails the
        // whole write.
        if (!append_simple(out, "key", entry.key, true)) return false;
        if (!append_plist_element(out, entry.value, depth + 1)) return false;
      }
      append_indent(out, depth);
      out += "</dict>\n";
      return true;
  }
  return false;
}

}  // namespace detail

std::optional<PlistValue> parse_plist(std::string_view bytes, std::string* why) {
  // Blanks beside an element inside a value (`<string> <b/> </string>`) are part of its text:
  // such a rare file is read again with every blank kept.
  for (const auto blanks : {detail::Blanks::WhereTextMayHoldThem, detail::Blanks::Everywhere}) {
    std::string buffer(bytes);
    pugi::xml_document document;
    // An XML error ends the read at once, with no second try.
    if (!detail::parse_xml(document, buffer, blanks, why)) return std::nullopt;
    bool elements_in_text = false;
    auto value = detail::read_plist_tree(document.document_element(), detail::PlistText::AllSinceLastStart,
                                         &elements_in_text);
    // The second pass returns its result whatever it found, so the line after the loop is never
    // reached.
    if (!elements_in_text || blanks == detail::Blanks::Everywhere) return value;
  }
  return std::nullopt;
}

std::optional<std::string> write_plist(const PlistValue& value) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  // The root element starts at depth 0, and any element that fails makes the result empty.
  if (!detail::append_plist_element(out, value, 0)) return std::nullopt;
  out += "</plist>\n";
  return out;
}

}  // namespace zarvel::ufo
