#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>

#include "diskset/disk_set.h"

// The files cut from each disk of the set: which sectors each one holds and in which order
// they are written. A row either copies whole sectors, a run that goes on across track sides,
// or only the first half (512 bytes) of one sector.

enum class CutKind { wholeSectors, halfSector };

struct CutEntry {
  std::int32_t disk;  // disk number, 0 to 6 for A to G
  const char* name;   // output file name, in the current directory
  CutKind kind;
  std::int32_t track;        // start track index; C = track / 2, H = track % 2
  std::int32_t startSector;  // sector number R where the run starts
  std::int32_t sectorCount;  // whole sectors copied; 1 for a half sector
};

// In the order the files are cut; the rows of one disk follow one another.
// clang-format off
inline constexpr CutEntry cutCatalogue[] = {
    {0, "MA100", CutKind::wholeSectors, 71, 1, 5},
    {0, "MB100", CutKind::wholeSectors, 72, 1, 5},
    {0, "MA101", CutKind::wholeSectors, 73, 1, 7},
    {0, "MB101", CutKind::wholeSectors, 9, 4, 6},
    {0, "MA102", CutKind::wholeSectors, 39, 2, 4},
    {0, "MB102", CutKind::wholeSectors, 38, 4, 3},
    {0, "MA103", CutKind::wholeSectors, 70, 2, 2},
    {0, "MB103", CutKind::wholeSectors, 70, 4, 2},
    {0, "MA104", CutKind::wholeSectors, 77, 1, 3},
    {0, "MB104", CutKind::wholeSectors, 77, 1, 3},
    {1, "MA200", CutKind::wholeSectors, 41, 1, 3},
    {1, "MB200", CutKind::wholeSectors, 19, 2, 4},
    {1, "MA201", CutKind::wholeSectors, 34, 3, 4},
    {1, "MB201", CutKind::wholeSectors, 33, 5, 3},
    {1, "MA202", CutKind::wholeSectors, 31, 1, 4},
    {1, "MB202", CutKind::wholeSectors, 20, 2, 4},
    {1, "MA203", CutKind::wholeSectors, 35, 5, 2},
    {1, "MB203", CutKind::wholeSectors, 35, 3, 2},
    {1, "MA204", CutKind::wholeSectors, 36, 3, 1},
    {1, "MB204", CutKind::wholeSectors, 36, 2, 1},
    {1, "MA205", CutKind::wholeSectors, 33, 1, 4},
    {1, "MB205", CutKind::wholeSectors, 32, 2, 4},
    {1, "MA206", CutKind::wholeSectors, 8, 5, 2},
    {1, "MB206", CutKind::wholeSectors, 41, 4, 1},
    {1, "MA207", CutKind::wholeSectors, 37, 2, 1},
    {1, "MB207", CutKind::wholeSectors, 37, 1, 1},
    {1, "MB208", CutKind::wholeSectors, 35, 3, 1},
    {2, "MA300", CutKind::wholeSectors, 4, 5, 3},
    {2, "MB300", CutKind::wholeSectors, 5, 3, 2},
    {2, "MA301", CutKind::wholeSectors, 6, 4, 4},
    {2, "MB301", CutKind::wholeSectors, 5, 5, 4},
    {2, "MA302", CutKind::wholeSectors, 10, 3, 4},
    {2, "MB302", CutKind::wholeSectors, 9, 4, 4},
    {2, "MA303", CutKind::wholeSectors, 11, 2, 4},
    {2, "MB303", CutKind::wholeSectors, 12, 1, 4},
    {2, "MA304", CutKind::wholeSectors, 8, 5, 4},
    {2, "MB304", CutKind::wholeSectors, 8, 1, 4},
    {2, "MA305", CutKind::wholeSectors, 7, 4, 2},
    {2, "MB305", CutKind::wholeSectors, 7, 3, 1},
    {3, "MA400", CutKind::wholeSectors, 76, 2, 1},
    {3, "MB400", CutKind::wholeSectors, 76, 2, 1},
    {3, "MA401", CutKind::wholeSectors, 75, 3, 2},
    {3, "MB401", CutKind::wholeSectors, 75, 3, 2},
    {3, "MA402", CutKind::wholeSectors, 0, 1, 1},
    {3, "MA403", CutKind::wholeSectors, 0, 2, 2},
    {3, "MB403", CutKind::wholeSectors, 0, 4, 2},
    {3, "MA404", CutKind::wholeSectors, 75, 5, 3},
    {3, "MA405", CutKind::wholeSectors, 76, 3, 7},
    {3, "MB405", CutKind::wholeSectors, 77, 5, 6},
    {3, "MA406", CutKind::wholeSectors, 79, 1, 2},
    {3, "MB406", CutKind::wholeSectors, 79, 3, 2},
    {4, "MA500", CutKind::wholeSectors, 77, 4, 4},
    {4, "MB500", CutKind::wholeSectors, 77, 4, 4},
    {4, "MA501", CutKind::wholeSectors, 76, 5, 2},
    {4, "MB501", CutKind::wholeSectors, 77, 2, 2},
    {4, "MB502", CutKind::wholeSectors, 78, 3, 2},
    {4, "MA502", CutKind::wholeSectors, 78, 5, 2},
    {5, "MA600", CutKind::wholeSectors, 77, 1, 3},
    {5, "MB600", CutKind::wholeSectors, 77, 4, 3},
    {5, "MA601", CutKind::wholeSectors, 78, 2, 2},
    {5, "MB601", CutKind::wholeSectors, 78, 4, 2},
    {5, "MA602", CutKind::wholeSectors, 75, 3, 4},
    {5, "MB602", CutKind::wholeSectors, 76, 2, 4},
    {6, "DRIVER", CutKind::wholeSectors, 3, 4, 15},
    {6, "MA700", CutKind::wholeSectors, 67, 5, 2},
    {6, "MB700", CutKind::wholeSectors, 68, 2, 2},
    {6, "MA701", CutKind::wholeSectors, 68, 4, 2},
    {6, "MB701", CutKind::wholeSectors, 68, 4, 2},
    {6, "MA702", CutKind::wholeSectors, 69, 1, 8},
    {6, "MB702", CutKind::wholeSectors, 70, 4, 8},
    {6, "MA703", CutKind::wholeSectors, 72, 4, 2},
    {6, "MB703", CutKind::wholeSectors, 72, 2, 2},
    {6, "MA704", CutKind::wholeSectors, 63, 5, 10},
    {6, "MB704", CutKind::wholeSectors, 65, 5, 10},
    {6, "ADPCM", CutKind::wholeSectors, 7, 1, 235},
    {6, "V0000", CutKind::halfSector, 73, 1, 1},
    {6, "V0001", CutKind::halfSector, 73, 2, 1},
    {6, "V0002", CutKind::halfSector, 73, 3, 1},
    {6, "V0003", CutKind::halfSector, 73, 4, 1},
    {6, "V0004", CutKind::halfSector, 73, 5, 1},
    {6, "V0005", CutKind::halfSector, 74, 1, 1},
    {6, "V0006", CutKind::halfSector, 74, 2, 1},
};
// clang-format on

// Bytes of the file a row writes.
constexpr std::int32_t cutLength(const CutEntry& entry) {
  return entry.kind == CutKind::halfSector ? diskSet::sectorSize / 2
                                           : entry.sectorCount * diskSet::sectorSize;
}

// The row of the catalogue that writes file `name`, or -1 for a name it does not hold. The cut
// hands over the catalogue's own pointer, found without comparing a letter; a name from
// elsewhere is compared.
// The row of `entry`, when it is one of the catalogue's own rows; -1 otherwise.
inline std::int32_t catalogueRowOf(const CutEntry& entry) {
  const CutEntry* first = std::begin(cutCatalogue);
  return &entry >= first && &entry < std::end(cutCatalogue)
             ? static_cast<std::int32_t>(&entry - first)
             : -1;
}

inline std::int32_t catalogueRowOf(const char* name) {
  constexpr std::int32_t rows = static_cast<std::int32_t>(std::size(cutCatalogue));
  for (std::int32_t row = 0; row < rows; ++row) {
    if (cutCatalogue[row].name == name) {
      return row;
    }
  }
  for (std::int32_t row = 0; row < rows; ++row) {
    if (std::strcmp(cutCatalogue[row].name, name) == 0) {
      return row;
    }
  }
  return -1;
}

// The most sectors the run of a row reads: 235, ADPCM's.
constexpr std::int32_t longestRunSectors() {
  std::int32_t longest = 0;
  for (const CutEntry& entry : cutCatalogue) {
    longest = entry.sectorCount > longest ? entry.sectorCount : longest;
  }
  return longest;
}

// A file gathered whole fits in a buffer of one disk.
constexpr bool everyCutFitsOneDisk() {
  for (const CutEntry& entry : cutCatalogue) {
    if (cutLength(entry) > diskSet::diskBytes) {
      return false;
    }
  }
  return true;
}
static_assert(everyCutFitsOneDisk(), "a cut is larger than one disk");
