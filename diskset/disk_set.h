#pragma once

#include <cstdint>

#include "d88_file.h"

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

// Reads the disk number of the selected image of `reader`, the first byte of its identification
// sector, into `into[0]`; returns it, or -1 when that sector gives nothing.
inline std::int32_t readDiskNumber(D88File& reader, unsigned char* into) {
  if (reader.readSector(idTrack, idCylinder, idHead, idSector, sizeCode, into, 1) == 0) {
    return -1;
  }
  return into[0];
}

// The letter a disk number is shown as.
constexpr char diskLetter(std::int32_t diskNumber) {
  return static_cast<char>('A' + diskNumber);
}

}  // namespace diskSet
