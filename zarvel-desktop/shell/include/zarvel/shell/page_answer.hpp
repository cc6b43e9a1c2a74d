#pragma once
// A request of the native side that the page answers (Shell::ask_page).
#include <string>

namespace zarvel::shell {

struct PageAnswer {
  enum class Kind {
    Answered,    // `json` holds the answer as JSON text
    NoAnswerer,  // no page of ours is shown, or it answers no request of that name
    TimedOut,    // no answer came in time
    Failed,      // `json` holds why: the answerer threw, or the page went away meanwhile
  };
  Kind kind = Kind::NoAnswerer;
  std::string json;
};

}  // namespace zarvel::shell
