#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testimages/d88_builder.h"

// Builds ImageDisk files and raw sector images byte by byte, for the tests and the fuzzing
// corpus. Every field can be set to any value, well-formed or not.
namespace imdBuild {

using d88Build::Bytes;

struct Sector {
  std::uint8_t c = 0;  // in the cylinder map, when the track writes one
  std::uint8_t h = 0;  // in the head map, when the track writes one
  std::uint8_t r = diskSet::firstSector;
  std::uint8_t code = 0x01;
  Bytes data;                                // written after an odd code: 0x01, 0x03, 0x05, 0x07
  std::uint8_t fill = 0;                     // written after an even code but 0x00
  std::uint16_t size = diskSet::sectorSize;  // in the size table, when the track writes one
};

struct Track {
  std::uint8_t mode = 5;  // 250 kbit/s MFM
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;                      // with the map flags added when the maps are written
  std::uint8_t sizeCode = diskSet::sizeCode;  // 0xFF: a size table follows the maps
  bool cylinderMap = false;
  bool headMap = false;
  std::vector<Sector> sectors;
  std::optional<std::uint8_t> sectorCountField;  // written in place of the real count
};

struct File {
  std::string header = "IMD 1.18: 14/12/2026 12:00:00\r\nmade for the tests";
  std::vector<Track> tracks;  // in file order

  // "IMD ..." up to the header, 0x1A, then each track record.
  Bytes bytes() const;
};

// A track of a D88 image's records, filed under track index `track`'s cylinder and head: each
// record a sector of code 0x01, or 0x03 for deleted data and 0x05 for a data CRC error, with the
// maps written where a record's C or H differs from the track's.
Track trackOf(const std::vector<d88Build::SectorRecord>& records, std::int32_t track);

// The same disk as an ImageDisk file: every track of `image`, in index order.
File fileOf(const d88Build::Image& image);

// The sectors of a disk of the set in track order, as a raw image holds them; a sector the
// image lacks is zeros.
Bytes rawOf(const d88Build::Image& image);

}  // namespace imdBuild
