#include "zarvel/highlight/fea_syntax.hpp"

namespace zarvel::highlight {

std::string_view fea_syntax_definition() {
  // `\b` before the number rule keeps a minus sign that follows a space out of the number;
  // inside a value record the sign always belongs to it.
  static constexpr std::string_view kDefinition = R"yaml(%YAML 1.2
---
name: OpenType Feature File
file_extensions:
  - fea
scope: source.fea
contexts:
  main:
    - match: '#'
      scope: comment.line.number-sign.fea
      push:
        - meta_scope: comment.line.number-sign.fea
        - match: \n
          pop: true
    - match: \b(languagesystem|feature|lookup|table)\b
      scope: keyword.control
    - match: \b(sub|substitute|pos|position|ignore|enum|enumerate|rsub|reversesub)\b
      scope: keyword.operator
    - match: \b(by|from|to|parameters)\b
      scope: keyword.other
    - match: \b(script|language)\b
      scope: storage.type
    - match: \b(-?[0-9]+)\b
      scope: constant.numeric
    - match: <
      push: value_record
    - match: '@[A-Za-z_][A-Za-z0-9._-]*'
      scope: variable.other.class
    - match: '"'
      scope: string.quoted.double
      push:
        - meta_scope: string.quoted.double
        - match: '"'
          pop: true
        - match: \\.
          scope: constant.character.escape
    - match: \b[A-Za-z_][A-Za-z0-9._-]*\b
      scope: variable.parameter
  value_record:
    - meta_scope: meta.valuerecord.fea
    - match: '>'
      pop: true
    - match: -?[0-9]+
      scope: constant.numeric
)yaml";
  return kDefinition;
}

}  // namespace zarvel::highlight
