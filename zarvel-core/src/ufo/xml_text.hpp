#pragma once
// Checks and escaping for the text that goes into the XML files we write.
#include <string>
#include <string_view>

namespace zarvel::ufo::detail {

// Valid UTF-8 made only of characters that XML 1.0 can carry.
bool is_xml_text(std::string_view text);

// Appends escaped element content; carriage returns become character references so they
// survive the parser's line-end normalisation.
void append_escaped_text(std::string& out, std::string_view text);

// Appends escaped attribute content; tabs and line ends become character references so
// they survive attribute-value normalisation.
void append_escaped_attribute(std::string& out, std::string_view text);

inline void append_indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

}  // namespace zarvel::ufo::detail
