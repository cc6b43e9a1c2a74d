/*
 * Compiles every rule of a syntax into one flat list of Oniguruma regexes and answers, per
 * context, which rule matches leftmost from a position in the current line. compile lays the rules
 * out context by context, and first_rule_ marks each context's slice. remembered_ keeps one cached
 * answer per rule, stamped with the line serial; search reuses it and calls find only for stale
 * entries. Every rule shares one region and match parameter, so a copy serves one caller at a
 * time; PatternPool lends copies out under a mutex and compiles another when none is free.
 */
#include "zarvel/highlight/pattern_set.hpp"

#include <oniguruma.h>

#include <array>

namespace zarvel::highlight {

namespace {

// A pattern that backtracks this often on one match attempt is runaway, not slow: the line
// fails with an error instead of stalling the editor.
constexpr unsigned long kRetryLimitInMatch = 1'000'000;

// Serialises onig_new across all compiled copies; compile holds it for its whole loop.
std::mutex& onig_mutex() {
  static std::mutex mutex;
  return mutex;
}

void initialise_oniguruma() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::array<OnigEncoding, 1> encodings{ONIG_ENCODING_UTF8};
    onig_initialize(encodings.data(), 1);
  });
}

// With `info` the message can quote the faulty part of the pattern, as onig_new fills it; search
// errors have no info, so nullptr picks the plain form.
std::string onig_message(int code, OnigErrorInfo* info) {
  std::array<OnigUChar, ONIG_MAX_ERROR_MESSAGE_LEN> buffer{};
  const int length = info != nullptr ? onig_error_code_to_str(buffer.data(), code, info)
                                     : onig_error_code_to_str(buffer.data(), code);
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

const OnigUChar* bytes(std::string_view text) { return reinterpret_cast<const OnigUChar*>(text.data()); }

}  // namespace

Result<std::unique_ptr<CompiledContexts>, std::string> CompiledContexts::compile(const Syntax& syntax,
                                                                               bool start_filters) {
  initialise_oniguruma();
  // Plain new, because the constructor is private and std::make_unique cannot reach it.
  std::unique_ptr<CompiledContexts> compiled(new CompiledContexts());
  compiled->start_filters_ = start_filters;
  compiled->region_ = onig_region_new();
  compiled->param_ = onig_new_match_param();
  // Returning here still runs the destructor, which frees whichever of the two was allocated.
  if (compiled->region_ == nullptr || compiled->param_ == nullptr) return Err{std::string("out of memory")};
  auto* param = static_cast<OnigMatchParam*>(compiled->param_);
  onig_initialize_match_param(param);
  onig_set_retry_limit_in_match_of_match_param(param, kRetryLimitInMatch);

  // Compiling touches Oniguruma's shared tables; searching does not.
  const std::lock_guard lock(onig_mutex());
  for (const Context& context : syntax.contexts) {
    compiled->first_rule_.push_back(compiled->rules_.size());
    for (std::size_t i = 0; i < context.rules.size(); ++i) {
      const std::string& pattern = context.rules[i].pattern;
      OnigRegex regex = nullptr;
      OnigErrorInfo info{};
      const int code = onig_new(&regex, bytes(pattern), bytes(pattern) + pattern.size(), ONIG_OPTION_NONE,
                                ONIG_ENCODING_UTF8, ONIG_SYNTAX_DEFAULT, &info);
      if (code != ONIG_NORMAL) {
        return Err{"context '" + context.name + "', rule " + std::to_string(i + 1) + ": invalid pattern '" +
                   pattern + "': " + onig_message(code, &info)};
      }
      compiled->rules_.push_back(CompiledRule{regex, pattern.find("\\G") == std::string::npos,
                                              start_filters ? start_filter(pattern) : std::nullopt});
    }
  }
  // The closing entry lets first_rule_[context + 1] bound the last context too: contexts of 2 and
  // 3 rules give {0, 2, 5}.
  compiled->first_rule_.push_back(compiled->rules_.size());
  // New entries carry serial 0 while line_serial_ starts at 1, so no entry counts as known before
  // its first search.
  compiled->remembered_.resize(compiled->rules_.size());
  return compiled;
}

CompiledContexts::~CompiledContexts() {
  for (const CompiledRule& rule : rules_) onig_free(static_cast<OnigRegex>(rule.regex));
  if (region_ != nullptr) onig_region_free(static_cast<OnigRegion*>(region_), 1);
  if (param_ != nullptr) onig_free_match_param(static_cast<OnigMatchParam*>(param_));
}

Result<std::optional<RuleMatch>, std::string> CompiledContexts::search(ContextId context, std::string_view line,
                                                                       std::size_t start) {
  std::optional<RuleMatch> best;
  for (std::size_t i = first_rule_[context]; i < first_rule_[context + 1]; ++i) {
    Remembered& known = remembered_[i];
    // A remembered match at or after `start` is still the leftmost, because the earlier search
    // found nothing before it. A remembered miss is reused for any start in the line, which holds
    // while each search of a line starts no earlier than the ones before.
    const bool still_valid = known.line_serial == line_serial_ && rules_[i].remember &&
                             (!known.found || known.begin >= start);
    if (!still_valid) {
      auto found = find(rules_[i], line, start);
      if (!found) return Err{std::move(found).error()};
      known.line_serial = line_serial_;
      known.found = found->has_value();
      if (known.found) {
        known.begin = found->value().first;
        known.end = found->value().second;
      }
    }
    // Strict less-than keeps the earlier rule on a tie: rule 0 at 4 and rule 1 at 4 give rule 0,
    // while rule 0 at 10 and rule 1 at 4 give rule 1.
    if (known.found && (!best || known.begin < best->begin)) {
      best = RuleMatch{i - first_rule_[context], known.begin, known.end};
      if (known.begin == start) break;  // later rules could at best tie, and ties go to earlier rules
    }
  }
  return best;
}

Result<std::optional<std::pair<std::size_t, std::size_t>>, std::string> CompiledContexts::find(
    const CompiledRule& rule, std::string_view line, std::size_t start) {
  const OnigUChar* begin = bytes(line);
  const OnigUChar* end = begin + line.size();
  auto* regex = static_cast<OnigRegex>(rule.regex);
  auto* region = static_cast<OnigRegion*>(region_);
  auto* param = static_cast<OnigMatchParam*>(param_);
  using Found = std::optional<std::pair<std::size_t, std::size_t>>;
  // Oniguruma scans forward from `start` itself; the whole line is the subject, so lookbehinds and
  // \b still see the text before `start`.
  if (!rule.filter) {
    const int found = onig_search_with_param(regex, begin, end, begin + start, end, region, ONIG_OPTION_NONE, param);
    if (found == ONIG_MISMATCH) return Found{};
    if (found < 0) return Err{onig_message(found, nullptr)};
    return Found{{static_cast<std::size_t>(region->beg[0]), static_cast<std::size_t>(region->end[0])}};
  }
  const StartFilter& filter = *rule.filter;
  // Each byte position is first checked against the filter, and Oniguruma is asked for an anchored
  // match only where the filter cannot rule the position out; the first position that matches
  // gives the leftmost match.
  for (std::size_t pos = start; pos < line.size(); ++pos) {
    if (!filter.first[static_cast<unsigned char>(line[pos])] || !may_start_at(filter, line, pos)) continue;
    if (!filter.words.empty()) {
      const auto end_of_word = match_words(filter, line, pos);
      if (!end_of_word) continue;
      // A keyword list settled on ASCII needs no regex call; kUndecided falls through to
      // onig_match.
      if (*end_of_word != kUndecided) return Found{{pos, *end_of_word}};
    }
    const int length = onig_match_with_param(regex, begin, end, begin + pos, region, ONIG_OPTION_NONE, param);
    if (length >= 0) return Found{{pos, static_cast<std::size_t>(region->end[0])}};
    if (length != ONIG_MISMATCH) return Err{onig_message(length, nullptr)};
  }
  return Found{};
}

PatternPool::PatternPool(std::unique_ptr<CompiledContexts> first, bool start_filters)
    : start_filters_(start_filters) {
  free_.push_back(std::move(first));
}

// The lock guards only the free list; compiling a new copy runs outside it, so the pool grows to
// as many copies as are in use at the same time.
Result<std::unique_ptr<CompiledContexts>, std::string> PatternPool::acquire(const Syntax& syntax) {
  {
    const std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      std::unique_ptr<CompiledContexts> compiled = std::move(free_.back());
      free_.pop_back();
      return compiled;
    }
  }
  return CompiledContexts::compile(syntax, start_filters_);
}

// A returned copy keeps its serial and remembered matches, so the next user must call begin_line
// before searching.
void PatternPool::release(std::unique_ptr<CompiledContexts> compiled) {
  const std::lock_guard lock(mutex_);
  free_.push_back(std::move(compiled));
}

}  // namespace zarvel::highlight
