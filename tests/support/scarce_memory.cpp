#include "tests/support/scarce_memory.h"

#include <atomic>
#include <new>

namespace {

std::atomic<std::size_t> refusedFrom{0};
std::atomic<int> toAllow{0};
std::atomic<int> toRefuse{0};
std::atomic<int> refusedSoFar{0};

// Whether an allocation of `size` bytes is to be refused, counting it when it is.
bool refuses(std::size_t size) {
  if (size < refusedFrom.load() || toRefuse.load() <= 0) {
    return false;
  }
  if (toAllow.load() > 0) {
    --toAllow;
    return false;
  }
  --toRefuse;
  ++refusedSoFar;
  return true;
}

}  // namespace

namespace scarceMemory {

void refuse(std::size_t bytes, int count, int allowed) {
  refusedFrom = bytes;
  toAllow = allowed;
  toRefuse = count;
  refusedSoFar = 0;
}

int refused() {
  return refusedSoFar.load();
}

}  // namespace scarceMemory

// Memory not refused comes from the usual allocation functions, so that the usual delete frees it
// (a sanitizer's among them).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return refuses(size) ? nullptr : ::operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return refuses(size) ? nullptr : ::operator new[](size);
}
