/*
 * Works out, by a recursive-descent parse of a pattern, which bytes a match can begin with, and
 * whether the pattern is guarded by a leading \b or is a plain keyword list. Parser reports each
 * construct as a Piece: the bytes it can start with and whether it can match empty. A sequence
 * carries bytes forward past items that can be empty, and alternatives join their bytes. Any
 * construct outside the parser throws Unsupported, which start_filter turns into no filter, as it
 * also does for patterns that can match empty.
 */
#include "zarvel/highlight/start_filter.hpp"

#include <bitset>
#include <cstddef>

namespace zarvel::highlight {

namespace {

using Bytes = std::bitset<256>;

bool is_ascii_word(unsigned char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Piece {
  Bytes first;            // bytes a match of the piece can start with
  bool can_be_empty = false;
};

// Thrown inside the parser for any form it does not cover.
struct Unsupported {};

class Parser {
 public:
  explicit Parser(std::string_view pattern) : text_(pattern) {}

  Piece pattern() {
    Piece piece = alternatives();
    if (!at_end()) throw Unsupported{};  // a stray ')'
    return piece;
  }
  bool top_level_alternatives() const { return top_level_alternatives_; }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }
  unsigned char next() {
    if (at_end()) throw Unsupported{};
    return static_cast<unsigned char>(text_[pos_++]);
  }
  bool accept(char c) {
    if (!at_end() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  Piece alternatives() {
    Piece piece = sequence();
    while (accept('|')) {
      // Only a '|' outside every group is recorded: in "\bif|else" the \b guards just the first
      // branch, so no word boundary may be demanded.
      if (depth_ == 0) top_level_alternatives_ = true;
      const Piece other = sequence();
      piece.first |= other.first;
      piece.can_be_empty = piece.can_be_empty || other.can_be_empty;
    }
    return piece;
  }

  Piece sequence() {
    // Starts empty and able to be empty, and each item adds its bytes only while everything before
    // it could match nothing: "a?b" can start with a or b, "ab" only with a.
    Piece piece{{}, true};
    while (!at_end() && peek() != '|' && peek() != ')') {
      const Piece item = quantified();
      if (piece.can_be_empty) {
        piece.first |= item.first;
        piece.can_be_empty = item.can_be_empty;
      }
    }
    return piece;
  }

  Piece quantified() {
    Piece item = atom();
    // Reads every quantifier after the atom: '?', '*' and a zero-minimum interval make the item
    // optional, while '+' leaves it as it was.
    for (;;) {
      if (accept('?') || accept('*')) {
        item.can_be_empty = true;
      } else if (accept('+')) {
      } else if (!at_end() && peek() == '{') {
        if (interval_allows_zero()) item.can_be_empty = true;
      } else {
        return item;
      }
      // Lazy or possessive; a '?' is taken as making the item optional, which is never wrong here.
      if (accept('?')) {
        item.can_be_empty = true;
      } else {
        accept('+');
      }
    }
  }

  // Reads {n}, {n,}, {,m} or {n,m}; answers whether it allows zero repetitions.
  bool interval_allows_zero() {
    next();  // '{'
    auto digits = [&] {
      const std::size_t start = pos_;
      std::size_t value = 0;
      while (!at_end() && peek() >= '0' && peek() <= '9') value = value * 10 + (next() - '0');
      return std::pair{pos_ > start, value};
    };
    const auto [has_low, low] = digits();
    bool has_high = false;
    if (accept(',')) has_high = digits().first;
    if (!accept('}') || (!has_low && !has_high)) throw Unsupported{};
    // "{2}" and "{2,5}" need repeats, so they leave the item as it was; "{0,3}" and "{,3}" allow
    // zero; "{}" and "{,}" throw above.
    return !has_low || low == 0;
  }

  Piece literal(unsigned char byte) {
    Piece piece;
    piece.first.set(byte);
    return piece;
  }

  Piece empty() { return Piece{{}, true}; }

  Piece atom() {
    const unsigned char c = next();
    switch (c) {
      case '(': return group();
      case '[': return char_class();
      case '.': {
        Piece piece;
        piece.first.set();
        return piece;
      }
      case '^':
      // Anchors consume no text, so the item after them decides the first byte.
      case '$': return empty();
      case '\\': return escape();
      case '*':
      case '+':
      case '?':
      case '{':
      case ']':
      case '}': throw Unsupported{};
      default: break;
    }
    // A lead byte above 0x7F stands for its character; the continuation bytes are skipped, since
    // only the first byte can start the match.
    if (c >= 0x80) {
      while (!at_end() && (peek() & 0xC0U) == 0x80U) ++pos_;  // rest of the character
    }
    return literal(c);
  }

  Piece group() {
    // Non-capturing, atomic, named and plain groups pass their contents' bytes on; lookarounds
    // count as empty, consuming nothing, so the item after them decides.
    bool zero_width = false;
    if (accept('?')) {
      if (accept(':') || accept('>')) {
      } else if (accept('=') || accept('!')) {
        zero_width = true;
      } else if (accept('<')) {
        if (accept('=') || accept('!')) {
          zero_width = true;
        } else {
          skip_name('>');
        }
      } else if (accept('\'')) {
        skip_name('\'');
      } else if (accept('#')) {
        // A comment group runs through its ')' and matches nothing; next throws if the pattern
        // ends first.
        while (next() != ')') {
        }
        return empty();
      } else {
        throw Unsupported{};  // options, conditions, absent operators
      }
    }
    ++depth_;
    Piece inner = alternatives();
    --depth_;
    if (!accept(')')) throw Unsupported{};
    return zero_width ? empty() : inner;
  }

  // Accepts a group name of ASCII word characters up to `close`; any other byte, or the end of the
  // pattern, throws.
  void skip_name(char close) {
    for (;;) {
      const unsigned char c = next();
      if (c == static_cast<unsigned char>(close)) return;
      if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        throw Unsupported{};
      }
    }
  }

  // The byte an escape stands for, when it stands for exactly one ASCII character.
  static std::optional<unsigned char> escaped_byte(unsigned char e) {
    switch (e) {
      case 'n': return '\n';
      case 't': return '\t';
      case 'r': return '\r';
      case 'f': return '\f';
      case 'v': return '\v';
      case 'a': return '\a';
      case 'e': return 0x1B;
      default: break;
    }
    // Letters and digits not listed above start classes, references or codes such as \w, \1 or
    // \x41, so they stand for no single byte.
    const bool alphanumeric = (e >= '0' && e <= '9') || (e >= 'A' && e <= 'Z') || (e >= 'a' && e <= 'z');
    if (alphanumeric || e >= 0x80) return std::nullopt;
    return e;  // an escaped punctuation mark or space stands for itself
  }

  Piece escape() {
    const unsigned char e = next();
    if (e == 'b' || e == 'B' || e == 'A' || e == 'z' || e == 'Z') return empty();
    const auto byte = escaped_byte(e);
    if (!byte) throw Unsupported{};  // \w, \d, \p{..}, \x.., back-references, \G, ...
    return literal(*byte);
  }

  Piece char_class() {
    const bool negated = accept('^');
    // "[]" and "[^]" are refused rather than read with ']' as a member.
    if (!at_end() && peek() == ']') throw Unsupported{};
    Bytes members;
    for (;;) {
      unsigned char c = next();
      if (c == ']') break;
      if (c == '[' || c >= 0x80) throw Unsupported{};  // nested classes, POSIX brackets, non-ASCII
      if (c == '&' && accept('&')) throw Unsupported{};
      if (c == '\\') {
        const auto byte = escaped_byte(next());
        if (!byte) throw Unsupported{};
        c = *byte;
      }
      unsigned char high = c;
      // A '-' just before ']' is a literal member, read on the next pass: "[a-]" holds 'a' and
      // '-', while "[a-c]" sets a, b and c.
      if (!at_end() && peek() == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] != ']') {
        ++pos_;
        high = next();
        if (high == '[' || high >= 0x80) throw Unsupported{};
        if (high == '\\') {
          const auto byte = escaped_byte(next());
          if (!byte) throw Unsupported{};
          high = *byte;
        }
        if (high < c) throw Unsupported{};
      }
      for (unsigned b = c; b <= high; ++b) members.set(b);
    }
    Piece piece;
    // Negating also marks every byte above 0x7F, so characters outside ASCII may start the match.
    piece.first = negated ? ~members : members;
    return piece;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool top_level_alternatives_ = false;
};

// The words of \b(w1|w2|...)\b or \b(?:w1|w2|...)\b, each of ASCII letters, digits and '_'.
std::vector<std::string> keyword_list(std::string_view pattern) {
  // Gives the words of a keyword list, or none for any other pattern: "\b(if|else)\b" gives {"if",
  // "else"}, while "\b(if||else)\b" or any other character inside the group gives none.
  std::string_view rest = pattern;
  auto take = [&](std::string_view part) {
    if (!rest.starts_with(part)) return false;
    rest.remove_prefix(part.size());
    return true;
  };
  if (!take("\\b(")) return {};
  take("?:");
  std::vector<std::string> words;
  std::string word;
  while (!rest.empty() && (is_ascii_word(static_cast<unsigned char>(rest.front())) || rest.front() == '|')) {
    if (rest.front() == '|') {
      if (word.empty()) return {};
      words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(rest.front());
    }
    rest.remove_prefix(1);
  }
  if (word.empty() || rest != ")\\b") return {};
  words.push_back(std::move(word));
  return words;
}

}  // namespace

std::optional<StartFilter> start_filter(std::string_view pattern) {
  if (pattern.find("\\G") != std::string_view::npos) return std::nullopt;
  Parser parser(pattern);
  Piece piece;
  try {
    piece = parser.pattern();
  } catch (const Unsupported&) {
    return std::nullopt;
  }
  // A pattern that can match empty can match anywhere, so no byte can rule a position out.
  if (piece.can_be_empty) return std::nullopt;
  StartFilter filter;
  for (std::size_t b = 0; b < 256; ++b) filter.first[b] = piece.first.test(b);
  // The \b guard counts only when it leads the whole pattern: no '|' outside groups and no
  // quantifier right after it, as "\b?" makes it optional.
  filter.word_boundary = pattern.starts_with("\\b") && !parser.top_level_alternatives() &&
                         (pattern.size() == 2 || std::string_view("?*+{").find(pattern[2]) == std::string_view::npos);
  filter.words = keyword_list(pattern);
  return filter;
}

bool may_start_at(const StartFilter& filter, std::string_view line, std::size_t pos) {
  const auto here = static_cast<unsigned char>(line[pos]);
  if (!filter.first[here]) return false;
  // Without a guard the byte test decides. At the line start a \b holds only before a word
  // character; a lead byte above 0x7F is let through, as the letter test needs the whole
  // character.
  if (!filter.word_boundary || pos == 0) return !filter.word_boundary || here >= 0x80 || is_ascii_word(here);
  const auto before = static_cast<unsigned char>(line[pos - 1]);
  // Outside ASCII the byte alone does not tell whether the character is a letter.
  if (here >= 0x80 || before >= 0x80) return true;
  // Elsewhere a boundary lies between a word and a non-word character in either order: "x+" passes
  // at '+' after 'x'.
  return is_ascii_word(here) != is_ascii_word(before);
}

}  // namespace zarvel::highlight

namespace zarvel::highlight {

std::optional<std::size_t> match_words(const StartFilter& filter, std::string_view line, std::size_t pos) {
  const auto here = static_cast<unsigned char>(line[pos]);
  // Next to a non-ASCII character the boundary is left undecided, as in may_start_at.
  if (here >= 0x80 || (pos > 0 && static_cast<unsigned char>(line[pos - 1]) >= 0x80)) return kUndecided;
  // Tried in order, as Oniguruma does: the first word followed by a word boundary wins.
  for (const std::string& word : filter.words) {
    if (line.compare(pos, word.size(), word) != 0) continue;
    const std::size_t end = pos + word.size();
    if (end == line.size()) return end;
    const auto next = static_cast<unsigned char>(line[end]);
    if (next >= 0x80) return kUndecided;
    // A word followed by another word character is passed over: with "in|int" and line "int x",
    // "in" is skipped because 't' follows, and "int" ends at 3.
    if (!is_ascii_word(next)) return end;
  }
  return std::nullopt;
}

}  // namespace zarvel::highlight
