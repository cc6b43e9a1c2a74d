#pragma once
// The window "main", for code that sends it events.
#include <optional>
#include <string_view>

#include "app_handle.hpp"

namespace zarvel::app {

class MainWindow {
 public:
  explicit MainWindow(AppHandle& app) : app_(&app) {}
  // Sends an event to the page's listeners; false when it could not be sent.
  bool emit(std::string_view event, std::string_view json_payload) const { return app_->emit_to_main(event, json_payload); }
  void close() const { app_->close_main_window(); }

 private:
  AppHandle* app_;
};

// The window "main", or nothing once it is gone; callers then skip their events silently.
inline std::optional<MainWindow> get_main_window(AppHandle& app) {
  if (!app.has_main_window()) return std::nullopt;
  return MainWindow(app);
}

}  // namespace zarvel::app
