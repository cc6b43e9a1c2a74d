#pragma once
// Hidden work folders beside a font while it is saved: the folder being written, and the
// replaced one until it is removed. Their names are short (a font whose name is near the
// file-name limit can still be saved), tied to the font and to the saving process, so the
// next save of the same font can sweep the ones a killed save left behind. Where the file
// system cannot exchange two folders, the font folder itself is moved aside under a name of its
// own for a moment; a save killed then leaves the font only there, and the next load or save of
// the font's path moves it back before anything else.
#include <filesystem>
#include <string>
#include <system_error>

namespace zarvel::ufo::detail {

// Creates a new, empty work folder beside `target` that only its owner can enter, and answers
// its path.
std::filesystem::path create_work_folder(const std::filesystem::path& target, std::error_code& ec);

// A fresh name for a work folder beside `target`, not created; held as in use until
// release_work_folder_name or a removal.
std::filesystem::path new_work_folder_name(const std::filesystem::path& target);

// A fresh name, held as new_work_folder_name's, under which the font folder at `target` waits
// while the folder replacing it is moved in: the complete font whenever the target is missing.
std::filesystem::path new_moved_aside_name(const std::filesystem::path& target);

enum class Restore {
  NotNeeded,  // something is at `target`, or no font folder waits beside it
  Restored,   // the font folder that an interrupted save moved aside is at `target` again
  Failed,     // one waits, but could not be moved back (errno tells why)
};

// Where nothing is at `target`, moves back the font folder that a save which no longer runs
// moved aside and did not replace.
Restore restore_moved_aside(const std::filesystem::path& target);

// The message for a Failed restore of `target`, with errno's reason.
std::string restore_failure_message(const std::filesystem::path& target);

// Removes the work folders of `target` left by saves that no longer run (killed, or from an
// earlier version of the writer, which named them ".<name>.saving-N" / ".<name>.replaced-N"),
// on threads of their own. Only while a folder stands at `target`: otherwise one of them may be
// the only copy of the font.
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
