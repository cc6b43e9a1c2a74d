#include "zarvel/ufo/plist.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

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
    case Kind::Integer: return int_value == other.int_value && text == other.text;
    case Kind::Real: return real_value == other.real_value && text == other.text;
    case Kind::Boolean: return bool_value == other.bool_value;
    case Kind::Data: return data == other.data;
    case Kind::Array: return items == other.items;
    case Kind::Dict: return entries == other.entries;
  }
  return false;
}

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

constexpr std::size_t kIndexedDictSize = 16;

// A number that fits, or one beyond the machine's range ("1e400", 30 digits): then its
// nearest value for arithmetic and its own text for writing back.
template <class Fits, class Beyond, class Make>
std::optional<PlistValue> number_value(std::string_view text, Fits fits, Beyond beyond, Make make) {
  if (const auto number = fits(text)) return make(*number);
  auto wide = beyond(text);
  if (!wide) return std::nullopt;
  auto value = make(wide->nearest);
  value.text = std::move(wide->text);
  return value;
}

}  // namespace

std::optional<PlistValue> read_plist_element(const pugi::xml_node& element, int depth) {
  if (element.type() != pugi::node_element || depth > kMaxPlistDepth) return std::nullopt;
  const char* tag = element.name();
  std::string text;
  if (std::strcmp(tag, "dict") == 0) {
    PlistValue value = PlistValue::dict({});
    value.entries.reserve(count_child_elements(element) / 2);
    std::optional<std::string> key;
    std::unordered_map<std::string, std::size_t> positions;  // large dicts (kerning) stay linear
    for (const auto& child : element.children()) {
      if (is_blank_data(child)) continue;
      if (child.type() != pugi::node_element) return std::nullopt;
      if (!key) {
        if (std::strcmp(child.name(), "key") != 0 || !element_text(child, text)) return std::nullopt;
        key = text;
        continue;
      }
      auto item = read_plist_element(child, depth + 1);
      if (!item) return std::nullopt;
      // Small dictionaries (most of a kerning table's rows) look keys up in place; only large
      // ones pay for an index.
      std::size_t at = value.entries.size();
      if (value.entries.size() < kIndexedDictSize) {
        at = static_cast<std::size_t>(
            std::find_if(value.entries.begin(), value.entries.end(), [&](const PlistEntry& e) { return e.key == *key; }) -
            value.entries.begin());
      } else {
        if (positions.empty()) {
          for (std::size_t i = 0; i < value.entries.size(); ++i) positions.emplace(value.entries[i].key, i);
        }
        at = positions.try_emplace(*key, value.entries.size()).first->second;
      }
      const bool fresh = at == value.entries.size();
      if (fresh) {
        value.entries.push_back({std::move(*key), std::move(*item)});
      } else {
        value.entries[at].value = std::move(*item);  // a repeated key: the last one wins
      }
      key.reset();
    }
    if (key) return std::nullopt;
    return value;
  }
  if (std::strcmp(tag, "array") == 0) {
    PlistValue value = PlistValue::array({});
    value.items.reserve(count_child_elements(element));
    for (const auto& child : element.children()) {
      if (is_blank_data(child)) continue;
      auto item = read_plist_element(child, depth + 1);
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
    }
    return value;
  }
  if (!element_text(element, text)) return std::nullopt;
  if (std::strcmp(tag, "string") == 0) return PlistValue::string(std::move(text));
  if (std::strcmp(tag, "integer") == 0) return number_value(text, parse_integer, parse_wide_integer, PlistValue::integer);
  if (std::strcmp(tag, "real") == 0) return number_value(text, parse_number, parse_wide_number, PlistValue::real);
  if (std::strcmp(tag, "true") == 0 || std::strcmp(tag, "false") == 0) {
    if (!trim(text).empty()) return std::nullopt;
    return PlistValue::boolean(tag[0] == 't');
  }
  if (std::strcmp(tag, "date") == 0) {
    const auto trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    return PlistValue::date(std::string(trimmed));
  }
  if (std::strcmp(tag, "data") == 0) {
    auto bytes = decode_base64(text);
    if (!bytes) return std::nullopt;
    return PlistValue::bytes(std::move(*bytes));
  }
  return std::nullopt;
}

namespace {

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
  append_indent(out, depth);
  switch (value.kind) {
    case PlistValue::Kind::String: return append_simple(out, "string", value.text, true);
    case PlistValue::Kind::Date: return append_simple(out, "date", value.text, true);
    case PlistValue::Kind::Integer:
      if (!value.text.empty()) return append_simple(out, "integer", value.text, false);
      return append_simple(out, "integer", std::to_string(value.int_value), false);
    case PlistValue::Kind::Real: {
      if (!value.text.empty()) return append_simple(out, "real", value.text, false);
      std::string number;
      if (!append_number(number, value.real_value)) return false;
      return append_simple(out, "real", number, false);
    }
    case PlistValue::Kind::Boolean: out += value.bool_value ? "<true/>\n" : "<false/>\n"; return true;
    case PlistValue::Kind::Data: {
      std::string encoded;
      append_base64(encoded, value.data);
      return append_simple(out, "data", encoded, false);
    }
    case PlistValue::Kind::Array:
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

std::optional<PlistValue> parse_plist(std::string_view bytes) {
  std::string buffer(bytes);
  pugi::xml_document document;
  if (!detail::parse_xml(document, buffer)) return std::nullopt;
  const auto root = document.document_element();
  if (std::strcmp(root.name(), "plist") != 0) return std::nullopt;
  pugi::xml_node value_element;
  for (const auto& child : root.children()) {
    if (detail::is_blank_data(child)) continue;
    if (child.type() != pugi::node_element || value_element) return std::nullopt;
    value_element = child;
  }
  if (!value_element) return std::nullopt;
  return detail::read_plist_element(value_element);
}

std::optional<std::string> write_plist(const PlistValue& value) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  if (!detail::append_plist_element(out, value, 0)) return std::nullopt;
  out += "</plist>\n";
  return out;
}

}  // namespace zarvel::ufo
