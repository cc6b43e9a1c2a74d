#pragma once
// What a native dialog shows and how it was answered.
#include <string>
#include <vector>

namespace zarvel::shell {

enum class DialogKind { Info, Warning, Error };
enum class DialogButtons { YesNo, OkCancel };
// Yes / OK, No / Cancel, or the dialog closed without a button (Escape, the close button).
// Dismiss comes first: a dialog that could not be shown answers the default value.
enum class DialogAnswer { Dismiss, Accept, Decline };

struct FileFilterSpec {
  std::string name;                     // e.g. "TTF"
  std::vector<std::string> extensions;  // without dots, e.g. {"ttf"}
};

}  // namespace zarvel::shell
