/*
 * Checks gzip_fast by inflating its output with GIO's gzip decompressor and comparing it with the
 * input, for empty text, one byte, about 2 MiB of repetitive JSON and 3 MiB of random bytes; the
 * JSON must also shrink below a tenth of its size.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "zarvel/shell/gzip.hpp"

namespace zarvel::shell {
namespace {

// Reads until a read returns 0 at the end or -1 on error, so a broken stream gives short output
// that fails the comparison instead of looping.
std::string gunzip(const std::string& data) {
  GZlibDecompressor* decompressor = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
  GInputStream* raw = g_memory_input_stream_new_from_data(data.data(), static_cast<gssize>(data.size()), nullptr);
  GInputStream* stream = g_converter_input_stream_new(raw, G_CONVERTER(decompressor));
  std::string out;
  char buffer[65536];
  for (;;) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  g_object_unref(raw);
  g_object_unref(decompressor);
  return out;
}

TEST(GzipFast, RoundTripsWhateverItIsGiven) {
  // 3 << 20 is 3145728 bytes, filled by a generator with fixed seed 7 so every run packs the same
  // data.
  std::string incompressible(3 << 20, '\0');
  std::mt19937 random(7);
  for (auto& c : incompressible) c = static_cast<char>(random());
  std::string json = "[";
  while (json.size() < (2 << 20)) json += "[\"rgb(1, 2, 3)\",\"caf\xC3\xA9 \\\" \xE2\x80\xA8\"],";
  json += "0]";
  for (const std::string& input : {std::string(), std::string("x"), json, incompressible}) {
    const std::string packed = gzip_fast(input);
    EXPECT_EQ(gunzip(packed), input) << input.size();
    if (input == json) {
      EXPECT_LT(packed.size(), json.size() / 10);
    }
  }
}

}  // namespace
}  // namespace zarvel::shell
