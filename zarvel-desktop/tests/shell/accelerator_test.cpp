/*
 * Checks that gtk_accelerator_text turns plus-joined accelerator text into GTK notation, with
 * CmdOrCtrl and Ctrl both becoming <Control>, letter keys lowercased and named keys such as F4
 * kept as given, and that empty, keyless, unknown-modifier or unknown-key text gives no value.
 */
#include <gtest/gtest.h>

#include "zarvel/shell/shell.hpp"

namespace zarvel::shell {
namespace {

TEST(Accelerators, PlatformNotationBecomesGtkNotation) {
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+O", "<Control>o"},
      {"CmdOrCtrl+Shift+S", "<Control><Shift>s"},
      {"CmdOrCtrl+Shift+R", "<Control><Shift>r"},
      {"Ctrl+Q", "<Control>q"},
      {"Alt+F4", "<Alt>F4"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(gtk_accelerator_text(given), expected) << given;
  for (const char* bad : {"", "CmdOrCtrl+", "Hyper+S", "CmdOrCtrl+NotAKey"}) {
    EXPECT_FALSE(gtk_accelerator_text(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zarvel::shell
