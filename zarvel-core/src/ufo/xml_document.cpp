#include "xml_document.hpp"

#include <cstring>
#include <optional>
#include <string_view>

#include "zarvel/core/utf8.hpp"

namespace zarvel::ufo::detail {

namespace {

bool is_xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character of a reference's body ("#38", "#x26"), if it is one XML allows.
std::optional<std::uint32_t> character_reference(std::string_view body) {
  if (body.size() < 2 || body.front() != '#') return std::nullopt;
  const bool hex = body[1] == 'x';
  const auto digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16U : 10U) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (!is_xml_char(value)) return std::nullopt;
  return value;
}

// The text with each reference replaced by what it stands for; nothing for a reference to any
// entity but the predefined ones, or to a character XML does not allow, which goes to `refused`.
std::optional<std::string> expand_references(std::string_view text, std::string& refused) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto amp = text.find('&', at);
    out.append(text.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    // Names are short; "&" alone stands for one without its ";" (the text ahead may be long).
    constexpr std::size_t kLongestShown = 64;
    const auto semicolon = text.find(';', amp);
    if (semicolon == std::string_view::npos || semicolon - amp > kLongestShown) {
      refused = "&";
      return std::nullopt;
    }
    const auto body = text.substr(amp + 1, semicolon - amp - 1);
    if (body == "amp") out += '&';
    else if (body == "lt") out += '<';
    else if (body == "gt") out += '>';
    else if (body == "quot") out += '"';
    else if (body == "apos") out += '\'';
    else if (const auto character = character_reference(body)) append_utf8(out, *character);
    else {
      refused = text.substr(amp, semicolon + 1 - amp);
      return std::nullopt;
    }
    at = semicolon + 1;
  }
  return out;
}

// `holder`: a text node or an attribute.
template <class Holder>
bool expand_in_place(Holder holder, std::string& refused) {
  const char* value = holder.value();
  if (std::strchr(value, '&') == nullptr) return true;
  const auto expanded = expand_references(value, refused);
  return expanded && holder.set_value(expanded->c_str());
}

// Replaces the references of every element's character data and attributes.
bool expand_document_references(const pugi::xml_document& document, std::string& refused) {
  for (auto node = document.first_child(); node;) {
    if (node.type() == pugi::node_pcdata && !expand_in_place(node, refused)) return false;
    if (node.type() == pugi::node_element) {
      for (auto attribute : node.attributes()) {
        if (!expand_in_place(attribute, refused)) return false;
      }
    }
    // Depth first, without recursion.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return true;
}

// Whether UTF-8 `bytes` hold a comment, a CDATA section or a processing instruction after the
// XML declaration: "<!" or "<?" anywhere but in "<!DOCTYPE" and a leading "<?xml ".
bool holds_markup_inside_text(std::string_view bytes) {
  for (auto at = bytes.find('<'); at != std::string_view::npos && at + 1 < bytes.size(); at = bytes.find('<', at + 1)) {
    const char next = bytes[at + 1];
    if (next == '!' && bytes.substr(at, 9) != "<!DOCTYPE") return true;
    if (next == '?' && !(at <= 3 && bytes.substr(at, 6) == "<?xml ")) return true;
  }
  return false;
}

}  // namespace

bool parse_xml(pugi::xml_document& document, std::string& bytes, Blanks blanks, std::string* why) {
  const auto starts = [&](const char* prefix, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
  };
  const bool wide = starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("\x00\x00\xFE\xFF", 4);
  if (!wide && !utf8::is_valid(bytes)) return false;
  // Most files hold no reference at all; pugixml's own replacement takes any "&name;" it does
  // not know as text, so files that hold one are checked reference by reference.
  const bool references = bytes.find('&') != std::string::npos;
  // Keeping every blank costs a node each, most of them layout between elements.
  const bool all_blanks = blanks == Blanks::Everywhere || wide || holds_markup_inside_text(bytes);
  unsigned options = pugi::parse_default | (all_blanks ? pugi::parse_ws_pcdata : pugi::parse_ws_pcdata_single);
  if (references) options &= ~pugi::parse_escapes;
  const auto encoding = wide ? pugi::encoding_auto : pugi::encoding_utf8;
  const auto result = document.load_buffer_inplace(bytes.data(), bytes.size(), options, encoding);
  if (!result || !document.document_element()) return false;
  std::string refused;
  if (!references || expand_document_references(document, refused)) return true;
  if (why != nullptr) {
    *why = "it holds the reference '" + refused + "': only XML's own entities and characters are read";
  }
  return false;
}

bool element_text(const pugi::xml_node& element, std::string& out) {
  out.clear();
  for (const auto& child : element.children()) {
    const auto type = child.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) {
      out += child.value();
    } else if (type == pugi::node_element) {
      return false;
    }
  }
  return true;
}

bool is_blank_data(const pugi::xml_node& node) {
  if (node.type() != pugi::node_pcdata) return false;
  for (const char* p = node.value(); *p != '\0'; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  }
  return true;
}

std::size_t count_child_elements(const pugi::xml_node& node) {
  std::size_t count = 0;
  for (auto child = node.first_child(); child; child = child.next_sibling()) count += child.type() == pugi::node_element;
  return count;
}

}  // namespace zarvel::ufo::detail
