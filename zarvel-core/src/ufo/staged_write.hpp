#pragma once
// Files of a folder being built for a save: each is new, written once and, when the save
// flushes, already on its way to the disk by the time the folder is flushed.
#include <filesystem>
#include <string_view>

namespace zarvel::ufo::detail {

// Creates `path`, which must not exist, holding `bytes`. With `start_writeback` the system
// begins writing it to the disk at once, without waiting, so the flush before the swap finds
// little left to do.
bool write_new_file(const std::filesystem::path& path, std::string_view bytes, bool start_writeback);

#ifndef _WIN32
// write_new_file for a name in the open folder `folder`.
bool write_new_file_at(int folder, const char* name, std::string_view bytes, bool start_writeback);
#endif

}  // namespace zarvel::ufo::detail
