#pragma once
// Words for a failure that arrived as an exception, for a dialog or an answer the user reads.
#include <string>

namespace zarvel::shell {

// Only inside a catch block: the reason for the exception being handled. Running out of memory
// reads "not enough memory" (std::bad_alloc's own text means nothing to a user); other
// exceptions give their own text.
std::string current_failure_text();

}  // namespace zarvel::shell
