#pragma once
// Hidden work folders beside a font while it is saved: the folder being written, and the
// replaced one until it is removed. Their names are short (a font whose name is near the
// file-name limit can still be saved), tied to the font and to the saving process, so the
// next save of the same font can sweep the ones a killed save left behind.
#include <filesystem>
#include <system_error>

namespace zarvel::ufo::detail {

// Creates a new, empty work folder beside `target` and answers its path.
std::filesystem::path create_work_folder(const std::filesystem::path& target, std::error_code& ec);

// A fresh name for a work folder beside `target`, not created; held as in use until
// release_work_folder_name or a removal.
std::filesystem::path new_work_folder_name(const std::filesystem::path& target);

// Removes the work folders of `target` left by saves that no longer run (killed, or from an
// earlier version of the writer, which named them ".<name>.saving-N" / ".<name>.replaced-N"),
// on threads of their own.
void sweep_stale_work_folders(const std::filesystem::path& target);

// Removes a work folder on a thread of its own, so the save can answer first.
void remove_work_folder_later(const std::filesystem::path& folder);

// Removes a work folder now.
void remove_work_folder(const std::filesystem::path& folder);

// Ends the claim on a name that was never used.
void release_work_folder_name(const std::filesystem::path& folder);

// Waits until every removal started by remove_work_folder_later has ended.
void wait_for_work_folder_removals();

}  // namespace zarvel::ufo::detail
