#pragma once
// The statement builder reports every substitution it reads as one line,
// "Matched substitution rule: {form} for input: {input}\n", to a writer its caller chooses; the
// library itself writes nowhere. The writer receives runs of whole lines in source order, so a
// writer that makes one write per call never tears a line. Without a writer no trace work is done.
#include <functional>
#include <string_view>

namespace zarvel::fea {

using TraceWriter = std::function<void(std::string_view lines)>;

}  // namespace zarvel::fea
