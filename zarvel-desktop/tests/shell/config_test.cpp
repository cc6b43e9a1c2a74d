/*
 * Checks the fixed AppContext from build_app_context: product name and version, one main window of
 * 1200 by 800 loading index.html, a title with text after its "ZARVEL - " prefix, a 1024-byte
 * default icon, a dev URL with localhost:3000 at offset 7, and an asset table holding /index.html.
 * The grant test checks that a local main-window origin is admitted for the ten own commands,
 * event emit and unlisten, five dialog calls and listen on three named events, and refused for
 * other commands, a case-changed name, and any call from a non-local origin.
 */
#include <gtest/gtest.h>

#include "zarvel/config/app_context.hpp"

namespace zarvel::config {
namespace {

TEST(Config, ContextCarriesTheFixedSettings) {
  const AppContext c = build_app_context();
  EXPECT_EQ(c.config.product_name, "ZARVEL");
  EXPECT_EQ(c.config.version, "0.2.0");
  ASSERT_EQ(c.config.windows.size(), 1u);
  const auto& w = c.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_TRUE(w.title.starts_with("ZARVEL - ")) << w.title;
  EXPECT_GT(w.title.size(), 9u);
  EXPECT_EQ(w.width, 1200.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_EQ(c.default_window_icon.size(), 1024u);
  EXPECT_EQ(c.config.dev_url.find("localhost:3000"), 7u);
  ASSERT_NE(c.assets, nullptr);
  EXPECT_TRUE(c.assets->contains("/index.html"));
}

TEST(Config, WindowGrantsAdmitTenOwnCommandsEventsAndDialogsOnly) {
  const AppContext c = build_app_context();
  const shell::CallOrigin page{true, "main", "main"};
  const nlohmann::json no_args = nlohmann::json::object();
  for (const char* admitted :
       {"check_unsaved_changes", "compileandpreview", "export_otf", "export_ttf", "highlight_fea", "open_ufo_folder", "save_ufo",
        "save_ufo_as", "set_fea_modified", "update_fea_content", "plugin:event|emit", "plugin:event|unlisten",
        "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save"}) {
    // No value from check_grant means the call is admitted; refusals come back as text.
    EXPECT_FALSE(shell::check_grant(c.grants, admitted, page, no_args).has_value()) << admitted;
  }
  for (const char* event : {"font-loaded", "compile-preview-completed", "compile-preview-requested"}) {
    EXPECT_FALSE(shell::check_grant(c.grants, "plugin:event|listen", page, {{"event", event}}).has_value()) << event;
  }
  for (const char* refused : {"save_and_reload", "exit_app", "plugin:fs|read_file", "plugin:opener|open_url",
                              "plugin:shell|execute", "Save_ufo"}) {
    EXPECT_TRUE(shell::check_grant(c.grants, refused, page, no_args).has_value()) << refused;
  }
  EXPECT_TRUE(shell::check_grant(c.grants, "save_ufo", {false, "main", "main"}, no_args).has_value());
}

}  // namespace
}  // namespace zarvel::config
