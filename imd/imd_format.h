#pragma once

#include <cstdint>

#include "images/disk_images.h"

// Byte layout of an ImageDisk (IMD) file: an ASCII header that opens with "IMD " and ends at
// 0x1A, then one record for each track as it was read: five bytes (mode, cylinder, head, sector
// count, size code), the sector-number map, a cylinder map and a head map when the head byte's
// flags say so, a table of 16-bit little-endian sector sizes when the size code is 0xFF, and
// then a data record for each sector: a code byte and the bytes that code calls for.
namespace imd {

inline constexpr unsigned char signature[] = {'I', 'M', 'D', ' '};
inline constexpr std::int32_t signatureSize = 4;
inline constexpr unsigned char headerEnd = 0x1A;

// The five bytes that open a track record.
inline constexpr std::int32_t trackHeadSize = 5;
inline constexpr std::int32_t trackMode = 0;
inline constexpr std::int32_t trackCylinder = 1;
inline constexpr std::int32_t trackHead = 2;
inline constexpr std::int32_t trackSectorCount = 3;
inline constexpr std::int32_t trackSizeCode = 4;

inline constexpr std::int32_t highestMode = 5;  // 0-2 FM, 3-5 MFM, at 500, 300, 250 kbit/s
inline constexpr unsigned char cylinderMapFlag = 0x80;
inline constexpr unsigned char headMapFlag = 0x40;
inline constexpr unsigned char headBits = 0x3F;
inline constexpr std::int32_t highestSizeCode = 6;  // 128 << 6 = 8192 bytes
inline constexpr std::int32_t sizeTableCode = 0xFF;

// A track holds at most this many sectors: the count is one byte.
inline constexpr std::int32_t maxSectors = 255;
// The most bytes the maps and size table of one track take.
inline constexpr std::int32_t maxMapsSize = maxSectors * 5;

// The codes of a sector's data record, 0x00 to 0x08: no data, or the data as read in full or
// compressed to the one byte that fills it, plain, deleted, with a data error, or both.
inline constexpr std::int32_t highestDataCode = 0x08;
inline constexpr std::int32_t unavailable = 0x00;

// A track record's five opening bytes, decoded.
struct TrackHead {
  std::int32_t mode;
  std::int32_t cylinder;
  std::int32_t head;  // without the map flags
  std::int32_t sectorCount;
  std::int32_t sizeCode;
  bool hasCylinderMap;
  bool hasHeadMap;
};

constexpr TrackHead trackHeadOf(const unsigned char* bytes) {
  return {bytes[trackMode],
          bytes[trackCylinder],
          bytes[trackHead] & headBits,
          bytes[trackSectorCount],
          bytes[trackSizeCode],
          (bytes[trackHead] & cylinderMapFlag) != 0,
          (bytes[trackHead] & headMapFlag) != 0};
}

// A mode and a size code the format defines; any other ends what can be read of the file.
constexpr bool isValid(const TrackHead& head) {
  return head.mode <= highestMode &&
         (head.sizeCode <= highestSizeCode || head.sizeCode == sizeTableCode);
}

// The bytes the maps and the size table of a track take after its five opening bytes.
constexpr std::int32_t mapsSize(const TrackHead& head) {
  const std::int32_t perSector = 1 + (head.hasCylinderMap ? 1 : 0) + (head.hasHeadMap ? 1 : 0) +
                                 (head.sizeCode == sizeTableCode ? 2 : 0);
  return head.sectorCount * perSector;
}

// The size code N that holds a sector of `bytes`: the smallest with 128 << N at least that.
constexpr std::int32_t sizeCodeFor(std::int32_t bytes) {
  std::int32_t code = 0;
  while ((128 << code) < bytes) {
    ++code;
  }
  return code;
}

// Whether a data code is one the format defines.
constexpr bool isDataCode(std::int32_t code) {
  return code >= 0 && code <= highestDataCode;
}

// Codes 0x02, 0x04, 0x06 and 0x08 hold one byte that fills the whole sector.
constexpr bool isCompressed(std::int32_t code) {
  return code != unavailable && code % 2 == 0;
}

// The bytes a data record holds after its code, for a sector of `sectorSize` bytes.
constexpr std::int32_t dataSize(std::int32_t code, std::int32_t sectorSize) {
  return code == unavailable ? 0 : isCompressed(code) ? 1 : sectorSize;
}

// The status a D88 image gives a sector read as the code says: no data mark for a sector with
// no data; a data CRC error for 0x05 to 0x08, deleted or not, as the error is what the read of
// it means; deleted data for 0x03 and 0x04.
constexpr std::int32_t statusOf(std::int32_t code) {
  if (code == unavailable) {
    return sectorStatus::noDataMark;
  }
  if (code >= 0x05) {
    return sectorStatus::dataCrcError;
  }
  return code >= 0x03 ? sectorStatus::deletedData : sectorStatus::normal;
}

}  // namespace imd
