// Arbitrary compiler output and arbitrary "font" bytes: the cleaned text is valid UTF-8 with
// no blank, untrimmed or still-prefixed line, and reading feature lists never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "zarvel/compile/clean_compiler_output.hpp"
#include "zarvel/compile/font_features.hpp"
#include "zarvel/compile/unicode_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t half = size / 2;
  const std::string text = zarvel::compile::clean_compiler_output(input.substr(0, half), input.substr(half));

  if (zarvel::compile::utf8_lossy(text) != text) std::abort();
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (line.empty() || zarvel::compile::trim_unicode_whitespace(line) != line) std::abort();
    if (line.find("] ") != std::string_view::npos) std::abort();
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
    if (rest.empty()) std::abort();  // no line end after the last line
  }

  for (const auto& entry : zarvel::compile::collect_feature_entries(std::span(data, size))) {
    if (entry.table != "GSUB" && entry.table != "GPOS") std::abort();
    if (entry.tag.size() < 4) std::abort();
  }
  return 0;
}
