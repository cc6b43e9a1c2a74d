/*
 * Reads a whole regular file in 64 KiB chunks and returns it only if the stream reported no error
 * and the bytes are valid UTF-8.
 */
#include "zarvel/project/utf8_text.hpp"

#include "zarvel/core/utf8.hpp"

#include <cstdint>
#include <fstream>
#include <system_error>

namespace zarvel::project {

bool is_valid_utf8(std::string_view bytes) { return utf8::is_valid(bytes); }

std::optional<std::string> read_utf8_file(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  // The loop also appends the last short chunk, which read() reports as a failure but gcount still
  // counts.
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) text.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad() || !is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace zarvel::project
