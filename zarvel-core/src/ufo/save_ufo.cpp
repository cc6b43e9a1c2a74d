#include "zarvel/ufo/save_ufo.hpp"

#include <random>
#include <set>
#include <system_error>

#include "file_names.hpp"
#include "write_font.hpp"
#include "zarvel/ufo/folder_copy.hpp"

namespace zarvel::ufo {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateError = "failed to create target font directory";

// A name beside `target` that nothing uses yet, hidden so file browsers do not show it.
fs::path sibling_name(const fs::path& target, const char* role) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::error_code ec;
  while (true) {
    const auto candidate = target.parent_path() / ("." + target.filename().string() + "." + role + "-" +
                                                   std::to_string(random() % 1000000000));
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

std::set<std::string> folded_names(const fs::path& folder, std::error_code& ec) {
  std::set<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(detail::fold_case(it->path().filename().string()));
  }
  return names;
}

bool copy_entry(const fs::directory_entry& entry, const fs::path& target) {
  std::error_code ec;
  const bool is_folder = entry.is_directory(ec) && !entry.is_symlink(ec);
  return !(is_folder ? ufo::copy_directory_recursive(entry.path(), target) : ufo::copy_file(entry.path(), target));
}

// Files inside a layer folder that are not glyphs (a tool's notes, say) move along with it.
bool carry_over_layer_extras(const fs::path& old_layer, const fs::path& new_layer) {
  std::error_code ec;
  const auto written = folded_names(new_layer, ec);
  if (ec) return false;
  for (fs::directory_iterator it(old_layer, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = detail::fold_case(it->path().filename().string());
    if (name.ends_with(".glif") || name == "contents.plist" || name == "layerinfo.plist" || written.contains(name)) {
      continue;
    }
    if (!copy_entry(*it, new_layer / it->path().filename())) return false;
  }
  return !ec;
}

// Copies the entries of the old folder that the font does not describe (included feature
// files, other tools' files) so the save does not delete them.
bool carry_over(const fs::path& old_folder, const fs::path& new_folder) {
  std::error_code ec;
  const auto written = folded_names(new_folder, ec);
  if (ec) return false;
  for (fs::directory_iterator it(old_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename();
    const auto folded = detail::fold_case(name.string());
    if (detail::is_layer_folder_name(folded)) {
      std::error_code kind_error;
      const bool both_folders = it->is_directory(kind_error) && !it->is_symlink(kind_error) &&
                                fs::is_directory(fs::symlink_status(new_folder / name, kind_error));
      if (both_folders && !carry_over_layer_extras(it->path(), new_folder / name)) return false;
      continue;
    }
    if (detail::is_written_by_writer(name.string()) || written.contains(folded)) continue;
    if (!copy_entry(*it, new_folder / name)) return false;
  }
  return !ec;
}

void discard(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

Result<std::monostate, std::string> save_ufo(const Font& font, const fs::path& target_path) {
  fs::path target = target_path;
  if (!target.has_filename()) target = target.parent_path();  // "Font.ufo/"
  if (target.parent_path().empty()) target = fs::path(".") / target;
  std::error_code ec;
  // A link to the font's folder: save into the folder itself, not over the link.
  if (fs::is_symlink(target, ec)) {
    const auto resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::create_directories(target.parent_path(), ec);
  if (ec) return Err{std::string(kCreateError)};

  const auto staging = sibling_name(target, "saving");
  if (!fs::create_directory(staging, ec) || ec) return Err{std::string(kCreateError)};
  if (auto failure = detail::write_font(font, staging, target)) {
    discard(staging);
    return Err{std::move(*failure)};
  }

  const auto existing = fs::symlink_status(target, ec);
  const bool target_exists = fs::exists(existing);
  if (target_exists && fs::is_directory(existing)) {
    if (!carry_over(target, staging)) {
      discard(staging);
      return Err{std::string(kCreateError)};
    }
    fs::permissions(staging, fs::status(target, ec).permissions(), ec);
  }

  // Swap by renames so that the target path always holds a complete folder.
  fs::path backup;
  if (target_exists) {
    backup = sibling_name(target, "replaced");
    fs::rename(target, backup, ec);
    if (ec) {
      discard(staging);
      return Err{std::string("failed to remove target directory before overwriting")};
    }
  }
  fs::rename(staging, target, ec);
  if (ec) {
    if (target_exists) fs::rename(backup, target, ec);
    discard(staging);
    return Err{std::string(kCreateError)};
  }
  if (target_exists) discard(backup);
  return std::monostate{};
}

}  // namespace zarvel::ufo
