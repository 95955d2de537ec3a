// Raw sector images of the set: each sector found where track order puts it, in every image of
// the file, and nothing else found; a file of another size holds none.
#include "raw/raw_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/byte_source.h"
#include "testimages/imd_builder.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;

// Two different disks are laid end to end, so a read that lands in the wrong image can show up as
// a mismatch of bytes.
TEST(RawImagesTest, SectorsAreFoundInTrackOrderInEveryImage) {
  const d88Build::Image first = d88Build::setDisk(2);
  const d88Build::Image second = d88Build::setDisk(5);
  const Bytes bytes = d88Build::concatenate({imdBuild::rawOf(first), imdBuild::rawOf(second)});
  // The same checks run on memory and on a source that goes through copies, so the result may not
  // depend on how the source hands out its bytes.
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "by copies");
    MemorySource memory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    testSupport::FailingSource copies(bytes, -1, -1, false);
    RawImages reader;
    // The cast gives both arms of the conditional the common type ByteSource; without it the two
    // source classes have none and this does not compile.
    reader.open(inPlace ? static_cast<ByteSource&>(memory) : copies);
    ASSERT_EQ(reader.imageCount(), 2);
    EXPECT_EQ(reader.image(1).start, diskSet::diskBytes);
    EXPECT_EQ(reader.image(1).size, diskSet::diskBytes);
    EXPECT_EQ(reader.unreadImagesAt(), -1);
    // sector() is given no image number, so the reads below rely on image(index) having been
    // called first for the image they expect.
    for (const auto& [index, image] : {std::make_pair(0, &first), std::make_pair(1, &second)}) {
      EXPECT_EQ(reader.image(index).mediaType, 0x00);
      // Cylinder and head follow from the track number: track 71 is C 35 H 1, track 70 is C 35 H
      // 0.
      for (const std::int32_t track : {0, 1, 2, 41, 70, 71, diskSet::idTrack}) {
        for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
          unsigned char room[diskSet::sectorSize];
          // The limit of 1000 is below the sector size, so the length returned must be the limit
          // and not the whole sector.
          const DiskImages::SectorRead got =
              reader.sector(track, track / 2, track % 2, r, diskSet::sizeCode, room, 1000);
          ASSERT_EQ(got.length, 1000) << "track " << track << " sector " << r;
          // The data is taken through got.bytes, not room, because a source read in place need not
          // fill room.
          EXPECT_EQ(Bytes(got.bytes, got.bytes + got.length),
                    d88Build::prefix(*image->sectorData(track, r), 1000))
              << "track " << track << " sector " << r;
          EXPECT_EQ(got.status, sectorStatus::normal);
        }
      }
    }
  }
}

// Only the IDs a disk of the set holds are found, and listed.
TEST(RawImagesTest, OnlyTheSetsSectorsAreFound) {
  const Bytes bytes = imdBuild::rawOf(d88Build::setDisk(0));
  MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  RawImages reader;
  reader.open(source);
  reader.selectImage(0);
  struct Case {
    std::int32_t track, c, h, r, n;
  };
  // Track 71 holds C 35 H 1 R 1 to 5 N 3. The first five cases each get one of these wrong, with R
  // 0 and 6 just past either end; the last two lie just outside the tracks.
  const Case absent[] = {{71, 35, 0, 1, 3}, {71, 34, 1, 1, 3}, {71, 35, 1, 0, 3}, {71, 35, 1, 6, 3},
                         {71, 35, 1, 1, 2}, {80, 40, 0, 1, 3}, {-1, 0, 0, 1, 3}};
  for (const Case& c : absent) {
    unsigned char room[diskSet::sectorSize];
    EXPECT_EQ(reader.sector(c.track, c.c, c.h, c.r, c.n, room, diskSet::sectorSize).length, 0)
        << c.track << " " << c.c << " " << c.h << " " << c.r << " " << c.n;
  }
  unsigned char ids[32];
  // Five IDs of four bytes, C H R N, make 20. The assertion comes before the comparison because
  // ids is uninitialised until filled.
  ASSERT_EQ(reader.readSectorIds(71, ids, 20), 20);
  const unsigned char expected[] = {35, 1, 1,  3, 35, 1, 2,  3, 35, 1,
                                    3,  3, 35, 1, 4,  3, 35, 1, 5,  3};
  EXPECT_EQ(std::memcmp(ids, expected, sizeof expected), 0);
  // An offset of 0 means no track, so track 0 must report another value although its data comes
  // first in the image.
  EXPECT_NE(reader.trackOffset(0), 0);
  EXPECT_TRUE(reader.isTrackInside(diskSet::idTrack));
  EXPECT_EQ(reader.trackOffset(diskSet::trackSides), 0);
  EXPECT_EQ(reader.walkEnd(0), DiskImages::WalkEnd::countReached);
  EXPECT_EQ(reader.walkEnd(diskSet::trackSides), DiskImages::WalkEnd::noTrack);
}

TEST(RawImagesTest, OnlyAWholeMultipleOfADiskHoldsImages) {
  struct Case {
    std::int64_t size;
    std::int32_t images;
  };
  const Case cases[] = {{0, 0},
                        {diskSet::diskBytes - 1, 0},
                        {diskSet::diskBytes + 1, 0},
                        {diskSet::diskBytes, 1},
                        {7 * std::int64_t{diskSet::diskBytes}, 7}};
  for (const Case& c : cases) {
    // Zero bytes are enough here, as the count of images follows from the size alone.
    const Bytes bytes(static_cast<std::size_t>(c.size), 0);
    MemorySource source(bytes.data(), c.size);
    RawImages reader;
    reader.open(source);
    EXPECT_EQ(reader.imageCount(), c.images) << c.size;
    EXPECT_EQ(reader.selectImage(0), c.images > 0);
  }
}

}  // namespace
