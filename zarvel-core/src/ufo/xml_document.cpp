#include "xml_document.hpp"

#include <cstring>

#include "zarvel/core/utf8.hpp"

namespace zarvel::ufo::detail {

bool parse_xml(pugi::xml_document& document, std::string& bytes) {
  const auto starts = [&](const char* prefix, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
  };
  const bool wide = starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("\x00\x00\xFE\xFF", 4);
  if (!wide && !utf8::is_valid(bytes)) return false;
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  const auto encoding = wide ? pugi::encoding_auto : pugi::encoding_utf8;
  const auto result = document.load_buffer_inplace(bytes.data(), bytes.size(), options, encoding);
  return static_cast<bool>(result) && document.document_element();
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
