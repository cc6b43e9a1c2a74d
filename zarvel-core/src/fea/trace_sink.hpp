#pragma once
// Where the builder's substitution trace lines go: straight to standard error, or kept until the
// whole parse is known to succeed and then written in runs of whole lines (one write per run, so
// no line is ever torn).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/core/huge_pages.hpp"
#include "zarvel/fea/rule.hpp"
#include "zarvel/fea/substitution_trace.hpp"

namespace zarvel::fea {

class TraceSink {
 public:
  // `deferred`: keep the lines until flush(), which writes them, or discard(), which drops them.
  // A deferred sink keeps views of the matched text, which must outlive it until then.
  explicit TraceSink(bool deferred) : deferred_(deferred) {}
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;
  ~TraceSink() { flush(); }

  // "Matched substitution rule: {form} for input: {input}"
  // Nothing at all while the host has turned the trace off.
  void substitution(Rule form, std::string_view input) {
    if (!substitution_trace_on.load(std::memory_order_relaxed)) return;
    if (deferred_) {
      kept_.push_back({form, input});
      return;
    }
    append(form, input);
    write();
  }

  void flush() {
    for (const Kept& line : kept_) {
      append(line.form, line.input);
      if (buffer_.size() >= kRun) write();
    }
    kept_.clear();
    write();
  }

  void discard() { kept_.clear(); }

  // Room for `lines` deferred lines at once, so that a long file's lines are never moved.
  void expect(std::size_t lines) {
    if (!substitution_trace_on.load(std::memory_order_relaxed)) return;
    kept_.reserve(lines);
    core::advise_huge_pages(kept_.data(), kept_.capacity() * sizeof(Kept));
  }

 private:
  struct Kept {
    Rule form;
    std::string_view input;
  };

  void append(Rule form, std::string_view input) {
    buffer_ += "Matched substitution rule: ";
    buffer_ += rule_name(form);
    buffer_ += " for input: ";
    buffer_ += input;
    buffer_ += '\n';
  }
  void write() {
    if (buffer_.empty()) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), stderr);
    buffer_.clear();
  }

  static constexpr std::size_t kRun = 16 * 1024;
  bool deferred_;
  std::vector<Kept> kept_;
  std::string buffer_;
};

}  // namespace zarvel::fea
