// What fresh memory costs on this machine, per 4 KB of it, the first time a process touches it:
// ordinary pages touched one by one; pages laid in first with one call and then touched; the same
// pages again after they were given back and taken anew; one 2 MB huge page. A parse of a small
// text touches a hundred-odd fresh pages, so where a page costs microseconds this sets how much a
// small run costs per byte beside a large one, whose model sits on huge pages.
//   page_cost [KB]   (default 400, about what a 0.1 MB text's run touches)
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHuge = std::size_t{2} << 20U;

double micros_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One write per page; volatile so that the touches are not merged or dropped.
void touch(char* data, std::size_t bytes) {
  for (std::size_t at = 0; at < bytes; at += kPage) static_cast<volatile char*>(data)[at] = 1;
}

char* fresh(std::size_t bytes) {
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) {
    std::perror("mmap");
    std::exit(1);
  }
  return static_cast<char*>(data);
}

void report(const char* what, double micros, std::size_t bytes) {
  std::printf("%-44s %8.2f us per 4 KB\n", what, micros / static_cast<double>(bytes / kPage));
}

}  // namespace

int main(int argc, char** argv) {
  const long kb = argc > 1 ? std::atol(argv[1]) : 400;
  if (kb <= 0) {
    std::fprintf(stderr, "usage: %s [KB]\n", argv[0]);
    return 2;
  }
  const std::size_t bytes = (static_cast<std::size_t>(kb) * 1024 + kPage - 1) / kPage * kPage;

  char* data = fresh(bytes);
  auto start = std::chrono::steady_clock::now();
  touch(data, bytes);
  report("fresh pages, touched", micros_since(start), bytes);
  munmap(data, bytes);

  // Taken anew right after being given back: the system has the same pages at hand.
  data = fresh(bytes);
  start = std::chrono::steady_clock::now();
  touch(data, bytes);
  report("the same amount again, touched", micros_since(start), bytes);
  munmap(data, bytes);

#if defined(MADV_POPULATE_WRITE)
  data = fresh(bytes);
  start = std::chrono::steady_clock::now();
  const bool laid_in = madvise(data, bytes, MADV_POPULATE_WRITE) == 0;
  const double lay_in = micros_since(start);
  start = std::chrono::steady_clock::now();
  touch(data, bytes);
  const double after = micros_since(start);
  if (laid_in) {
    report("fresh pages, laid in with one call", lay_in, bytes);
    report("  then touched", after, bytes);
  }
  munmap(data, bytes);
#endif

#if defined(MADV_HUGEPAGE)
  // An aligned 2 MB within a larger range, so that one huge page can hold it.
  char* range = fresh(2 * kHuge);
  auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(range) + kHuge - 1) & ~(kHuge - 1));
  if (madvise(aligned, kHuge, MADV_HUGEPAGE) == 0) {
    start = std::chrono::steady_clock::now();
    touch(aligned, kHuge);
    report("one 2 MB huge page, touched", micros_since(start), kHuge);
  }
  munmap(range, 2 * kHuge);
#endif
  return 0;
}
