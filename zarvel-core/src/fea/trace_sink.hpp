#pragma once
// Where the builder's substitution trace lines go: straight to the caller's writer, or kept until
// the whole parse is known to succeed and then handed over in runs of whole lines.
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
  // `writer` may be empty (no trace) and must outlive the sink.
  TraceSink(const TraceWriter& writer, bool deferred) : writer_(writer), deferred_(deferred) {}
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;
  ~TraceSink() { flush(); }

  // "Matched substitution rule: {form} for input: {input}"
  // Nothing at all without a writer.
  void substitution(Rule form, std::string_view input) {
    if (!writer_) return;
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
    if (!writer_) return;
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
    writer_(buffer_);
    buffer_.clear();
  }

  static constexpr std::size_t kRun = 16 * 1024;
  const TraceWriter& writer_;
  bool deferred_;
  std::vector<Kept> kept_;
  std::string buffer_;
};

}  // namespace zarvel::fea
