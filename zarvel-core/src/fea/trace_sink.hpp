#pragma once
// Where the builder's substitution trace lines go: straight to standard error, or collected
// and written in runs of whole lines (one write per run, so no line is ever torn).
#include <cstdio>
#include <string>
#include <string_view>

namespace zarvel::fea {

class TraceSink {
 public:
  // `batched`: collect lines and write them in runs; they are all written by flush() or
  // destruction at the latest.
  explicit TraceSink(bool batched) : batched_(batched) {}
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;
  ~TraceSink() { flush(); }

  void line(std::string_view text) {
    buffer_ += text;
    buffer_ += '\n';
    if (!batched_ || buffer_.size() >= kRun) flush();
  }
  void flush() {
    if (buffer_.empty()) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), stderr);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kRun = 16 * 1024;
  bool batched_;
  std::string buffer_;
};

}  // namespace zarvel::fea
