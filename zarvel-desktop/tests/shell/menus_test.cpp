/*
 * Exercises the Shell's menu and plugin registries. Bars, menus, items and separators are made by
 * calls that return string identifiers. menu_append links them by identifier and refuses unknown
 * identifiers, wrong kinds and items that are already attached. The fixture skips when GTK has no
 * display, while the plugin test builds its own Shell without starting GTK.
 */
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "zarvel/shell/shell.hpp"

namespace zarvel::shell {
namespace {

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtk_init_check returns FALSE when no display can be opened, so on a headless machine these
    // tests skip instead of failing.
    if (gtk_init_check(nullptr, nullptr) == FALSE) GTEST_SKIP() << "no display";
  }
  Shell shell{ShellSettings{}};
};

TEST_F(Menus, EntriesGetFreshIdentifiersAndBuildIntoABar) {
  const std::string bar = shell.menu_bar_new();
  auto file = shell.menu_new("File");
  auto open = shell.menu_item_new("Open UFO...", "CmdOrCtrl+O");
  auto save = shell.menu_item_new("Save UFO", "CmdOrCtrl+S");
  auto help = shell.menu_item_new("Authors", std::nullopt);
  ASSERT_TRUE(file.ok() && open.ok() && save.ok() && help.ok());
  // menu_append finds entries by identifier, so two items made one after another must not share
  // one.
  EXPECT_NE(open.value(), save.value());
  EXPECT_TRUE(shell.menu_append(file.value(), open.value()).ok());
  EXPECT_TRUE(shell.menu_append(file.value(), shell.menu_separator_new()).ok());
  EXPECT_TRUE(shell.menu_append(file.value(), save.value()).ok());
  EXPECT_TRUE(shell.menu_append(bar, file.value()).ok());
}

TEST_F(Menus, MisuseIsAnErrorNotACrash) {
  const std::string bar = shell.menu_bar_new();
  auto menu = shell.menu_new("Compile");
  auto item = shell.menu_item_new("Compile and Preview", "CmdOrCtrl+P");
  ASSERT_TRUE(menu.ok() && item.ok());
  EXPECT_FALSE(shell.menu_item_new("Broken", "CmdOrCtrl+Nope").ok());
  EXPECT_FALSE(shell.menu_append("menu-999", item.value()).ok());  // unknown parent
  EXPECT_FALSE(shell.menu_append(menu.value(), "menu-item-999").ok());
  EXPECT_FALSE(shell.menu_append(bar, item.value()).ok());          // items go into menus
  EXPECT_FALSE(shell.menu_append(item.value(), menu.value()).ok());  // an item holds nothing
  EXPECT_FALSE(shell.menu_append(menu.value(), bar).ok());
  EXPECT_TRUE(shell.menu_append(menu.value(), item.value()).ok());
  // An item that is already attached cannot be appended again, even to the same menu.
  EXPECT_FALSE(shell.menu_append(menu.value(), item.value()).ok());  // already attached
  EXPECT_FALSE(shell.set_window_menu(menu.value()).ok());            // not a bar
  // The bar itself is valid; set_window_menu fails only because run() has not yet made a window.
  EXPECT_FALSE(shell.set_window_menu(bar).ok());                     // no window before run()
}

TEST(Plugins, RegisterInOrderOnceEach) {
  Shell shell{ShellSettings{}};
  for (const char* name : {"shell", "dialog", "fs", "opener"}) EXPECT_TRUE(shell.register_plugin(name).ok()) << name;
  EXPECT_EQ(shell.plugins(), (std::vector<std::string>{"shell", "dialog", "fs", "opener"}));
  // A second registration of a name fails, and so does "updater". The list keeps the order of
  // first registration.
  EXPECT_FALSE(shell.register_plugin("dialog").ok());
  EXPECT_FALSE(shell.register_plugin("updater").ok());
}

}  // namespace
}  // namespace zarvel::shell
