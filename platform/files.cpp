#include "platform/files.h"

namespace platform {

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

}  // namespace platform
