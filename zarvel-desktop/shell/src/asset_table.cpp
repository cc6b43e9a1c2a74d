/*
 * Serves assets from a table of brotli-compressed entries, found by binary search on their keys,
 * and decompressed only when asked for. A missing key and a failed decompression both come back as
 * nullopt from get. Script hashes are one list shared by every key, with empty strings left out.
 * The free helpers pick a content type, first from the file extension and then from the leading
 * bytes, and turn a request path into a table key.
 */
#include "zarvel/shell/asset_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include <brotli/decode.h>

namespace zarvel::shell {

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> global_script_hashes)
    : entries_(entries) {
  for (auto hash : global_script_hashes) {
    if (!hash.empty()) global_hashes_.emplace_back(hash);
  }
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  // lower_bound only works if the entries are sorted by key in ascending order; if a key appears
  // twice, the first entry is the one found.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  // lower_bound returns the first entry that is not less than the key, so a key that is absent
  // lands on a neighbour and needs the equality test.
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

bool AssetTable::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return brotli_decompress(entry->stored, entry->stored_size, entry->file_size);
}

// The key is ignored, so every asset gets the same list.
std::vector<std::string> AssetTable::script_hashes(std::string_view) const { return global_hashes_; }

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t size_hint) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return std::nullopt;
  std::string out;
  // A floor of 64 gives the doubling something to grow from when the hint is 0: the buffer goes
  // 64, then 128, then 256.
  out.resize(std::max<std::size_t>(size_hint, 64));
  std::size_t available_in = size;
  const uint8_t* next_in = data;
  std::size_t written = 0;
  BrotliDecoderResult result;
  for (;;) {
    std::size_t available_out = out.size() - written;
    // The pointer is rebuilt on each pass, because resize may move the string's storage.
    auto* next_out = reinterpret_cast<uint8_t*>(out.data() + written);
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
    out.resize(out.size() * 2);
  }
  BrotliDecoderDestroyInstance(decoder);
  // Both a decoder error and a stream that is cut short fail here, and so do bytes left over after
  // the end of the stream.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  out.resize(written);
  return out;
}

std::string_view content_type_for(std::string_view path, std::string_view bytes) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kByExtension{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  const auto slash = path.rfind('/');
  // Only the last path segment is searched for a dot, so "/a.b/c" has no extension.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot));
    // Lowercased first, so ".PNG" and ".Html" match the table.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [e, type] : kByExtension) {
      if (ext == e) return type;
    }
  }
  if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
  // The explicit length of 4 is needed because the magic value begins with a NUL byte.
  if (bytes.starts_with(std::string_view("\0asm", 4))) return "application/wasm";
  if (bytes.starts_with("<!DOCTYPE html") || bytes.starts_with("<!doctype html") || bytes.starts_with("<html")) {
    return "text/html";
  }
  return "application/octet-stream";
}

std::string asset_key_for_path(std::string_view path) {
  // The query and the fragment are dropped before the lookup: "/app/?x=1" becomes "/app/" and then
  // "/app/index.html".
  const auto cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  std::string key(path);
  // Adding the slash first makes the string nonempty before back() is read, so "" becomes
  // "/index.html".
  if (key.empty() || key.front() != '/') key.insert(key.begin(), '/');
  if (key.back() == '/') key += "index.html";
  return key;
}

}  // namespace zarvel::shell
