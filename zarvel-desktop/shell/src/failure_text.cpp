/*
 * Names the exception being handled in a short text; outside a catch block the bare rethrow
 * terminates the program.
 */
#include "zarvel/shell/failure_text.hpp"

#include <exception>
#include <new>

namespace zarvel::shell {

std::string current_failure_text() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace zarvel::shell
