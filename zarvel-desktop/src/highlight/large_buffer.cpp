/*
 * Reserves first, then advises huge pages over the whole capacity, which may exceed `bytes`.
 */
#include "zarvel/highlight/large_buffer.hpp"

#include "zarvel/core/huge_pages.hpp"

namespace zarvel::highlight {

void reserve_large(std::string& buffer, std::size_t bytes) {
  buffer.reserve(bytes);
  core::advise_huge_pages(buffer.data(), buffer.capacity());
}

}  // namespace zarvel::highlight
