// Reads property-list documents and writes each back; used by the check of our reading against
// fontTools' plistlib. For each SOURCE it writes TARGET, or prints why it did not:
//   plist_roundtrip_tool SOURCE TARGET [SOURCE TARGET]...
// Each refusal goes to standard output as "SOURCE: refused to read" or "...: refused to write".
#include <iostream>

#include "zarvel/io/whole_file.hpp"
#include "zarvel/ufo/plist.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::cerr << "usage: plist_roundtrip_tool SOURCE TARGET [SOURCE TARGET]...\n";
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const auto bytes = zarvel::io::read_file(argv[i]);
    if (!bytes) {
      std::cerr << argv[i] << ": cannot read\n";
      return 2;
    }
    const auto value = zarvel::ufo::parse_plist(*bytes);
    if (!value) {
      std::cout << argv[i] << ": refused to read\n";
      continue;
    }
    const auto written = zarvel::ufo::write_plist(*value);
    if (!written) {
      std::cout << argv[i] << ": refused to write\n";
      continue;
    }
    if (zarvel::io::write_file(argv[i + 1], *written)) {
      std::cerr << argv[i + 1] << ": cannot write\n";
      return 2;
    }
  }
  return 0;
}
