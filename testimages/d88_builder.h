#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "diskset/disk_set.h"

// Builds D88 image files byte by byte, for the tests, the sample set and the fuzzing corpus.
// Every field can be set to any value, well-formed or not, so that a test can make exactly the
// image that shows a fault.
namespace d88Build {

using Bytes = std::vector<std::uint8_t>;

struct SectorRecord {
  std::uint8_t c = 0;
  std::uint8_t h = 0;
  std::uint8_t r = diskSet::firstSector;
  std::uint8_t n = diskSet::sizeCode;
  std::uint8_t status = 0;  // what the drive said when the dump read it: 0x00, 0x10, 0xB0, ...
  Bytes data;
  // Written in place of the real figures when set: the number of records of the track, and
  // the size of `data`.
  std::optional<std::uint16_t> sectorCountField;
  std::optional<std::uint16_t> dataSizeField;
};

struct Image {
  Bytes name;  // raw bytes; the first 17 are written, the rest of the field is zero
  std::uint8_t mediaType = 0;
  std::map<std::int32_t, std::vector<SectorRecord>> tracks;  // track index -> its records
  // Track table entries written in place of the real offsets (0 marks an absent track).
  std::map<std::int32_t, std::int32_t> trackOffsetOverrides;
  std::optional<std::int32_t> imageSizeField;  // written in place of the real size when set
  // Tracks written before all others, in this order; the rest follow in index order.
  std::vector<std::int32_t> writtenFirst;

  // The image's bytes: header, then the tracks in index order.
  Bytes bytes() const;
  // The data of the first record of `track` with sector number `r`, or null.
  const Bytes* sectorData(std::int32_t track, std::int32_t r) const;
};

// A well-formed disk of the set whose identification byte (track 79, sector 5, first byte) is
// `diskNumber`. Every sector opens with the disk number, its track index and its sector number,
// and goes on with a pattern that differs from sector to sector and holds every byte value,
// line feeds, carriage returns and 0x1A among them.
Image setDisk(std::int32_t diskNumber);

// The sample set: the seven disks A to G (numbers 0 to 6), laid end to end in one file.
Bytes sampleSet();

// The same disk holding only the listed track indexes, to keep a file small.
Image setDiskWithTracks(std::int32_t diskNumber, const std::set<std::int32_t>& tracks);

// Little-endian field writers.
void putLe16(Bytes& bytes, std::size_t at, std::uint32_t value);
void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value);

Bytes concatenate(const std::vector<Bytes>& parts);

// The first `length` bytes of `bytes`, as of a file cut short.
Bytes prefix(const Bytes& bytes, std::size_t length);

// Writes `bytes` to `path`, replacing it; false when it cannot.
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace d88Build
