#include "zarvel/ufo/save_ufo.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include "carry_over.hpp"
#include "durable_swap.hpp"
#include "file_time.hpp"
#include "staged_write.hpp"
#include "tree_stamps.hpp"
#include "work_folders.hpp"
#include "write_font.hpp"
#include "zarvel/core/os_error.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarvel::ufo {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateError = "failed to create target font directory";

using Saved = Result<std::monostate, std::string>;

// Where the save goes: a trailing separator dropped, a link to the font's folder resolved so
// the folder itself is saved, not the link replaced.
fs::path resolve_target(const fs::path& requested) {
  fs::path target = requested;
  if (!target.has_filename()) target = target.parent_path();  // "Font.ufo/"
  if (target.parent_path().empty()) target = fs::path(".") / target;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    const auto resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  return target;
}

bool is_real_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

std::string create_error(const fs::path& target, const std::error_code& error) {
  return std::string(kCreateError) + " '" + target.string() + "': " + os_error_text(error);
}

// A font folder the user may not write to was made read-only on purpose: it is not replaced.
// The superuser may write anywhere, so for it a folder without any write permission counts.
std::optional<std::string> refuse_read_only(const fs::path& target) {
#ifdef _WIN32
  (void)target;
  return std::nullopt;
#else
  std::error_code error;
  struct stat info {};
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno != EACCES && errno != EPERM && errno != EROFS) return std::nullopt;
    error = std::error_code(errno, std::generic_category());
  } else if (::geteuid() == 0 && ::stat(target.c_str(), &info) == 0 && (info.st_mode & 0222U) == 0) {
    error = std::make_error_code(std::errc::permission_denied);
  } else {
    return std::nullopt;
  }
  return "no permission to save over the font folder '" + target.string() + "': " + os_error_text(error);
#endif
}

// The folders of the font folder keep their modes where the new one has them too; set last, so
// that a read-only folder was filled first.
std::optional<std::string> keep_folder_modes(const detail::TreeStamps& previous, const fs::path& staging) {
  for (const auto& relative : previous.folders_deepest_first()) {
    const auto folder = staging / fs::path(std::u8string(relative.begin(), relative.end()));
    if (!is_real_folder(folder)) continue;
    if (const auto error = detail::set_folder_mode(folder, previous.folder_mode(relative))) {
      return "failed to keep the permissions of '" + relative + "': " + os_error_text(error);
    }
  }
  return std::nullopt;
}

// Fills `staging` with the font and what it carries over from `carry_from`, whose entries were as
// `previous` gives them (empty for a new font); the error is the writer's message.
std::optional<std::string> fill(const Font& font, const fs::path& staging, const fs::path& target,
                                const fs::path& carry_from, const detail::TreeStamps& previous, bool flush,
                                std::vector<std::string>& carried, std::vector<detail::RewrittenGlyph>& rewritten) {
  // Unchanged glyph files of the folder being replaced are linked, not written again; files of
  // another folder never are, or the two fonts would share them.
  const bool replaces_previous = carry_from == target && is_real_folder(target);
  detail::FlushedFiles flushed;
  if (auto failure = detail::write_font(font, staging, target, replaces_previous ? target : fs::path(),
                                        flush ? &flushed : nullptr, &previous, &rewritten)) {
    return failure;
  }
  if (is_real_folder(carry_from)) {
    if (auto failure = detail::carry_over(carry_from, staging, carried)) return failure;
  }
  if (auto failure = keep_folder_modes(previous, staging)) return failure;
  // Opened only now that it is filled, and no wider than the folder it replaces.
  std::error_code ec;
  const int mode = is_real_folder(target) ? static_cast<int>(fs::status(target, ec).permissions() & fs::perms::mask)
                                          : static_cast<int>(detail::created_mode(0777));
  if (!ec) ec = detail::set_folder_mode(staging, mode);
  if (ec) return "failed to give the font folder '" + target.string() + "' its permissions: " + os_error_text(ec);
  if (flush && !detail::flush_tree(staging, flushed)) return std::string("failed to write the font to disk");
  return std::nullopt;
}

bool is_below(const std::string& path, const std::string& folder) {
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// Changes that a fresh attempt takes in: only entries that were carried over, copied again then.
// Another program's change to one of the font's own files would be undone by writing the font
// again, so that ends the save instead.
bool only_carried(const std::vector<std::string>& changes, const std::vector<std::string>& carried) {
  return std::all_of(changes.begin(), changes.end(), [&](const std::string& change) {
    return std::any_of(carried.begin(), carried.end(), [&](const std::string& entry) { return is_below(change, entry); });
  });
}

// The first glyph file of the font folder, written again by the save, that another program
// replaced, rewrote or removed since the font was read from it: writing the font would put back
// what the reader saw. Linked files are the very files the reader saw or hold the same bytes.
std::optional<std::string> glyph_file_changed_since_read(const fs::path& target,
                                                         const std::vector<detail::RewrittenGlyph>& rewritten) {
  for (const auto& [relative, seen] : rewritten) {
#ifndef _WIN32
    struct stat info {};
    const auto path = target / fs::path(std::u8string(relative.begin(), relative.end()));
    if (::lstat(path.c_str(), &info) != 0) return relative;
    if (static_cast<std::uint64_t>(info.st_ino) != seen->stamp.inode ||
        static_cast<std::uint64_t>(info.st_size) != seen->stamp.size ||
        detail::stamp_ns(info.st_mtim) != seen->stamp.modified_ns) {
      return relative;
    }
#endif
  }
  return std::nullopt;
}

// The font's glyph files in each of its layer folders: the save knows their stamps from the read.
detail::UnstampedNames glyph_files_of(const Font& font) {
  detail::UnstampedNames names;
  for (const auto& layer : font.layers) {
    if (layer.directory.empty()) continue;
    auto& files = names[layer.directory];
    for (const auto& [name, file] : layer.files) files.insert(file.name);
  }
  return names;
}

std::string changed_message(const std::string& relative, const fs::path& target) {
  return "'" + relative + "' in '" + target.string() +
         "' was changed by another program while the font was being saved; the font folder was left as it was";
}

// A built folder, or the writer's message.
struct Built {
  fs::path staging;
  std::optional<std::string> failure;
};

// Builds the new folder for `target` until the folder it replaces stayed as it was throughout.
Built build(const Font& font, const fs::path& target, const fs::path& carry_from, bool flush) {
  constexpr int kAttempts = 3;
  const bool in_place = carry_from == target && is_real_folder(target);
  const auto glyph_files = glyph_files_of(font);
  for (int attempt = 1;; ++attempt) {
    std::optional<detail::TreeStamps> previous = detail::TreeStamps();
    if (is_real_folder(carry_from) && !(previous = detail::TreeStamps::take(carry_from, &glyph_files))) {
      return {{}, "failed to read the font folder '" + carry_from.string() + "': " +
                      os_error_text(std::error_code(errno, std::generic_category()))};
    }
    std::error_code ec;
    const auto staging = detail::create_work_folder(target, ec);
    if (ec || staging.empty()) return {{}, create_error(target, ec ? ec : std::make_error_code(std::errc::io_error))};
    std::optional<std::string> failure;
    std::vector<std::string> carried;
    std::vector<detail::RewrittenGlyph> rewritten;
    try {
      failure = fill(font, staging, target, carry_from, *previous, flush, carried, rewritten);
    } catch (const std::bad_alloc&) {
      failure = "not enough memory to save the font";
    } catch (const std::exception& error) {
      failure = std::string("failed to save the font: ") + error.what();
    }
    if (!failure && in_place) {
      // Swapping in a folder built from what the old one held would undo whatever another
      // program changed there meanwhile.
      const auto now = detail::TreeStamps::take(target, &glyph_files);
      const auto changes = now ? now->changes_since(*previous) : std::vector<std::string>{"."};
      if (!changes.empty() && attempt < kAttempts && only_carried(changes, carried)) {
        detail::remove_work_folder(staging);
        continue;
      }
      if (!changes.empty()) {
        failure = changed_message(changes.front(), target);
      } else if (auto glyph = glyph_file_changed_since_read(target, rewritten)) {
        failure = changed_message(*glyph, target);
      }
    }
    if (failure) {
      detail::remove_work_folder(staging);
      return {{}, std::move(failure)};
    }
    return {staging, std::nullopt};
  }
}

// A save killed while the font folder was moved aside left nothing at `target`: the font goes
// back before anything else. A caller that expected a folder there has loaded the font from it
// and so put it back already; any other is told instead of having it replaced unseen.
std::optional<std::string> put_back_moved_aside(const fs::path& target) {
  switch (detail::restore_moved_aside(target)) {
    case detail::Restore::NotNeeded: return std::nullopt;
    case detail::Restore::Restored:
      return "the font folder '" + target.string() +
             "' was missing after an interrupted save and has been put back from the copy it left; nothing was "
             "saved over it";
    case detail::Restore::Failed: break;
  }
  return detail::restore_failure_message(target);
}

Saved save(const Font& font, const fs::path& target, const SaveOptions& options) {
  if (auto refusal = put_back_moved_aside(target)) return Err{std::move(*refusal)};
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return Err{create_error(target, ec)};
  if (fs::exists(fs::symlink_status(target, ec)) && !is_real_folder(target)) {
    return Err{"'" + target.string() + "' exists and is not a folder"};
  }
  if (is_real_folder(target)) {
    if (auto refusal = refuse_read_only(target)) return Err{std::move(*refusal)};
  }

  auto built = build(font, target, options.carry_over_from.value_or(target), options.flush_to_disk);
  if (built.failure) return Err{std::move(*built.failure)};
  const auto& staging = built.staging;

  const auto aside = detail::new_moved_aside_name(target);
  fs::path old_folder;
  const auto swapped = detail::swap_folders(staging, target, aside, old_folder);
  if (swapped == detail::Swap::Failed || swapped == detail::Swap::Stranded) {
    const auto error = std::error_code(errno, std::generic_category());
    // A stranded font stays where it is, under the name the next load or save puts back.
    detail::release_work_folder_name(aside);
    detail::remove_work_folder(staging);
    std::string message = "failed to replace the target directory";
    if (error.value() != 0) message += ": " + os_error_text(error);
    if (swapped == detail::Swap::Stranded) {
      message += "; the font folder is at '" + aside.string() + "' and goes back to '" + target.string() +
                 "' when the font is next opened";
    }
    return Err{std::move(message)};
  }
  const bool durable = !options.flush_to_disk || detail::flush_parent(target);
  if (swapped == detail::Swap::Exchanged) {
    if (old_folder != aside) detail::release_work_folder_name(aside);
    if (old_folder != staging) detail::release_work_folder_name(staging);
    detail::remove_work_folder_later(old_folder);
  } else {
    detail::release_work_folder_name(aside);
    detail::release_work_folder_name(staging);
  }
  detail::sweep_stale_work_folders(target);
  if (!durable) return Err{std::string("the font was saved but the disk did not confirm it")};
  return std::monostate{};
}

}  // namespace

Saved save_ufo(const Font& font, const fs::path& target_path, const SaveOptions& options) {
  return save(font, resolve_target(target_path), options);
}

void wait_for_pending_removals() { detail::wait_for_work_folder_removals(); }

}  // namespace zarvel::ufo
