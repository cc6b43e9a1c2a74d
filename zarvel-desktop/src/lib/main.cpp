/*
 * Program entry point: hands control to run, which never returns and ends the process itself.
 */
#include "zarvel/app/run.hpp"

int main() { zarvel::app::run(); }
