#pragma once
// The rules of a syntax compiled with Oniguruma. Each rule is searched on its own and its match is
// remembered for the rest of the line: a match found further on stays the answer until the search
// passes it, and a rule without a match stays without one. One search per rule and token would
// rescan the whole rest of the line for rules that match rarely, which is quadratic on long lines.
// The remembered matches make a compiled copy single-user: highlighting states borrow one from
// the syntax's pool and give it back when they end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarvel/core/result.hpp"
#include "zarvel/highlight/start_filter.hpp"
#include "zarvel/highlight/syntax.hpp"

namespace zarvel::highlight {

struct RuleMatch {
  std::size_t rule;   // index in the context's rules
  std::size_t begin;  // byte offsets in the line
  std::size_t end;
};

class CompiledContexts {
 public:
  // `start_filters` skips positions where a rule cannot match (see start_filter.hpp); off only to
  // check that it changes nothing.
  static Result<std::unique_ptr<CompiledContexts>, std::string> compile(const Syntax& syntax,
                                                                        bool start_filters = true);
  ~CompiledContexts();
  CompiledContexts(const CompiledContexts&) = delete;
  CompiledContexts& operator=(const CompiledContexts&) = delete;

  // Forgets the matches remembered for the previous line.
  void begin_line() { ++line_serial_; }

  // The leftmost match of the context's rules at or after `start` in the current line; the
  // earlier rule wins a tie. `line` must be valid UTF-8 and the same until the next begin_line().
  Result<std::optional<RuleMatch>, std::string> search(ContextId context, std::string_view line,
                                                       std::size_t start);

 private:
  struct Remembered {
    std::uint64_t line_serial = 0;  // valid for this line only
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  struct CompiledRule {
    void* regex = nullptr;  // OnigRegex
    bool remember = true;   // false for patterns whose match depends on where the search starts (\G)
    std::optional<StartFilter> filter;
  };

  CompiledContexts() = default;
  // The first match of one rule at or after `start`, as byte offsets.
  Result<std::optional<std::pair<std::size_t, std::size_t>>, std::string> find(const CompiledRule& rule,
                                                                                std::string_view line,
                                                                                std::size_t start);
  bool start_filters_ = true;
  std::vector<std::size_t> first_rule_;  // per context, index of its first rule in rules_
  std::vector<CompiledRule> rules_;
  std::vector<Remembered> remembered_;  // per rule
  std::uint64_t line_serial_ = 1;
  void* region_ = nullptr;  // OnigRegion*
  void* param_ = nullptr;   // OnigMatchParam*
};

class PatternPool {
 public:
  PatternPool(std::unique_ptr<CompiledContexts> first, bool start_filters);
  Result<std::unique_ptr<CompiledContexts>, std::string> acquire(const Syntax& syntax);
  void release(std::unique_ptr<CompiledContexts> compiled);

 private:
  bool start_filters_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<CompiledContexts>> free_;
};

}  // namespace zarvel::highlight
