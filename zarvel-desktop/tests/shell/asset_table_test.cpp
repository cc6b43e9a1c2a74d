/*
 * Tests the asset table built from the FIXTURE_DIST folder. Each regular file there is found under
 * "/" plus its generic relative path and gives back the file's bytes. Entries are stored
 * compressed and inflate to their recorded size, and damaged data gives no value. The index page
 * reports one script hash in quoted sha256 form. Content types and the mapping from request paths
 * to keys follow fixed rules. fixture_dist_assets supplies the one table that every test only
 * reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "zarvel/shell/asset_table.hpp"

// Declared at global scope, so the table's definition sits outside the zarvel::shell namespace.
const zarvel::shell::AssetTable& fixture_dist_assets();

namespace zarvel::shell {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AssetTable, GetAnswersEveryFileExactlyAndNothingElse) {
  const auto& table = fixture_dist_assets();
  const std::filesystem::path dist = FIXTURE_DIST;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + std::filesystem::relative(entry.path(), dist).generic_string();
    auto bytes = table.get(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(*bytes, read_file(entry.path())) << key;
  }
  // The count must equal the number of files walked, so the table holds no entries beyond the
  // folder's files.
  EXPECT_EQ(table.iterate().size(), static_cast<std::size_t>(files));
  // get does no normalising: a bare slash, an empty key, a missing leading slash, other letter
  // case, a trailing space, a folder or a parent-relative path all miss, and mapping request paths
  // is left to asset_key_for_path.
  for (const char* key : {"/", "", "index.html", "/INDEX.HTML", "/index.html ", "/nested", "/missing.js", "/../index.html"}) {
    EXPECT_FALSE(table.get(key).has_value()) << '"' << key << '"';
  }
}

TEST(AssetTable, EntriesAreStoredAsBrotliStreams) {
  for (const auto& entry : fixture_dist_assets().iterate()) {
    auto bytes = brotli_decompress(entry.stored, entry.stored_size, 0);
    ASSERT_TRUE(bytes.has_value()) << entry.key;
    EXPECT_EQ(bytes->size(), entry.file_size) << entry.key;
    // The stored bytes differ from the inflated ones, so no entry is kept uncompressed.
    EXPECT_NE(std::string_view(reinterpret_cast<const char*>(entry.stored), entry.stored_size), *bytes) << entry.key;
  }
}

TEST(AssetTable, DamagedOrTruncatedStreamsAnswerNothing) {
  const auto& entry = *fixture_dist_assets().iterate().begin();
  // Half of a valid stream and a few arbitrary bytes must both give no value rather than partial
  // output.
  EXPECT_FALSE(brotli_decompress(entry.stored, entry.stored_size / 2, 0).has_value());
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_FALSE(brotli_decompress(garbage, sizeof garbage, 0).has_value());
}

TEST(AssetTable, ScriptHashIsThatOfTheGlueModule) {
  const auto hashes = fixture_dist_assets().script_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0], std::string("'sha256-") + FIXTURE_GLUE_SHA256 + "'");
  // The prefix "'sha256-" has 8 characters and the closing quote 1, so the glue digest text is 44
  // characters of the 53.
  EXPECT_EQ(hashes[0].size(), 53u);
}

TEST(AssetTable, ContentTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},          {"/bundle-0123.css", "text/css"},   {"/glue.js", "text/javascript"},
      {"/glue_bg.wasm", "application/wasm"}, {"/icon.png", "image/png"},         {"/ICON.PNG", "image/png"},
      {"/font.ttf", "font/ttf"},             {"/data.json", "application/json"}, {"/README", "application/octet-stream"},
  };
  // Extension matching ignores case, as /ICON.PNG shows, and a name with no known extension and no
  // telling first bytes gets application/octet-stream.
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path, ""), type) << path;
  // Without a known extension the first bytes decide.
  EXPECT_EQ(content_type_for("/module", std::string_view("\0asm\1\0\0\0", 8)), "application/wasm");
  EXPECT_EQ(content_type_for("/image", std::string_view("\x89PNG\r\n\x1a\n....", 12)), "image/png");
  EXPECT_EQ(content_type_for("/page", "<!DOCTYPE html><html>"), "text/html");
}

TEST(AssetTable, RequestPathsMapToKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/index.html"},         {"", "/index.html"},         {"index.html", "/index.html"},
      {"/icon.png", "/icon.png"},   {"/a/b.js?v=1", "/a/b.js"}, {"/app.js#x", "/app.js"},
      {"/nested/", "/nested/index.html"},
  };
  // Empty or "/" paths give /index.html, a missing leading slash is added, query and fragment
  // parts are cut, and a trailing slash gets index.html appended.
  for (const auto& [path, key] : cases) EXPECT_EQ(asset_key_for_path(path), key) << path;
}

}  // namespace
}  // namespace zarvel::shell
