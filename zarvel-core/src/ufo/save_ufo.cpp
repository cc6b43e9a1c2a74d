#include "zarvel/ufo/save_ufo.hpp"

#include <cerrno>
#include <initializer_list>
#include <new>
#include <set>
#include <system_error>

#include "carry_over.hpp"
#include "change_checks.hpp"
#include "durable_swap.hpp"
#include "folder_identity.hpp"
#include "folder_listing.hpp"
#include "folder_seen.hpp"
#include "staged_write.hpp"
#include "step_hook.hpp"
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
// `previous` gives them (empty for a new font); the error is the writer's message. `read_here`: the
// font was read from the target, whose glyph files written again go to `rewritten`.
std::optional<std::string> fill(const Font& font, const fs::path& staging, const fs::path& target,
                                const fs::path& carry_from, const detail::TreeStamps& previous, bool flush,
                                std::vector<std::string>& carried, std::vector<detail::RewrittenGlyph>& rewritten,
                                bool read_here) {
  // Unchanged glyph files of the folder being replaced are linked, not written again; files of
  // another folder never are, or the two fonts would share them.
  const bool replaces_previous = carry_from == target && is_real_folder(target);
  detail::FlushedFiles flushed;
  if (auto failure = detail::write_font(font, staging, target, replaces_previous ? target : fs::path(),
                                        flush ? &flushed : nullptr, &previous, read_here ? &rewritten : nullptr)) {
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

// The file system's clock, read off the folder the save is building.
detail::FolderClock clock_of(const fs::path& staging) {
  detail::FolderClock clock;
#ifndef _WIN32
  const int fd = detail::open_folder(staging);
  if (fd >= 0) {
    clock = detail::read_folder_clock(fd);
    ::close(fd);
  }
#else
  (void)staging;
#endif
  return clock;
}

// One attempt at building the new folder, and what the checks of the folder it replaces need.
struct Attempt {
  const Font& font;
  fs::path target, carry_from;
  bool in_place = false;   // the folder being replaced is the one carried over from
  bool read_here = false;  // and the font was read from it
  const detail::UnstampedNames& glyph_files;
  detail::TreeStamps previous;
  std::vector<std::string> carried;
  std::vector<detail::RewrittenGlyph> rewritten;
  detail::FolderClock clock;

  [[nodiscard]] detail::ChangeCheck check() const {
    return {font, read_here, previous, rewritten, carried, glyph_files, clock};
  }
};

// A built folder, the writer's message, or another program's change to the folder it replaces.
struct Built {
  fs::path staging;
  std::optional<std::string> failure;
  std::optional<detail::Change> change;
};

// Builds the new folder from the font and what the folder carried over from holds besides. For a
// save in place, that folder stayed as the font was read from it until the new one was complete
// unless `change` says otherwise.
Built build(Attempt& attempt, bool flush) {
  detail::reach_step(detail::Step::BeforeStamp);
  if (is_real_folder(attempt.carry_from)) {
    auto stamps = detail::TreeStamps::take(attempt.carry_from, &attempt.glyph_files);
    if (!stamps) {
      return {{}, "failed to read the font folder '" + attempt.carry_from.string() + "': " +
                      os_error_text(std::error_code(errno, std::generic_category())), std::nullopt};
    }
    attempt.previous = std::move(*stamps);
  }
  std::error_code ec;
  const auto staging = detail::create_work_folder(attempt.target, ec);
  if (ec || staging.empty()) {
    return {{}, create_error(attempt.target, ec ? ec : std::make_error_code(std::errc::io_error)), std::nullopt};
  }
  attempt.clock = clock_of(staging);
  std::optional<std::string> failure;
  try {
    failure = fill(attempt.font, staging, attempt.target, attempt.carry_from, attempt.previous, flush,
                   attempt.carried, attempt.rewritten, attempt.read_here);
  } catch (const std::bad_alloc&) {
    failure = "not enough memory to save the font";
  } catch (const std::exception& error) {
    failure = std::string("failed to save the font: ") + error.what();
  }
  std::optional<detail::Change> change;
  if (!failure && attempt.in_place) change = detail::find_change(attempt.target, attempt.check());
  if (failure || change) {
    detail::remove_work_folder(staging);
    return {{}, std::move(failure), std::move(change)};
  }
  return {staging, std::nullopt, std::nullopt};
}

// Gives up every work folder name in `names` but `kept`.
void release_names(std::initializer_list<fs::path> names, const fs::path& kept = {}) {
  std::set<fs::path> released;
  for (const auto& name : names) {
    if (!name.empty() && name != kept && released.insert(name).second) detail::release_work_folder_name(name);
  }
}

// After a save in place swapped its folder in: whether the old folder, where the swap moved it,
// still is as the checks before the swap found it. A change made in the moment between the last
// of them and the swap went with the old folder, which is then put back in place, the new one
// removed. `failure` gets the message when even that fails.
std::optional<detail::Change> undo_if_changed(const Attempt& attempt, const fs::path& old_folder, bool flush,
                                              std::optional<std::string>& failure) {
  auto change = detail::find_change(old_folder, attempt.check());
  if (!change) return std::nullopt;
  const auto back_aside = detail::new_moved_aside_name(attempt.target);
  fs::path new_folder;
  const auto swapped = detail::swap_folders(old_folder, attempt.target, back_aside, new_folder);
  if (swapped == detail::Swap::Failed || swapped == detail::Swap::Stranded) {
    // The old folder keeps its claimed name, so that no sweep of this process removes it; a
    // stranded new one goes back to the font's path as any font moved aside does.
    detail::release_work_folder_name(back_aside);
    failure = detail::change_not_undone_message(change->relative, attempt.target, old_folder);
    return change;
  }
  if (flush) (void)detail::flush_parent(attempt.target);
  detail::remove_work_folder(new_folder);
  release_names({back_aside, old_folder}, new_folder);
  return change;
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

  constexpr int kAttempts = 3;
  const auto carry_from = options.carry_over_from.value_or(target);
  const bool in_place = carry_from == target && is_real_folder(target);
  // Only in the folder it was read from are the font's files as the reader saw them; elsewhere
  // (the folder was replaced since, or the font came from another) the save compares with what it
  // finds itself.
  const bool read_here = in_place && detail::same_folder(detail::identify_folder(target), detail::identity_of(font.seen));
  const auto glyph_files = detail::glyph_files_of(font);
  for (int tries = 1;; ++tries) {
    Attempt attempt{font, target, carry_from, in_place, read_here, glyph_files, {}, {}, {}, {}};
    auto built = build(attempt, options.flush_to_disk);
    if (built.failure) return Err{std::move(*built.failure)};
    if (built.change) {
      if (built.change->retry && tries < kAttempts) continue;
      return Err{detail::changed_message(built.change->relative, target)};
    }
    const auto& staging = built.staging;

    detail::reach_step(detail::Step::BeforeSwap);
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
    if (swapped == detail::Swap::Exchanged && in_place) {
      std::optional<std::string> failure;
      if (auto change = undo_if_changed(attempt, old_folder, options.flush_to_disk, failure)) {
        release_names({staging, aside}, old_folder);
        if (failure) return Err{std::move(*failure)};
        if (change->retry && tries < kAttempts) continue;
        return Err{detail::changed_message(change->relative, target)};
      }
    }
    const bool durable = !options.flush_to_disk || detail::flush_parent(target);
    if (swapped == detail::Swap::Exchanged) {
      release_names({staging, aside}, old_folder);
      detail::remove_work_folder_later(old_folder);
    } else {
      release_names({staging, aside});
    }
    detail::sweep_stale_work_folders(target);
    if (!durable) return Err{std::string("the font was saved but the disk did not confirm it")};
    return std::monostate{};
  }
}

}  // namespace

Saved save_ufo(const Font& font, const fs::path& target_path, const SaveOptions& options) {
  return save(font, resolve_target(target_path), options);
}

void wait_for_pending_removals() { detail::wait_for_work_folder_removals(); }

}  // namespace zarvel::ufo
