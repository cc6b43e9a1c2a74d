#pragma once
// The statement builder writes one line per substitution to standard error. A host without a
// standard error of its own (the page, where it becomes the browser console) turns it off.
#include <atomic>

namespace zarvel::fea {

inline std::atomic<bool> substitution_trace_on{true};

inline void set_substitution_trace(bool on) { substitution_trace_on.store(on, std::memory_order_relaxed); }

}  // namespace zarvel::fea
