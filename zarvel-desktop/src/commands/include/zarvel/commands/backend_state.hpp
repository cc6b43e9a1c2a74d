#pragma once
// The one project state of the native side, behind one lock that reports failure once poisoned.
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace zarvel::app {

struct BackendState {
  std::optional<std::string> ufo_path;
  std::optional<std::string> fea_content;
  // Whether the editor's text differs from `saved_fea` (fea_text.hpp keeps the two in step).
  bool fea_modified = false;
  // Opens whose folder is chosen and whose load has not finished. Saves are refused meanwhile:
  // the path and the text they would write may be about to change.
  int opens_running = 0;
  // The text last loaded or saved.
  std::string saved_fea{};
  // Counts the loads, so a save that waited for the editor's text can tell that the font changed.
  std::uint64_t loads = 0;
  // The unsaved-changes question of a close has been settled: the next close request goes ahead.
  bool close_settled = false;
};

// A mutex around BackendState. A holder that leaves by exception poisons it; every later
// acquisition then reports failure, so callers answer their fixed lock-failure texts.
class StateLock {
 public:
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard(Guard&& other) noexcept
        : owner_(other.owner_), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {
      other.owner_ = nullptr;
    }
    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    BackendState& operator*() noexcept { return owner_->state_; }
    BackendState* operator->() noexcept { return &owner_->state_; }

   private:
    friend class StateLock;
    explicit Guard(StateLock& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    StateLock* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  // Empty when the lock is poisoned.
  std::optional<Guard> lock() {
    Guard guard(*this);
    if (poisoned_) return std::nullopt;
    return std::optional<Guard>(std::move(guard));
  }

  // Held by a save from asking the editor for its text until the state records what was written,
  // so saves run one after another and the last to run writes the newest text.
  std::mutex& save_turn() { return save_turn_; }

  // The text a poisoned acquisition reports.
  static constexpr const char* kPoisonedText = "poisoned lock: another task failed inside";

  // For tests of the lock-failure paths.
  void poison_for_testing() {
    std::lock_guard<std::mutex> g(mutex_);
    poisoned_ = true;
  }

 private:
  std::mutex mutex_;
  std::mutex save_turn_;
  bool poisoned_ = false;
  BackendState state_;
};

}  // namespace zarvel::app
