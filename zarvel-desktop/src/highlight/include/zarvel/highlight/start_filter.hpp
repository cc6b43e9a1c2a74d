#pragma once
// Which bytes a match of a pattern can start with, worked out from the pattern text. Oniguruma
// pays a fixed cost on every call and tries every position of a pattern that begins with \b, so
// skipping the positions where a match cannot start saves most of the highlighting time.
//
// Covers literals, escapes of single characters, ASCII classes, groups, alternatives,
// quantifiers, anchors and lookarounds. Keyword lists, the commonest rule, are matched outright. Anything else (option groups, \w and other classes by
// property, back-references, patterns that can match nothing) gives no filter, and the pattern
// is searched at every position.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::highlight {

struct StartFilter {
  std::array<bool, 256> first{};  // a match starts only at a byte marked here
  bool word_boundary = false;     // the pattern begins with \b
  // For a keyword list \b(w1|w2|...)\b of ASCII words: the words, in order.
  std::vector<std::string> words;
};

std::optional<StartFilter> start_filter(std::string_view pattern);

// Whether a match may start at `pos` of `line` as far as the filter can tell.
bool may_start_at(const StartFilter& filter, std::string_view line, std::size_t pos);

// For a keyword list: the end of the match at `pos`, std::nullopt for none, or `kUndecided`
// where a character outside ASCII next to the word leaves the word boundary to Oniguruma.
inline constexpr std::size_t kUndecided = static_cast<std::size_t>(-1);
std::optional<std::size_t> match_words(const StartFilter& filter, std::string_view line, std::size_t pos);

}  // namespace zarvel::highlight
