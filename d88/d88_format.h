#pragma once

#include <cstdint>

#include "images/disk_images.h"
#include "io/little_endian.h"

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
inline constexpr std::int32_t recordStatus = 8;  // what the drive said when the dump read it
inline constexpr std::int32_t recordDataSize = 14;

// A file holds at most this many images that the reader looks at.
inline constexpr std::int32_t maxImages = maxImagesEndToEnd;

// A 16-bit little-endian field.
constexpr std::int32_t readLe16(const unsigned char* bytes) {
  return static_cast<std::int32_t>(littleEndian::u16(bytes));
}

// A 32-bit little-endian field as an unsigned value, 0 to 4,294,967,295.
constexpr std::int64_t readLe32Unsigned(const unsigned char* bytes) {
  return littleEndian::u32(bytes);
}

// A 32-bit little-endian field as a signed value: one with the top bit set is negative.
constexpr std::int32_t readLe32(const unsigned char* bytes) {
  const std::int64_t value = readLe32Unsigned(bytes);
  return static_cast<std::int32_t>(value > 0x7FFFFFFF ? value - 4294967296 : value);
}

// The four ID bytes C, H, R, N as one value, C in the lowest byte.
constexpr std::uint32_t idOf(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n) {
  return static_cast<std::uint32_t>(c) | static_cast<std::uint32_t>(h) << 8 |
         static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(n) << 24;
}

// The ID of the sector record at `record`.
constexpr std::uint32_t recordIdOf(const unsigned char* record) {
  return idOf(record[recordC], record[recordH], record[recordR], record[recordN]);
}

// Whether a track table entry points inside its image of `imageSize` bytes: 0 marks no track,
// and a negative offset or one past the image size lies outside it. Nothing outside is read.
constexpr bool isTrackInsideImage(std::int32_t offset, std::int64_t imageSize) {
  return offset > 0 && offset <= imageSize;
}

// The media types D88 writers give: 2D, 2DD, 2HD, 1D and 1DD.
constexpr bool isKnownMediaType(std::int32_t type) {
  return type == mediaType::type2D || type == mediaType::type2DD || type == mediaType::type2HD ||
         type == mediaType::type1D || type == mediaType::type1DD;
}

// No floppy disk's image comes near this size.
inline constexpr std::int64_t largestImage = 16 * 1024 * 1024;

// Whether the first header of a file of `fileLength` bytes opens a D88 image: its media type is
// one a D88 writer gives, and a track of its table lies inside both the image and the file, or,
// for a table with no track at all, its size is not far past the file (more than any disk's
// image, and more than the file holds). Text, random bytes and other containers fail it, and are
// then said to be no D88 image rather than read as images; a real image whose size field alone
// is corrupt passes it by its tracks.
constexpr bool isD88Header(const unsigned char* header, std::int64_t fileLength) {
  if (!isKnownMediaType(header[mediaTypeOffset])) {
    return false;
  }
  const std::int64_t size = readLe32Unsigned(header + imageSizeOffset);
  bool anyEntry = false;
  for (std::int32_t track = 0; track < trackCount; ++track) {
    const std::int32_t entry = readLe32(header + trackTableOffset + track * trackEntrySize);
    if (isTrackInsideImage(entry, size < fileLength ? size : fileLength)) {
      return true;
    }
    anyEntry = anyEntry || entry != 0;
  }
  return !anyEntry && (size <= largestImage || size <= fileLength);
}

// Where the image-size field of an image's header puts the next image, from the image's start.
constexpr std::int64_t nextImageAt(const unsigned char* header) {
  return readLe32Unsigned(header + imageSizeOffset);
}

// Whether a file of `fileLength` bytes opens D88 images: its first header passes isD88Header, or
// the header `next` does that the first's size leads to (null where none can be read), so that a
// first image whose header is damaged does not hide the images after it.
constexpr bool opensD88Images(const unsigned char* first, const unsigned char* next,
                              std::int64_t fileLength) {
  return isD88Header(first, fileLength) ||
         (next != nullptr && isD88Header(next, fileLength - nextImageAt(first)));
}

}  // namespace d88
