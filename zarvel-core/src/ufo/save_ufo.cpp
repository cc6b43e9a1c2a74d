#include "zarvel/ufo/save_ufo.hpp"

#include <new>
#include <system_error>

#include "carry_over.hpp"
#include "durable_swap.hpp"
#include "work_folders.hpp"
#include "write_font.hpp"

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

// Fills `staging` with the font and what it carries over; the error is the writer's message.
std::optional<std::string> fill(const Font& font, const fs::path& staging, const fs::path& target,
                                const fs::path& carry_from, bool flush) {
  // Unchanged glyph files of the folder being replaced are linked, not written again; files of
  // another folder never are, or the two fonts would share them.
  const bool replaces_previous = carry_from == target && is_real_folder(target);
  detail::FlushedFiles flushed;
  if (auto failure = detail::write_font(font, staging, target, replaces_previous ? target : fs::path(),
                                        flush ? &flushed : nullptr)) {
    return failure;
  }
  if (is_real_folder(carry_from) && !detail::carry_over(carry_from, staging)) return std::string(kCreateError);
  std::error_code ec;
  if (is_real_folder(target)) fs::permissions(staging, fs::status(target, ec).permissions(), ec);
  if (flush && !detail::flush_tree(staging, flushed)) return std::string("failed to write the font to disk");
  return std::nullopt;
}

Saved save(const Font& font, const fs::path& target, const SaveOptions& options) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return Err{std::string(kCreateError)};
  if (fs::exists(fs::symlink_status(target, ec)) && !is_real_folder(target)) {
    return Err{"'" + target.string() + "' exists and is not a folder"};
  }

  const auto staging = detail::create_work_folder(target, ec);
  if (ec || staging.empty()) return Err{std::string(kCreateError)};
  std::optional<std::string> failure;
  try {
    failure = fill(font, staging, target, options.carry_over_from.value_or(target), options.flush_to_disk);
  } catch (const std::bad_alloc&) {
    failure = "not enough memory to save the font";
  } catch (const std::exception& error) {
    failure = std::string("failed to save the font: ") + error.what();
  }
  if (failure) {
    detail::remove_work_folder(staging);
    return Err{std::move(*failure)};
  }

  const auto spare = detail::new_work_folder_name(target);
  fs::path old_folder;
  const auto swapped = detail::swap_folders(staging, target, spare, old_folder);
  if (swapped == detail::Swap::Failed) {
    detail::release_work_folder_name(spare);
    detail::remove_work_folder(staging);
    return Err{std::string("failed to replace the target directory")};
  }
  const bool durable = !options.flush_to_disk || detail::flush_parent(target);
  if (swapped == detail::Swap::Exchanged) {
    if (old_folder != spare) detail::release_work_folder_name(spare);
    if (old_folder != staging) detail::release_work_folder_name(staging);
    detail::remove_work_folder_later(old_folder);
  } else {
    detail::release_work_folder_name(spare);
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
