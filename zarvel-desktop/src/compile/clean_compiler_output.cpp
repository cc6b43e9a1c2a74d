/*
 * Turns a compiler's two output streams into one message of trimmed lines with log prefixes
 * removed and blank lines dropped, using a fixed text when both streams are empty.
 */
#include "zarvel/compile/clean_compiler_output.hpp"

#include "zarvel/compile/unicode_text.hpp"

namespace zarvel::compile {

std::string clean_compiler_output(std::string_view stdout_bytes, std::string_view stderr_bytes) {
  std::string out = utf8_lossy(stdout_bytes);
  std::string err = utf8_lossy(stderr_bytes);
  std::string message;
  if (!out.empty() && !err.empty()) {
    message = out + "\n" + err;
  } else if (!out.empty() || !err.empty()) {
    message = out.empty() ? err : out;
  } else {
    // Only when both streams decode to nothing; the fixed text then goes through the same
    // cleaning.
    message = "Compilation failed with no error output";
  }

  std::string cleaned;
  auto keep = [&cleaned](std::string_view line) {
    // rfind takes the last "] ", so "[a] [b] x" keeps only "x".
    if (auto cut = line.rfind("] "); cut != std::string_view::npos) line.remove_prefix(cut + 2);
    line = trim_unicode_whitespace(line);
    if (line.empty()) return;
    if (!cleaned.empty()) cleaned.push_back('\n');
    cleaned.append(line);
  };
  std::string_view rest = message;
  for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    keep(line);
    rest.remove_prefix(end + 1);
  }
  // A final line without a newline is kept too, so the result never ends with a newline.
  if (!rest.empty()) keep(rest);
  return cleaned;
}

}  // namespace zarvel::compile
