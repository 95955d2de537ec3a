#pragma once

#include <cstdint>

// Byte layout of a D88 floppy-disk image. Every image of a file opens with a fixed header that
// holds a table of track offsets; every sector of a track is a 16-byte record followed by its
// data. Multi-byte fields are little-endian.
namespace d88 {

// Image header.
inline constexpr std::int32_t headerSize = 688;
inline constexpr std::int32_t nameFieldSize = 17;
inline constexpr std::int32_t nameLength = 16;  // characters of the name that are kept
inline constexpr std::int32_t mediaTypeOffset = 27;
inline constexpr std::int32_t imageSizeOffset = 28;
inline constexpr std::int32_t trackTableOffset = 32;
inline constexpr std::int32_t trackCount = 164;
inline constexpr std::int32_t trackEntrySize = 4;

// Sector record.
inline constexpr std::int32_t recordSize = 16;
inline constexpr std::int32_t recordC = 0;
inline constexpr std::int32_t recordH = 1;
inline constexpr std::int32_t recordR = 2;
inline constexpr std::int32_t recordN = 3;
inline constexpr std::int32_t recordSectorCount = 4;
inline constexpr std::int32_t recordDataSize = 14;

// A file holds at most this many images that the reader looks at.
inline constexpr std::int32_t maxImages = 64;

// Whether a track table entry points inside its image of `imageSize` bytes: 0 marks no track,
// and a negative offset or one past the image size lies outside it. Nothing outside is read.
constexpr bool isTrackInsideImage(std::int32_t offset, std::int32_t imageSize) {
  return offset > 0 && offset <= imageSize;
}

}  // namespace d88
