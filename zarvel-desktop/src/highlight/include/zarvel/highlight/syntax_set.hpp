#pragma once
// The syntaxes the highlighter can choose from, in the order they were added.
#include <string_view>
#include <vector>

#include "zarvel/highlight/syntax.hpp"

namespace zarvel::highlight {

class SyntaxSet {
 public:
  void add(Syntax syntax);
  // The last added syntax listing `extension`, compared without regard to ASCII case.
  const Syntax* find_by_extension(std::string_view extension) const;
  const Syntax* find_by_name(std::string_view name) const;
  const std::vector<Syntax>& syntaxes() const { return syntaxes_; }

 private:
  std::vector<Syntax> syntaxes_;
};

// "Plain Text": scope "text.plain", extension "txt", no rules.
Syntax plain_text_syntax();

}  // namespace zarvel::highlight
