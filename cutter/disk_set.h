#pragma once

#include <cstdint>

// The disks of the set: 80 track sides (40 cylinders, 2 heads) of five 1024-byte sectors
// numbered 1 to 5. Each disk carries its number in the first byte of its last sector.
namespace diskSet {

inline constexpr std::int32_t firstSector = 1;
inline constexpr std::int32_t lastSector = 5;
inline constexpr std::int32_t sizeCode = 3;  // N: 128 << 3 = 1024 bytes
inline constexpr std::int32_t sectorSize = 1024;
inline constexpr std::int32_t trackSides = 80;

// The identification sector: track index 79, C 39, H 1, R 5, N 3.
inline constexpr std::int32_t idTrack = 79;
inline constexpr std::int32_t idCylinder = 39;
inline constexpr std::int32_t idHead = 1;
inline constexpr std::int32_t idSector = 5;

// Disk numbers 0 to 7 are recognised and shown as the letters A to H.
inline constexpr std::int32_t highestDiskNumber = 7;

// One whole disk of the set.
inline constexpr std::int32_t diskBytes = trackSides * (lastSector - firstSector + 1) * sectorSize;

}  // namespace diskSet
