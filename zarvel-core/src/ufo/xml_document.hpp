#pragma once
// Parsing a whole XML file with pugixml under the rules our readers share.
#include <pugixml.hpp>
#include <string>

namespace zarvel::ufo::detail {

// Character data that is only blanks is kept where it may be part of an element's text: as the
// one child of its element, and anywhere in a document holding markup that can stand inside
// text (a comment, a processing instruction, a CDATA section), whose text on either side a
// reader joins. Elsewhere it is layout between elements. `Everywhere` keeps every such piece.
enum class Blanks { WhereTextMayHoldThem, Everywhere };

// Parses `bytes` in place (the document keeps pointing into them). UTF-8 input must be valid;
// input with a UTF-16 or UTF-32 byte-order mark is converted. References are those of XML: the
// five predefined entities and characters XML allows; a document's own entities are not
// expanded, so one that uses them is refused rather than read with their names as text.
// `why`, when given, gets the reason for refusing a document that is well-formed XML but uses
// references this reader does not expand.
bool parse_xml(pugi::xml_document& document, std::string& bytes, Blanks blanks = Blanks::WhereTextMayHoldThem,
               std::string* why = nullptr);

// The concatenated character data of an element; false when it has element children.
bool element_text(const pugi::xml_node& element, std::string& out);

// True for character data that is only whitespace (layout between elements).
bool is_blank_data(const pugi::xml_node& node);

// Element children, for reserving room before reading them.
std::size_t count_child_elements(const pugi::xml_node& node);

}  // namespace zarvel::ufo::detail
