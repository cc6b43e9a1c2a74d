/*
 * Checks and escapes text for the XML files written here. is_xml_text walks the string one UTF-8
 * character at a time. The two append functions copy it byte by byte. They replace only the ASCII
 * bytes that markup or normalisation would change, so multi-byte characters pass through
 * untouched.
 */
#include "xml_text.hpp"

#include "zarvel/core/utf8.hpp"

namespace zarvel::ufo::detail {
namespace {

bool is_xml_char(char32_t cp) {
  // Below 0x20, XML 1.0 allows only tab, line feed and carriage return.
  if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
  return cp != 0xFFFE && cp != 0xFFFF;
}

}  // namespace

bool is_xml_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto character = utf8::decode(text, i);
    // A length of zero is how decode reports a malformed sequence, so one bad byte refuses the
    // whole text.
    if (character.length == 0 || !is_xml_char(character.code_point)) return false;
    i += character.length;
  }
  return true;
}

void append_escaped_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

}  // namespace zarvel::ufo::detail
