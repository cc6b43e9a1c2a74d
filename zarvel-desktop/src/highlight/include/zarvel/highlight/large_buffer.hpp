#pragma once
// Answers of tens of megabytes are written once, front to back, into fresh memory. Faulting that
// memory in 4 KB pages costs more than writing it; where the system offers them, huge pages turn
// tens of thousands of faults into a few dozen.
#include <cstddef>
#include <string>

namespace zarvel::highlight {

// Reserves at least `bytes` in `buffer` and, when that is large, asks for huge pages on it. A hint
// only: the content is untouched, and systems without huge pages just reserve.
void reserve_large(std::string& buffer, std::size_t bytes);

}  // namespace zarvel::highlight
