// The ImageDisk reader on files built byte by byte: every sector-data code, size tables, cylinder
// and head maps, the track each record is filed under, and files cut short or holding what the
// format does not define.
#include "imd/imd_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "io/byte_source.h"
#include "testimages/imd_builder.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using imdBuild::File;
using imdBuild::Sector;
using imdBuild::Track;

Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  }
  return bytes;
}

Sector sector(int r, std::uint8_t code, std::size_t size = 1024) {
  Sector s;
  s.r = static_cast<std::uint8_t>(r);
  s.code = code;
  s.data = pattern(size, static_cast<std::uint8_t>(r * 11 + code));
  s.fill = static_cast<std::uint8_t>(0x40 + r);
  s.size = static_cast<std::uint16_t>(size);
  return s;
}

Track track(int cylinder, int head, std::vector<Sector> sectors) {
  Track t;
  t.cylinder = static_cast<std::uint8_t>(cylinder);
  t.head = static_cast<std::uint8_t>(head);
  for (Sector& s : sectors) {
    s.c = t.cylinder;
    s.h = t.head;
  }
  t.sectors = std::move(sectors);
  return t;
}

// The two ways into the reader: bytes in memory, read in place, and a source read by copies.
enum class Source { inPlace, copies };

class ImdFileTest : public ::testing::TestWithParam<Source> {
 protected:
  void open(const File& file) { open(file.bytes()); }
  void open(const Bytes& bytes) {
    input = bytes;
    if (GetParam() == Source::inPlace) {
      memory = MemorySource(input.data(), static_cast<std::int64_t>(input.size()));
      reader.open(memory);
    } else {
      copies = std::make_unique<testSupport::FailingSource>(input, -1, -1, false);
      reader.open(*copies);
    }
    reader.selectImage(0);
  }

  // Reads sector (c, h, r, n) of track index `index`, at most a sector, and keeps its bytes.
  DiskImages::SectorRead read(int index, int c, int h, int r, int n = 3,
                              std::int32_t maxLength = 1024) {
    std::memset(room, 0xEE, sizeof room);
    const DiskImages::SectorRead got = reader.sector(index, c, h, r, n, room, maxLength);
    bytes.assign(got.bytes, got.bytes + got.length);
    return got;
  }

  std::vector<std::string> ids(int index) {
    unsigned char buffer[256 * 4];
    const std::int32_t length = reader.readSectorIds(index, buffer, sizeof buffer);
    std::vector<std::string> out;
    for (std::int32_t at = 0; at < length; at += 4) {
      out.push_back(std::to_string(buffer[at]) + "/" + std::to_string(buffer[at + 1]) + "/" +
                    std::to_string(buffer[at + 2]) + "/" + std::to_string(buffer[at + 3]));
    }
    return out;
  }

  Bytes input;
  MemorySource memory;
  std::unique_ptr<testSupport::FailingSource> copies;
  ImdFile reader;
  unsigned char room[2048];
  Bytes bytes;
};

INSTANTIATE_TEST_SUITE_P(BothSources, ImdFileTest,
                         ::testing::Values(Source::inPlace, Source::copies));

// Every data code: what a read gives and the status it carries. A compressed sector is made in
// the caller's room, its one byte filling it, as far as the read asks.
TEST_P(ImdFileTest, EachDataCodeReadsAsItsD88Status) {
  struct Case {
    std::uint8_t code;
    std::int32_t status;
    bool compressed;
    bool noData;
  };
  const Case cases[] = {
      {0x00, 0xF0, false, true},  {0x01, 0x00, false, false}, {0x02, 0x00, true, false},
      {0x03, 0x10, false, false}, {0x04, 0x10, true, false},  {0x05, 0xB0, false, false},
      {0x06, 0xB0, true, false},  {0x07, 0xB0, false, false}, {0x08, 0xB0, true, false},
  };
  File file;
  Track t = track(35, 1, {});
  for (const Case& c : cases) {
    t.sectors.push_back(sector(c.code + 1, c.code));
  }
  t = track(35, 1, t.sectors);
  file.tracks.push_back(t);
  open(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const Sector& s = t.sectors[c.code];
    for (const std::int32_t asked : {1024, 300}) {
      const DiskImages::SectorRead got = read(71, 35, 1, s.r, 3, asked);
      EXPECT_EQ(got.status, c.status);
      EXPECT_FALSE(got.failed);
      if (c.noData) {
        EXPECT_EQ(got.length, 0);
      } else if (c.compressed) {
        EXPECT_EQ(got.bytes, room) << "made in the caller's room";
        EXPECT_EQ(bytes, Bytes(static_cast<std::size_t>(asked), s.fill));
        EXPECT_EQ(room[asked], 0xEE) << "nothing past what was asked";
      } else {
        EXPECT_EQ(bytes, d88Build::prefix(s.data, static_cast<std::size_t>(asked)));
      }
    }
  }
}

// A size table gives each sector its size, and N the smallest size code that holds it; a
// sector smaller than its N reads short, as a D88 record with a smaller data size does.
TEST_P(ImdFileTest, ASizeTableSizesEachSector) {
  Track t = track(0, 0,
                  {sector(1, 0x01, 128), sector(2, 0x01, 1024), sector(3, 0x01, 300),
                   sector(4, 0x02, 512), sector(5, 0x01, 0)});
  t.sizeCode = 0xFF;
  File file;
  file.tracks = {t, track(0, 1, {sector(1, 0x01)})};
  open(file);
  EXPECT_EQ(ids(0),
            (std::vector<std::string>{"0/0/1/0", "0/0/2/3", "0/0/3/2", "0/0/4/2", "0/0/5/0"}));
  EXPECT_EQ(read(0, 0, 0, 1, 0).length, 128);
  EXPECT_EQ(bytes, t.sectors[0].data);
  EXPECT_EQ(read(0, 0, 0, 2, 3).length, 1024);
  EXPECT_EQ(bytes, t.sectors[1].data);
  EXPECT_EQ(read(0, 0, 0, 3, 2).length, 300);
  EXPECT_EQ(bytes, t.sectors[2].data);
  EXPECT_EQ(read(0, 0, 0, 4, 2).length, 512);
  EXPECT_EQ(bytes, Bytes(512, t.sectors[3].fill));
  EXPECT_EQ(read(0, 0, 0, 5, 0).length, 0);
  EXPECT_EQ(read(0, 0, 0, 3, 3).length, 0) << "N 3 is not this sector's";
  EXPECT_EQ(read(1, 0, 1, 1).length, 1024) << "the next track is found past the table";
  EXPECT_EQ(reader.walkEnd(0), DiskImages::WalkEnd::countReached);
}

// A track is filed under the cylinder and head its record names, in whatever order the file
// holds them, and its sectors are found by the C and H of its maps; a second record of the same
// cylinder and head is passed over.
TEST_P(ImdFileTest, TracksAreFiledByTheirRecordAndSectorsFoundByTheirMaps) {
  Track mapped = track(5, 1, {sector(1, 0x01), sector(2, 0x01)});
  mapped.cylinderMap = true;
  mapped.headMap = true;
  mapped.sectors[0].c = 7;
  mapped.sectors[0].h = 0;
  mapped.sectors[1].c = 5;
  mapped.sectors[1].h = 1;
  Track later = track(5, 1, {sector(1, 0x01)});
  later.sectors[0].data = pattern(1024, 0x99);
  File file;
  file.tracks = {track(39, 1, {sector(5, 0x01)}), mapped, later, track(0, 0, {sector(1, 0x01)})};
  open(file);
  EXPECT_EQ(ids(11), (std::vector<std::string>{"7/0/1/3", "5/1/2/3"}));
  EXPECT_EQ(read(11, 7, 0, 1).length, 1024);
  EXPECT_EQ(bytes, mapped.sectors[0].data);
  EXPECT_EQ(read(11, 5, 1, 1).length, 0) << "its map names C 7 H 0";
  EXPECT_EQ(read(11, 5, 1, 2).length, 1024);
  EXPECT_EQ(read(79, 39, 1, 5).length, 1024);
  EXPECT_EQ(bytes, file.tracks[0].sectors[0].data);
  EXPECT_EQ(read(0, 0, 0, 1).length, 1024) << "a track after the repeated one";
  EXPECT_EQ(read(10, 5, 0, 1).length, 0);
  EXPECT_NE(reader.trackOffset(11), 0);
  EXPECT_EQ(reader.trackOffset(10), 0);
  EXPECT_EQ(reader.walkEnd(10), DiskImages::WalkEnd::noTrack);
  EXPECT_EQ(reader.imageCount(), 1);
  EXPECT_EQ(reader.image(0).size, static_cast<std::int64_t>(input.size()));
  EXPECT_STREQ(reader.image(0).name, "");
}

// Of the sectors of a track with the same ID, the first the dump does not mark bad is read, or
// the first when it marks all.
TEST_P(ImdFileTest, ARepeatedIdReadsTheFirstGoodCopy) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
    std::size_t read;
  };
  const Case cases[] = {
      {"good first", {0x01, 0x05}, 0},
      {"marked first", {0x05, 0x01}, 1},
      {"unavailable first", {0x00, 0x03}, 1},
      {"all marked", {0x06, 0x05, 0x00}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Sector> sectors;
    for (const std::uint8_t code : c.codes) {
      sectors.push_back(sector(1, code));
      sectors.back().data = pattern(1024, static_cast<std::uint8_t>(sectors.size()));
      sectors.back().fill = static_cast<std::uint8_t>(sectors.size());
    }
    File file;
    file.tracks = {track(0, 0, sectors)};
    open(file);
    const DiskImages::SectorRead got = read(0, 0, 0, 1);
    const Sector& expected = sectors[c.read];
    EXPECT_EQ(got.status, imd::statusOf(expected.code));
    EXPECT_EQ(bytes, expected.code % 2 == 1 ? expected.data : Bytes(1024, expected.fill));
  }
}

// The media type a disk read as the tracks were is given: 2D for this set.
TEST_P(ImdFileTest, TheMediaTypeFollowsTheTracks) {
  struct Case {
    std::uint8_t mode;
    int highestCylinder;
    bool bothHeads;
    std::int32_t type;
  };
  const Case cases[] = {{5, 39, true, 0x00}, {4, 39, true, 0x00},  {3, 79, true, 0x20},
                        {5, 79, true, 0x10}, {5, 39, false, 0x30}, {2, 79, false, 0x40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    File file;
    file.tracks = {track(0, 0, {sector(1, 0x01)}),
                   track(c.highestCylinder, c.bothHeads ? 1 : 0, {sector(1, 0x01)})};
    file.tracks[0].mode = c.mode;
    open(file);
    EXPECT_EQ(reader.image(0).mediaType, c.type);
  }
}

// What a hostile or damaged file holds is read as far as it is whole, and never past its end:
// how many tracks are filed, whether track 1's sector 2 gives bytes, and how its walk ends.
TEST_P(ImdFileTest, ADamagedFileIsReadAsFarAsItIsWhole) {
  const File whole = [] {
    File file;
    file.tracks = {track(0, 0, {sector(1, 0x01)}), track(0, 1, {sector(1, 0x02), sector(2, 0x01)}),
                   track(1, 0, {sector(1, 0x01)})};
    return file;
  }();
  const std::size_t wholeSize = whole.bytes().size();
  struct Case {
    const char* name;
    Bytes bytes;
    std::int32_t imageCount;
    std::vector<int> filed;  // of track indexes 0, 1 and 2
    std::int32_t sectorTwo;  // bytes track 1's sector 2 gives
    DiskImages::WalkEnd trackOneEnds;
  };
  std::vector<Case> cases;
  using End = DiskImages::WalkEnd;
  cases.push_back({"whole", whole.bytes(), 1, {1, 1, 1}, 1024, End::countReached});
  cases.push_back({"no signature",
                   [&] {
                     Bytes b = whole.bytes();
                     b[3] = '_';
                     return b;
                   }(),
                   0,
                   {0, 0, 0},
                   0,
                   End::noTrack});
  Bytes noHeaderEnd = {'I', 'M', 'D', ' '};
  noHeaderEnd.resize(70000, 'x');
  cases.push_back({"no end of the header", noHeaderEnd, 1, {0, 0, 0}, 0, End::noTrack});
  // Track 1 starts at t1: five opening bytes, its map of two, sector 1's code and fill, then
  // sector 2's code and data; track 2 follows at t2.
  const std::size_t t2 = wholeSize - 1031;
  const std::size_t t1 = t2 - 1034;
  const Bytes wholeBytes = whole.bytes();
  cases.push_back({"cut inside track 2's opening bytes",
                   d88Build::prefix(wholeBytes, t2 + 3),
                   1,
                   {1, 1, 0},
                   1024,
                   End::countReached});
  cases.push_back({"cut inside track 1's last sector",
                   d88Build::prefix(wholeBytes, t1 + 10 + 324),
                   1,
                   {1, 1, 0},
                   324,
                   End::inputEnds});
  cases.push_back({"cut before track 1's last data code",
                   d88Build::prefix(wholeBytes, t1 + 9),
                   1,
                   {1, 1, 0},
                   0,
                   End::inputEnds});
  cases.push_back({"cut inside track 1's maps",
                   d88Build::prefix(wholeBytes, t1 + 6),
                   1,
                   {1, 0, 0},
                   0,
                   End::noTrack});
  File badCode = whole;
  badCode.tracks[1].sectors[0].code = 0x09;
  cases.push_back({"a data code above 8", badCode.bytes(), 1, {1, 1, 0}, 0, End::inputEnds});
  for (const std::uint8_t sizeCode : {std::uint8_t{7}, std::uint8_t{0xFE}}) {
    File badSize = whole;
    badSize.tracks[1].sizeCode = sizeCode;
    cases.push_back(
        {"a size code the format lacks", badSize.bytes(), 1, {1, 0, 0}, 0, End::noTrack});
  }
  File badMode = whole;
  badMode.tracks[1].mode = 6;
  cases.push_back({"a mode above 5", badMode.bytes(), 1, {1, 0, 0}, 0, End::noTrack});
  File headTwo = whole;
  headTwo.tracks[1].head = 2;
  cases.push_back(
      {"a head above 1 is walked over", headTwo.bytes(), 1, {1, 0, 1}, 0, End::noTrack});
  File countTooHigh = whole;
  countTooHigh.tracks[2].sectorCountField = 255;
  cases.push_back({"a sector count of 255 past the end",
                   countTooHigh.bytes(),
                   1,
                   {1, 1, 1},
                   1024,
                   End::countReached});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.bytes);
    EXPECT_EQ(reader.imageCount(), c.imageCount);
    for (int index = 0; index < 3; ++index) {
      EXPECT_EQ(reader.trackOffset(index) != 0, c.filed[static_cast<std::size_t>(index)] != 0)
          << "track " << index;
    }
    EXPECT_EQ(read(1, 0, 1, 2).length, c.sectorTwo);
    if (c.sectorTwo > 0) {
      EXPECT_EQ(bytes, d88Build::prefix(whole.tracks[1].sectors[1].data,
                                        static_cast<std::size_t>(c.sectorTwo)));
    }
    EXPECT_EQ(reader.walkEnd(1), c.trackOneEnds);
    // A read of every sector ID the file may name stays inside it.
    for (int index = 0; index < 3; ++index) {
      for (const std::string& id : ids(index)) {
        EXPECT_FALSE(id.empty());
      }
      for (int r = 0; r < 256; r += 51) {
        read(index, index / 2, index % 2, r);
      }
    }
  }
}

// A track of 255 sectors, every ID the same, is read and listed whole: the first good one wins.
TEST_P(ImdFileTest, ATrackOf255SectorsIsReadWhole) {
  std::vector<Sector> sectors(255, sector(1, 0x06, 128));
  sectors[200] = sector(1, 0x02, 128);
  sectors[200].fill = 0x77;
  Track t = track(0, 0, sectors);
  t.sizeCode = 0;
  File file;
  file.tracks = {t};
  open(file);
  EXPECT_EQ(ids(0).size(), 255u);
  unsigned char listed[16];
  EXPECT_EQ(reader.readSectorIds(0, listed, 9), 12) << "while fewer than asked are written";
  const DiskImages::SectorRead got = read(0, 0, 0, 1, 0);
  EXPECT_EQ(got.status, 0x00);
  EXPECT_EQ(bytes, Bytes(128, 0x77));
}

}  // namespace
