#pragma once
// The folder a layer is written into and the folder of the same layer it replaces, both held
// open while the layer's glyph files are written: each file is reached by its name alone, and
// one whose bytes are unchanged is linked from the replaced folder instead of written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// The file system's clock as read off a folder it has just stamped, beside the steady clock.
struct FolderClock {
  std::int64_t stamped_ns = 0;  // the folder's change time
  std::int64_t steady_ns = 0;   // the steady clock, read after the stamp; 0: no clock
  std::int64_t tick_ns = 0;     // how far a change time may lie behind the moment of the change
};

#ifndef _WIN32
FolderClock read_folder_clock(int folder);
#endif

// Whether every write to the file after the reader saw it must have moved its change time: a
// write within the tick of the file system's clock that stamped the file's last change would
// leave the stamp as it was.
bool settled_before_read(const FileSeen& seen, const FolderClock& clock);

class LayerFolders {
 public:
  // `folder` exists and is empty; `previous` empty or unreadable: nothing is linked.
  LayerFolders(const std::filesystem::path& folder, const std::filesystem::path& previous);
  ~LayerFolders();
  LayerFolders(const LayerFolders&) = delete;
  LayerFolders& operator=(const LayerFolders&) = delete;

  // Creates the new file `name` holding `bytes` with the permission bits `mode`; `writeback`
  // starts it on its way to the disk. Answers the system's error, or none.
  [[nodiscard]] std::error_code write(const std::string& name, std::string_view bytes, bool writeback, int mode) const;

  // Gives `name` the bytes by linking it to the replaced folder's file `old` when that file holds
  // exactly them and has no other name; its data is flushed first with `flush`. A file still as
  // the reader saw it (same stamp, read long enough after its last change for any later write to
  // have moved its change time) is known by the hash of `bytes`, without being read.
  // The permission bits of the replaced folder's file `old`, or kDefaultMode when it has none.
  [[nodiscard]] int previous_mode(const std::string& old) const;

  [[nodiscard]] bool link_unchanged(const GlyphFile& old, const std::string& name, std::string_view bytes,
                                    bool flush) const;

 private:
  std::filesystem::path folder_;
  int folder_fd_ = -1;
  int previous_fd_ = -1;
  FolderClock clock_;  // read off the new folder
};

}  // namespace zarvel::ufo::detail
