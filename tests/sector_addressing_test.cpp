// How a read finds its sector: by the track it names and all four ID bytes, whatever other
// tracks hold and whatever values the ID bytes take.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d88/d88_file.h"
#include "io/byte_source.h"
#include "testimages/d88_builder.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using d88Build::SectorRecord;

SectorRecord record(int c, int h, int r, int n, std::uint8_t fill) {
  SectorRecord result;
  result.c = static_cast<std::uint8_t>(c);
  result.h = static_cast<std::uint8_t>(h);
  result.r = static_cast<std::uint8_t>(r);
  result.n = static_cast<std::uint8_t>(n);
  result.data = Bytes(64, fill);
  return result;
}

// The first byte of sector (track, c, h, r, n) of the one image in `bytes`, or -1 when the
// read finds nothing.
int firstByte(D88File& reader, int track, int c, int h, int r, int n) {
  unsigned char room = 0;
  const DiskImages::SectorRead read = reader.sector(track, c, h, r, n, &room, 1);
  return read.length == 1 ? read.bytes[0] : -1;
}

TEST(SectorAddressingTest, TracksThatShareTheirIdsReadTheirOwnData) {
  // Some converters write every track with C = 0 and H = 0: the IDs repeat from track to
  // track, and only the track index tells the sectors apart. Short tracks and tracks longer
  // than a plain scan of the records covers, read in both orders.
  for (const int recordsPerTrack : {5, 40}) {
    SCOPED_TRACE(recordsPerTrack);
    Image image;
    for (int track = 0; track < 3; ++track) {
      for (int r = 1; r <= recordsPerTrack; ++r) {
        image.tracks[track].push_back(
            record(0, 0, r, 3, static_cast<std::uint8_t>(track * 60 + r)));
      }
    }
    const Bytes bytes = image.bytes();
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2, 1, 0}, {2, 1, 0, 2}}) {
      MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      D88File reader;
      reader.open(source);
      ASSERT_TRUE(reader.selectImage(0));
      for (const int track : order) {
        for (const int r : {recordsPerTrack, 1, recordsPerTrack / 2 + 1}) {
          EXPECT_EQ(firstByte(reader, track, 0, 0, r, 3), track * 60 + r)
              << "track " << track << " R " << r;
        }
      }
    }
  }
}

TEST(SectorAddressingTest, EveryIdByteValueIsReadable) {
  struct IdCase {
    int c, h, r, n;
  };
  const IdCase cases[] = {
      {0, 0, 255, 3}, {255, 0, 1, 3},       {0, 255, 1, 3},
      {0, 0, 1, 255}, {255, 255, 255, 255}, {0, 0, 0, 0},
  };
  Image image;
  std::uint8_t fill = 1;
  for (const IdCase& c : cases) {
    image.tracks[7].push_back(record(c.c, c.h, c.r, c.n, fill++));
  }
  const Bytes bytes = image.bytes();
  MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  D88File reader;
  reader.open(source);
  ASSERT_TRUE(reader.selectImage(0));
  fill = 1;
  for (const IdCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c << " " << c.h << " " << c.r << " " << c.n);
    EXPECT_EQ(firstByte(reader, 7, c.c, c.h, c.r, c.n), fill++);
  }
  // Values no ID byte can hold find nothing.
  EXPECT_EQ(firstByte(reader, 7, 0, 0, 256 + 255, 3), -1);
  EXPECT_EQ(firstByte(reader, 7, 0, 0, -1, 3), -1);
}

}  // namespace
