#pragma once
// Points in a load and a save at which a test can act as another program would, between two
// steps that the program takes without a pause. The program sets no hook.
#include <string_view>

namespace zarvel::ufo::detail {

enum class Step {
  BeforeRead,   // the loader is about to open (a folder: stamp) the entry
  AfterRead,    // the loader has read it (a folder: listed it, or read what it reads there)
  BeforeStamp,  // the save is about to stamp the folder it replaces
  BeforeSwap,   // the save has checked that folder for the last time before putting its own in place
};

// `relative`: the entry's path below the font folder for the loader's steps, empty for the save's.
// Called from the loader's worker threads too.
using StepHook = void (*)(Step step, std::string_view relative);

void set_step_hook(StepHook hook);

// Whether a hook is set, so that a path is put together for it only then.
bool has_step_hook();

void reach_step(Step step, std::string_view relative = {});

}  // namespace zarvel::ufo::detail
