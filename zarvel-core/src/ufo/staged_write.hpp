#pragma once
// Files of a folder being built for a save: each is new, written once and, when the save
// flushes, already on its way to the disk by the time the folder is flushed.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zarvel::ufo::detail {

// Permission bits for a new file or folder; kDefaultMode: what the process's umask gives.
inline constexpr int kDefaultMode = -1;

// The permission bits a file created with `requested` gets from the process's umask.
unsigned created_mode(unsigned requested);

// Creates `path`, which must not exist, holding `bytes`, with the permission bits `mode`. With
// `start_writeback` the system begins writing it to the disk at once, without waiting, so the
// flush before the swap finds little left to do. Answers the system's error, or none.
std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes, bool start_writeback,
                               int mode = kDefaultMode);

#ifndef _WIN32
// write_new_file for a name in the open folder `folder`.
std::error_code write_new_file_at(int folder, const char* name, std::string_view bytes, bool start_writeback,
                                  int mode = kDefaultMode);
#endif

// Gives an existing folder the permission bits `mode` (kDefaultMode: leaves it).
std::error_code set_folder_mode(const std::filesystem::path& folder, int mode);

}  // namespace zarvel::ufo::detail
