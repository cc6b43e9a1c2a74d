#pragma once
// Where the builder's substitution trace lines go: straight to the caller's writer, or kept until
// the whole parse is known to succeed and then handed over in runs of whole lines.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/core/huge_pages.hpp"
#include "zarvel/fea/rule.hpp"
#include "zarvel/fea/substitution_trace.hpp"

namespace zarvel::fea {

class TraceSink {
 public:
  // Writes each line as it comes. `writer` may be empty (no trace) and must outlive the sink.
  explicit TraceSink(const TraceWriter& writer) : writer_(writer) {}
  // Keeps the lines of matches inside `text` until flush(), which writes them, or discard(), which
  // drops them; `text` must outlive the sink until then.
  TraceSink(const TraceWriter& writer, std::string_view text) : writer_(writer), text_(text), deferred_(true) {
    expect(text.size() / kBytesPerLine);
  }
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;
  // Never throws: while a failed parse unwinds (out of memory, say), an exception from here would
  // end the program. The lines of a parse that failed are not written.
  ~TraceSink() {
    if (std::uncaught_exceptions() > exceptions_at_start_) return;
    try {
      flush();
    } catch (...) {
    }
  }

  // "Matched substitution rule: {form} for input: {input}"
  // Nothing at all without a writer.
  void substitution(Rule form, std::string_view input) {
    if (!writer_) return;
    if (deferred_) {
      kept_.push_back({static_cast<std::uint32_t>(input.data() - text_.data()), static_cast<std::uint32_t>(input.size()), form});
      return;
    }
    append(form, input);
    write();
  }

  void flush() {
    // One run's room at once: grown line by line, the buffer would pass through every smaller size,
    // each a fresh block of the heap.
    if (!kept_.empty()) buffer_.reserve(kRun + kLineRoom);
    for (const Kept& line : kept_) {
      append(line.form, text_.substr(line.start, line.size));
      if (buffer_.size() >= kRun) write();
    }
    kept_.clear();
    write();
  }

  void discard() { kept_.clear(); }

 private:
  // Feature code holds about one substitution per 50 bytes; a denser text only grows the list.
  static constexpr std::size_t kBytesPerLine = 32;

  // A kept line is where its input lies in the text (texts stay below 4 GiB): half the size of a
  // view, so a long text's list touches half the fresh pages.
  struct Kept {
    std::uint32_t start;
    std::uint32_t size;
    Rule form;
  };

  // Room for `lines` deferred lines at once, so that a long file's lines are never moved.
  void expect(std::size_t lines) {
    if (!writer_) return;
    kept_.reserve(lines);
    core::advise_huge_pages(kept_.data(), kept_.capacity() * sizeof(Kept));
  }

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
  static constexpr std::size_t kLineRoom = 256;  // a longer line only grows the buffer
  const TraceWriter& writer_;
  const int exceptions_at_start_ = std::uncaught_exceptions();
  std::string_view text_;
  bool deferred_ = false;
  std::vector<Kept> kept_;
  std::string buffer_;
};

}  // namespace zarvel::fea
