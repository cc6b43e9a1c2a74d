// Writes a generated feature file of about LINES lines to standard output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fea_sample.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fea_sample_text LINES\n", stderr);
    return 2;
  }
  const long lines = std::strtol(argv[1], nullptr, 10);
  if (lines <= 0) {
    std::fputs("LINES must be a positive number\n", stderr);
    return 2;
  }
  const std::string text = zarvel::bench::fea_sample(static_cast<std::size_t>(lines));
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
