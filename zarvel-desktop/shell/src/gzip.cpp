/*
 * Compresses a buffer to gzip at the fastest level in one pass, growing the output string until
 * the converter reports it has finished.
 */
#include "zarvel/shell/gzip.hpp"

#include <gio/gio.h>

#include <stdexcept>

namespace zarvel::shell {

std::string gzip_fast(std::string_view data) {
  GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 1);
  std::string out;
  // Starts at a quarter of the input plus 1024 bytes; for example, 4000 input bytes give a
  // 2024-byte buffer.
  out.resize(data.size() / 4 + 1024);
  std::size_t read_total = 0;
  std::size_t written_total = 0;
  for (;;) {
    gsize read = 0;
    gsize written = 0;
    GError* error = nullptr;
    const auto result = g_converter_convert(G_CONVERTER(compressor), data.data() + read_total, data.size() - read_total,
                                            out.data() + written_total, out.size() - written_total,
                                            G_CONVERTER_INPUT_AT_END, &read, &written, &error);
    read_total += read;
    written_total += written;
    if (result == G_CONVERTER_FINISHED) break;
    const bool no_space = result == G_CONVERTER_ERROR && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE);
    if (result == G_CONVERTER_ERROR && !no_space) {
      const std::string message = error != nullptr ? error->message : "unknown error";
      g_clear_error(&error);
      g_object_unref(compressor);
      throw std::runtime_error("gzip failed: " + message);
    }
    g_clear_error(&error);
    // Doubles when the converter had no room or fewer than 1024 bytes remain, so the next round
    // has space to write.
    if (no_space || out.size() - written_total < 1024) out.resize(out.size() * 2);
  }
  g_object_unref(compressor);
  out.resize(written_total);
  return out;
}

}  // namespace zarvel::shell
