/*
 * Holds the cutCatalogue table to fixed figures and rules: rows and bytes per disk, sector ranges,
 * the form of names, and lookup by name. Each test walks the whole table independently, and most
 * name the row at fault in their messages.
 */
#include "cutter/catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

TEST(CatalogueTest, EachDiskHasItsRowsAndBytes) {
  struct DiskFigures {
    int rows;
    int bytes;
  };
  // The row counts add up to 82, the number of names expected further down, so a row added or
  // removed changes both.
  const DiskFigures expected[7] = {{10, 40960}, {17, 43008}, {12, 40960}, {12, 31744},
                                   {6, 16384},  {6, 18432},  {19, 308736}};
  DiskFigures found[7] = {};
  int previousDisk = 0;
  for (const CutEntry& entry : cutCatalogue) {
    // These two must be ASSERTs and come before the counting: starting from 0 they also rule out
    // negative disks, so entry.disk is a valid index into `found`.
    ASSERT_GE(entry.disk, previousDisk) << entry.name << ": the rows of a disk stand together";
    ASSERT_LE(entry.disk, 6) << entry.name;
    previousDisk = entry.disk;
    ++found[entry.disk].rows;
    found[entry.disk].bytes += cutLength(entry);
  }
  for (int disk = 0; disk < 7; ++disk) {
    SCOPED_TRACE(disk);
    EXPECT_EQ(found[disk].rows, expected[disk].rows);
    EXPECT_EQ(found[disk].bytes, expected[disk].bytes);
  }
}

TEST(CatalogueTest, RowsStayOnTheDiskAndOffItsIdentificationSector) {
  // Sectors are numbered through the whole disk, which lets a row run over the end of a track and
  // still be compared with one number.
  constexpr int idSectorIndex =
      diskSet::idTrack * diskSet::sectorsPerTrack + diskSet::idSector - diskSet::firstSector;
  for (const CutEntry& entry : cutCatalogue) {
    SCOPED_TRACE(entry.name);
    const int first =
        entry.track * diskSet::sectorsPerTrack + entry.startSector - diskSet::firstSector;
    EXPECT_GE(entry.startSector, diskSet::firstSector);
    EXPECT_LE(entry.startSector, diskSet::lastSector);
    EXPECT_GE(entry.sectorCount, 1);
    EXPECT_GE(first, 0);
    // The last sector counts, hence the -1: five sectors from index 355 end at 359. Every row must
    // end before the identification sector, not merely avoid it.
    EXPECT_LT(first + entry.sectorCount - 1, idSectorIndex);
    if (entry.kind == CutKind::halfSector) {
      EXPECT_EQ(entry.sectorCount, 1);
    }
  }
}

TEST(CatalogueTest, NamesAreDistinctUpperCaseWithoutExtension) {
  std::set<std::string> names;
  for (const CutEntry& entry : cutCatalogue) {
    SCOPED_TRACE(entry.name);
    const std::size_t length = std::strlen(entry.name);
    EXPECT_TRUE(length == 5 || length == 6);
    for (std::size_t i = 0; i < length; ++i) {
      // The cast is needed because passing a negative char to these functions is undefined.
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(entry.name[i])) ||
                  std::isdigit(static_cast<unsigned char>(entry.name[i])));
    }
    // insert gives false in `second` when the set already holds the name.
    EXPECT_TRUE(names.insert(entry.name).second) << "named twice";
  }
  EXPECT_EQ(names.size(), 82u);
}

// A row is found by the catalogue's own pointer to its name and by a copy of the name alike.
TEST(CatalogueTest, EachNameLeadsToItsRow) {
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(std::size(cutCatalogue)); ++row) {
    const std::string copy = cutCatalogue[row].name;
    EXPECT_EQ(catalogueRowOf(cutCatalogue[row].name), row);
    EXPECT_EQ(catalogueRowOf(copy.c_str()), row) << copy;
  }
  // "MA10" is only the beginning of a real name and "ma100" differs from one only in case: the
  // lookup must match whole names exactly and give -1 otherwise.
  EXPECT_EQ(catalogueRowOf("MA10"), -1);
  EXPECT_EQ(catalogueRowOf("ma100"), -1);
}

}  // namespace
