#pragma once
// The page's files, compiled into the executable brotli-compressed (see tools/embed_assets.py).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::shell {

struct AssetEntry {
  std::string_view key;         // path on the page's origin, with a leading "/"
  const unsigned char* stored;  // brotli stream
  std::size_t stored_size;
  std::size_t file_size;  // size once decompressed
};

class AssetTable {
 public:
  // `entries` sorted by key; empty hash texts are ignored.
  AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> global_script_hashes);

  // The file's bytes, decompressed; nothing for an unknown key or a damaged entry.
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const;
  // Every entry with its stored (compressed) bytes.
  [[nodiscard]] std::span<const AssetEntry> iterate() const { return entries_; }
  // The global script hashes followed by the page's own (there are none per page).
  [[nodiscard]] std::vector<std::string> script_hashes(std::string_view page) const;

 private:
  [[nodiscard]] const AssetEntry* find(std::string_view key) const;

  std::span<const AssetEntry> entries_;
  std::vector<std::string> global_hashes_;
};

// Decompresses a brotli stream; nothing when it is damaged or does not end.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t size_hint);

// The Content-Type of a served file, from its name's extension, else from its first bytes.
std::string_view content_type_for(std::string_view path, std::string_view bytes);

// Maps a request path ("/", "index.html", "/a/b.js?x=1") to a table key ("/index.html", "/a/b.js").
std::string asset_key_for_path(std::string_view path);

}  // namespace zarvel::shell
