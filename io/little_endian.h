#pragma once

#include <cstdint>

// The little-endian fields of the formats read, assembled byte by byte so that they do not
// depend on the host.
namespace littleEndian {

constexpr std::uint32_t u16(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

constexpr std::uint32_t u32(const unsigned char* bytes) {
  return u16(bytes) | u16(bytes + 2) << 16;
}

constexpr std::uint64_t u64(const unsigned char* bytes) {
  return u32(bytes) | static_cast<std::uint64_t>(u32(bytes + 4)) << 32;
}

}  // namespace littleEndian
