#pragma once
// Which bytes a match of a pattern can start with, worked out from the pattern text. Oniguruma
// pays a fixed cost on every call and tries every position of a pattern that begins with \b, so
// skipping the positions where a match cannot start saves most of the highlighting time.
//
// Covers literals, escapes of single characters, ASCII classes, groups, alternatives,
// quantifiers, anchors and lookarounds. Anything else (option groups, \w and other classes by
// property, back-references, patterns that can match nothing) gives no filter, and the pattern
// is searched at every position.
#include <array>
#include <optional>
#include <string_view>

namespace zarvel::highlight {

struct StartFilter {
  std::array<bool, 256> first{};  // a match starts only at a byte marked here
  bool word_boundary = false;     // the pattern begins with \b
};

std::optional<StartFilter> start_filter(std::string_view pattern);

// Whether a match may start at `pos` of `line` as far as the filter can tell.
bool may_start_at(const StartFilter& filter, std::string_view line, std::size_t pos);

}  // namespace zarvel::highlight
