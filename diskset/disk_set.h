#pragma once

#include <cstdint>

#include "images/disk_images.h"

// The disks of the set: 80 track sides (40 cylinders, 2 heads) of five 1024-byte sectors
// numbered 1 to 5. Each disk carries its number in the first byte of its last sector.
namespace diskSet {

inline constexpr std::int32_t firstSector = 1;
inline constexpr std::int32_t lastSector = 5;
inline constexpr std::int32_t sectorsPerTrack = lastSector - firstSector + 1;
inline constexpr std::int32_t sizeCode = 3;  // N: 128 << 3 = 1024 bytes
inline constexpr std::int32_t sectorSize = 128 << sizeCode;
inline constexpr std::int32_t trackSides = 80;

// The identification sector: track index 79, C 39, H 1, R 5, N 3.
inline constexpr std::int32_t idTrack = trackSides - 1;
inline constexpr std::int32_t idCylinder = idTrack / 2;
inline constexpr std::int32_t idHead = idTrack % 2;
inline constexpr std::int32_t idSector = lastSector;

// Disk numbers 0 to 7 are recognised and shown as the letters A to H; 0 to 6 have files.
inline constexpr std::int32_t highestDiskNumber = 7;
inline constexpr std::int32_t highestCutDisk = 6;

// One whole disk of the set.
inline constexpr std::int32_t diskBytes = trackSides * sectorsPerTrack * sectorSize;

// Whether a disk number read from an identification sector is one of the set's.
constexpr bool isDiskOfSet(std::int32_t diskNumber) {
  return diskNumber >= 0 && diskNumber <= highestDiskNumber;
}

// The letter a disk number is shown as.
constexpr char diskLetter(std::int32_t diskNumber) {
  return static_cast<char>('A' + diskNumber);
}

// The disk number of the selected image, the first byte of its identification sector (-1 when
// that sector gives nothing), and the status the dump gave that sector.
struct DiskNumber {
  std::int32_t number;
  std::int32_t status;
};
inline DiskNumber readDiskNumber(DiskImages& images) {
  unsigned char room = 0;
  const DiskImages::SectorRead read =
      images.sector(idTrack, idCylinder, idHead, idSector, sizeCode, &room, 1);
  return {read.length == 1 ? read.bytes[0] : -1, read.status};
}

// A sector of a run: its track index and the ID bytes C, H, R it is sought by (N is sizeCode).
struct SectorAddress {
  std::int32_t track;
  std::int32_t c;
  std::int32_t h;
  std::int32_t r;
};

// The first sector of a run that starts at sector `r` of track index `track`.
constexpr SectorAddress sectorAt(std::int32_t track, std::int32_t r) {
  return {track, track / 2, track % 2, r};
}

// The sector after `at` in a run: the next sector number on the same track side, or after the
// last one the first sector of the other head of the same cylinder, or of head 0 of the next
// cylinder. A sector number above the range goes on counting on its side.
constexpr SectorAddress nextSector(const SectorAddress& at) {
  if (at.r != lastSector) {
    return {at.track, at.c, at.h, at.r + 1};
  }
  return at.h == 0 ? SectorAddress{at.track + 1, at.c, 1, firstSector}
                   : SectorAddress{at.track + 1, at.c + 1, 0, firstSector};
}

}  // namespace diskSet
