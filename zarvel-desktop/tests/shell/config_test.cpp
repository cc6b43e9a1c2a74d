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
  EXPECT_FALSE(c.config.content_security_policy.has_value());
  EXPECT_EQ(c.config.external_binaries, std::vector<std::string>{"binaries/fontc"});
  EXPECT_EQ(c.package.name, "ZARVEL");
  EXPECT_EQ(c.package.version.major, 0u);
  EXPECT_EQ(c.package.version.minor, 2u);
  EXPECT_EQ(c.package.version.patch, 0u);
  EXPECT_TRUE(c.package.version.pre.empty() && c.package.version.build.empty());
  EXPECT_TRUE(c.package.authors.empty() && c.package.description.empty());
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

  const auto& own = c.manifests.at("__app-acl__");
  EXPECT_FALSE(own.default_permission.has_value());
  EXPECT_EQ(own.permissions.size(), 10u);
  EXPECT_EQ(own.permission_sets.at("allow-app-commands").permissions.size(), 9u);
}

TEST(Config, VersionTexts) {
  const std::pair<const char*, bool> cases[] = {
      {"0.2.0", true}, {"1.10.3-beta.1+build.5", true}, {"0.2", false}, {"01.2.0", false},
      {"0.2.0-", false}, {"a.b.c", false}, {"0.2.0.1", false}, {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(parse_semver(text).has_value(), valid) << text;
  EXPECT_EQ(parse_semver("1.10.3-beta.1+build.5")->pre, "beta.1");
}

}  // namespace
}  // namespace zarvel::config
