#include "file_io.hpp"

#include <cstdio>
#include <memory>

namespace zarvel::ufo::detail {
namespace {

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

File open(const std::filesystem::path& path, bool write) {
#ifdef _WIN32
  return File(_wfopen(path.c_str(), write ? L"wb" : L"rb"));
#else
  return File(std::fopen(path.c_str(), write ? "wb" : "rb"));
#endif
}

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path) {
  // file_size fails for folders, which fopen would accept on some systems.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const File file = open(path, false);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
  if (std::fgetc(file.get()) != EOF) return std::nullopt;  // grew while we read it
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  File file = open(path, true);
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace zarvel::ufo::detail
