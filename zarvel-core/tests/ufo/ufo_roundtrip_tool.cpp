// Loads a UFO and saves it elsewhere (or in place); used by the fidelity check against
// the Python reference readers.
#include <iostream>

#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ufo_roundtrip_tool SOURCE.ufo TARGET.ufo\n";
    return 2;
  }
  auto font = zarvel::ufo::load_ufo(argv[1]);
  if (!font) {
    std::cerr << font.error().display() << '\n';
    return 1;
  }
  auto saved = zarvel::ufo::save_ufo(*font, argv[2]);
  if (!saved) {
    std::cerr << saved.error() << '\n';
    return 1;
  }
  return 0;
}
