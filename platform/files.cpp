#include "platform/files.h"

#include <cerrno>

namespace platform {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

FileSource::~FileSource() {
  close();
}

// Reads a stream that cannot be read by position to its end, into memory.
std::error_code FileSource::readWhole() {
  constexpr std::int32_t chunk = 1 << 20;
  std::size_t filled = 0;
  for (;;) {
    if (whole_.size() - filled < chunk) {
      whole_.resize(filled + chunk);
    }
    std::error_code error;
    const std::int32_t got = readNext(whole_.data() + filled, chunk, error);
    if (got < 0) {
      return error;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
    if (static_cast<std::int64_t>(filled) > addressableBytes) {
      return std::make_error_code(std::errc::file_too_large);
    }
  }
  whole_.resize(filled);
  inMemory_ = true;
  length_ = static_cast<std::int64_t>(filled);
  return {};
}

// Reads what is held in memory from there; the rest from the file, call after call until the
// bytes asked are read or the file ends.
std::int32_t FileSource::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (inMemory_) {
    return MemorySource(whole_.data(), length_).readAt(position, out, count);
  }
  // A read of what is mapped copies it; a read past it goes to the file.
  if (mapped_ != nullptr && position >= 0 && count >= 0 &&
      static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(count) <= mappedLength_) {
    return MemorySource(mapped_, static_cast<std::int64_t>(mappedLength_))
        .readAt(position, out, count);
  }
  std::int32_t done = 0;
  while (done < count) {
    std::error_code error;
    const std::int32_t got = readOnceAt(position + done, out + done, count - done, error);
    if (got < 0) {
      lastError_ = error;
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace platform
