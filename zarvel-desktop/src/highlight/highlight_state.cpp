#include "zarvel/highlight/highlight_state.hpp"

#include <algorithm>

#include "zarvel/core/utf8.hpp"
#include "zarvel/highlight/pattern_set.hpp"
#include "zarvel/highlight/utf8.hpp"

namespace zarvel::highlight {

namespace {

// Only a definition that keeps pushing without popping gets this deep; stop it before memory runs out.
constexpr std::size_t kMaxContextDepth = 10'000;
// Rules that consume nothing may fire at one position only this often before the search moves
// on one character, so that chains of empty pushes and pops cannot go round for ever.
constexpr int kMaxEmptyMatchesAtOnePosition = 64;

}  // namespace

HighlightState::HighlightState(const Syntax& syntax, const Theme& theme) : syntax_(syntax) {
  scope_colours_.reserve(syntax.scope_names.size());
  for (const std::string& scope : syntax.scope_names) scope_colours_.push_back(theme.colour_of(scope));
  colours_.push_back(0);  // text under no scope at all
  push_scopes({syntax.top_scope});
  contexts_.push_back(syntax.main);
  push_scopes(syntax.contexts[syntax.main].meta_scope);
}

HighlightState::~HighlightState() {
  if (patterns_ != nullptr) syntax_.patterns->release(std::move(patterns_));
}

void HighlightState::push_scopes(const std::vector<ScopeId>& scopes) {
  for (ScopeId scope : scopes) colours_.push_back(scope_colours_[scope].value_or(colours_.back()));
}

void HighlightState::pop_scopes(std::size_t count) {
  colours_.resize(colours_.size() - std::min(count, colours_.size() - 1));
}

Result<std::monostate, std::string> HighlightState::highlight_line(std::string_view line, std::size_t offset,
                                                                   std::vector<Token>& out) {
  if (!utf8::is_valid(line)) return Err{std::string("text is not valid UTF-8")};
  if (patterns_ == nullptr && syntax_.patterns != nullptr) {
    auto borrowed = syntax_.patterns->acquire(syntax_);
    if (!borrowed) return Err{std::move(borrowed).error()};
    patterns_ = std::move(borrowed).value();
  }

  if (patterns_ != nullptr) patterns_->begin_line();
  std::size_t piece = 0;
  auto cut = [&](std::size_t at) {
    if (at > piece) out.push_back(Token{offset + piece, offset + at, colours_.back()});
    piece = at;
  };

  std::size_t pos = 0;
  // Where the last push that consumed nothing left the search, to catch an empty pop straight
  // back to where it started.
  std::size_t empty_push_pos = std::string_view::npos;
  std::size_t empty_push_depth = 0;
  std::size_t empty_pos = std::string_view::npos;
  int empty_count = 0;

  while (patterns_ != nullptr) {
    const ContextId current = contexts_.back();
    const Context& context = syntax_.contexts[current];
    if (context.rules.empty()) break;
    auto found = patterns_->search(current, line, pos);
    if (!found) return Err{std::move(found).error()};
    if (!found.value()) break;
    const RuleMatch match = *found.value();
    if (!is_char_boundary(line, match.begin) || !is_char_boundary(line, match.end)) {
      return Err{context.name + "[" + std::to_string(match.rule) + "]: pattern matched part of a character"};
    }
    const Rule& rule = context.rules[match.rule];
    const bool pops = rule.pop && contexts_.size() > 1;  // the bottom context stays

    if (match.end == pos) {
      if (empty_pos != pos) {
        empty_pos = pos;
        empty_count = 0;
      }
      const bool would_loop = (!pops && rule.push.empty()) ||
                              (pops && empty_push_pos == pos && empty_push_depth == contexts_.size()) ||
                              ++empty_count > kMaxEmptyMatchesAtOnePosition;
      if (would_loop) {
        if (pos >= line.size()) break;
        pos += char_length_at(line, pos);
        continue;
      }
      if (!rule.push.empty()) {
        empty_push_pos = pos;
        empty_push_depth = contexts_.size() + rule.push.size();
      }
    }
    pos = match.end;

    // A pushed context's meta scope covers the text that pushes it; a popped one's covers the
    // text that pops it.
    bool opens = !rule.scopes.empty();
    for (ContextId pushed : rule.push) opens = opens || !syntax_.contexts[pushed].meta_scope.empty();
    if (opens) {
      cut(match.begin);
      for (ContextId pushed : rule.push) push_scopes(syntax_.contexts[pushed].meta_scope);
      push_scopes(rule.scopes);
    }
    if (!rule.scopes.empty() || (pops && !context.meta_scope.empty())) {
      cut(match.end);
      pop_scopes(rule.scopes.size());
      if (pops) pop_scopes(context.meta_scope.size());
    }
    if (pops) contexts_.pop_back();
    if (!rule.push.empty()) {
      if (contexts_.size() + rule.push.size() > kMaxContextDepth) {
        return Err{"more than " + std::to_string(kMaxContextDepth) + " contexts open; " + context.name + "[" +
                   std::to_string(match.rule) + "] pushes without end"};
      }
      contexts_.insert(contexts_.end(), rule.push.begin(), rule.push.end());
    }
  }
  cut(line.size());
  return std::monostate{};
}

}  // namespace zarvel::highlight
