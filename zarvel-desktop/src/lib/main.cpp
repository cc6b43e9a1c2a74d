#include "run.hpp"

int main() { zarvel::app::run(); }
