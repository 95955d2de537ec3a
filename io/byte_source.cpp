/*
 * Copies bytes out of the caller's memory, cut short at its end.
 */
#include "io/byte_source.h"

#include <cstring>

std::int32_t MemorySource::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (position < 0 || position >= size_ || count <= 0) {
    return 0;
  }
  const std::int64_t available = size_ - position;
  // With size 10, position 8 and count 4, two bytes are copied.
  const std::int32_t take = static_cast<std::int32_t>(available < count ? available : count);
  std::memcpy(out, data_ + position, static_cast<std::size_t>(take));
  return take;
}
