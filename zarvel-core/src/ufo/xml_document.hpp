#pragma once
// Parsing a whole XML file with pugixml under the rules our readers share.
#include <pugixml.hpp>
#include <string>

namespace zarvel::ufo::detail {

// Parses `bytes` in place (the document keeps pointing into them). UTF-8 input must be valid;
// input with a UTF-16 or UTF-32 byte-order mark is converted.
bool parse_xml(pugi::xml_document& document, std::string& bytes);

// The concatenated character data of an element; false when it has element children.
bool element_text(const pugi::xml_node& element, std::string& out);

// True for character data that is only whitespace (layout between elements).
bool is_blank_data(const pugi::xml_node& node);

// Element children, for reserving room before reading them.
std::size_t count_child_elements(const pugi::xml_node& node);

}  // namespace zarvel::ufo::detail
