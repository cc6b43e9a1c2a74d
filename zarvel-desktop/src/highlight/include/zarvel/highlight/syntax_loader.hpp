#pragma once
// Loads a Sublime-syntax definition from its YAML text.
//
// Supported: the header keys `name`, `scope`, `file_extensions` (plus `hidden`,
// `hidden_file_extensions`, `first_line_match` and `version`, which are read but unused);
// named and anonymous contexts; `meta_scope`; rules with `match`, `scope` (space-separated
// scopes allowed), `push` (a context name, a list of names or anonymous contexts, or an anonymous
// context) and `pop: true`. Anything else is refused with an error naming it, rather than
// highlighting differently from what the definition asks. Lines are handed to the rules with
// their line feed.
#include <string>
#include <string_view>

#include "zarvel/core/result.hpp"
#include "zarvel/highlight/syntax.hpp"

namespace zarvel::highlight {

struct LoadOptions {
  bool start_filters = true;  // see start_filter.hpp; off only to check that it changes nothing
};

Result<Syntax, std::string> load_syntax(std::string_view yaml_text, LoadOptions options = {});

}  // namespace zarvel::highlight
