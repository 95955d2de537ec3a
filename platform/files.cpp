#include "platform/files.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

FileSource::~FileSource() {
  close();
}

// Reads a stream that cannot be read by position to its end, into memory. The block doubles as
// it fills, which a large block does without copying (it is remapped); the system gives it
// pages only as they are written, so a stream holds about its size and one read.
std::error_code FileSource::readWhole() {
  constexpr std::int32_t chunk = 1 << 20;
  const std::size_t largest = static_cast<std::size_t>(options_.streamLimit) + chunk;
  std::size_t filled = 0;
  for (;;) {
    if (wholeCapacity_ - filled < chunk) {
      const std::size_t doubled = wholeCapacity_ == 0 ? 4 * std::size_t{chunk} : 2 * wholeCapacity_;
      const std::size_t wanted = doubled < largest ? doubled : largest;
      void* grown = options_.reallocate(whole_, wanted);
      if (grown == nullptr) {
        return std::make_error_code(std::errc::not_enough_memory);
      }
      whole_ = static_cast<unsigned char*>(grown);
      wholeCapacity_ = wanted;
    }
    std::error_code error;
    const std::int32_t got = readNext(whole_ + filled, chunk, error);
    if (got < 0) {
      return error;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
    if (static_cast<std::int64_t>(filled) > options_.streamLimit) {
      return std::make_error_code(std::errc::file_too_large);
    }
  }
  inMemory_ = true;
  length_ = static_cast<std::int64_t>(filled);
  return {};
}

void FileSource::forgetWhole() {
  std::free(whole_);
  whole_ = nullptr;
  wholeCapacity_ = 0;
  inMemory_ = false;
}

// Reads what is held in memory from there; the rest from the file, call after call until the
// bytes asked are read or the file ends.
std::int32_t FileSource::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (inMemory_) {
    return MemorySource(whole_, length_).readAt(position, out, count);
  }
  // A read of what is mapped copies it, unless the medium has failed to read a page of it; a
  // read past it, or after that, goes to the file.
  if (mapped_ != nullptr && !inMemoryFaulted() && position >= 0 && count >= 0 &&
      static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(count) <= mappedLength_) {
    const std::int32_t got = MemorySource(mapped_, static_cast<std::int64_t>(mappedLength_))
                                 .readAt(position, out, count);
    if (!inMemoryFaulted()) {
      return got;
    }
  }
  std::int32_t done = 0;
  while (done < count) {
    std::error_code error;
    const std::int32_t got = readOnceAt(position + done, out + done, count - done, error);
    if (got < 0) {
      // The bytes read before the error are the input's own: they are handed on.
      lastError_ = error;
      return done > 0 ? done : -1;
    }
    if (got == 0) {
      endedEarly_ = endedEarly_ || position + done < length_;
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace platform
