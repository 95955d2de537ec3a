#include "d88/d88_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "io/byte_source.h"
#include "platform/files.h"
#include "testimages/d88_builder.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using d88Build::prefix;
using d88Build::SectorRecord;
using testSupport::TempDir;

Bytes filled(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(seed + i * 3);
  }
  return bytes;
}

SectorRecord record(int c, int h, int r, int n, Bytes data) {
  SectorRecord result;
  result.c = static_cast<std::uint8_t>(c);
  result.h = static_cast<std::uint8_t>(h);
  result.r = static_cast<std::uint8_t>(r);
  result.n = static_cast<std::uint8_t>(n);
  result.data = std::move(data);
  return result;
}

Image headerOnly() {
  return Image{};
}

Bytes repeated(const Bytes& image, int times) {
  return d88Build::concatenate(std::vector<Bytes>(static_cast<std::size_t>(times), image));
}

// The ways into the reader: a file, bytes in memory, and a source read by copies alone, as a
// file that cannot be mapped is.
enum class Source { file, bytes, copies };

const char* nameOf(Source source) {
  return source == Source::file ? "file" : source == Source::bytes ? "bytes" : "copies";
}

class D88FileTest : public ::testing::Test {
 protected:
  // Opens `bytes` with the reader under test, from memory, by copies, or written to a file
  // first.
  void open(const Bytes& bytes, Source source = Source::bytes) {
    input = bytes;
    if (source == Source::bytes) {
      memory = MemorySource(input.data(), static_cast<std::int64_t>(input.size()));
      ASSERT_TRUE(reader.open(memory));
      return;
    }
    if (source == Source::copies) {
      copies = std::make_unique<testSupport::FailingSource>(input, -1, -1, false);
      ASSERT_TRUE(reader.open(*copies));
      return;
    }
    testSupport::writeFile(temp.file("input.d88"), bytes);
    ASSERT_FALSE(file.open(temp.file("input.d88").c_str()));
    ASSERT_TRUE(reader.open(file));
  }

  // Reads sector (c, h, r, n) of track index `track`, at most `maxLength` bytes, and keeps its
  // status and whether a read of the source failed in `last`.
  Bytes readSectorBytes(int track, int c, int h, int r, int n, int maxLength) {
    Bytes room(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1), 0xEE);
    last = reader.sector(track, c, h, r, n, room.data(), maxLength);
    return Bytes(last.bytes, last.bytes + last.length);
  }

  TempDir temp;
  Bytes input;
  MemorySource memory;
  std::unique_ptr<testSupport::FailingSource> copies;
  platform::FileSource file;
  D88File reader;
  DiskImages::SectorRead last{};
};

// --- Scanning a file for images ---------------------------------------------------------------

struct ScanCase {
  const char* what;
  Bytes file;
  std::int32_t images;
};

Image withImageSize(std::int32_t size) {
  Image image;
  image.imageSizeField = size;
  return image;
}

TEST_F(D88FileTest, ScanCountsCompleteHeadersLaidEndToEnd) {
  const Bytes one = headerOnly().bytes();
  const Bytes sized = d88Build::setDisk(0).bytes();
  const std::vector<ScanCase> cases = {
      {"empty file", {}, 0},
      {"100 bytes", Bytes(100, 0x41), 0},
      {"one byte short of a header", Bytes(687, 0), 0},
      {"one header alone", one, 1},
      {"two images and 100 stray bytes", d88Build::concatenate({sized, one, Bytes(100, 7)}), 2},
      {"688 trailing bytes are one more header", d88Build::concatenate({one, Bytes(688, 1)}), 2},
      {"more than 64 images", repeated(one, 65), 64},
      {"image size 0 names the same image again and again", withImageSize(0).bytes(), 64},
      {"image size pointing before the file start",
       d88Build::concatenate({one, withImageSize(-1000).bytes()}), 2},
      {"image size pointing past 2 GiB",
       d88Build::concatenate({one, withImageSize(0x7FFFFFFF).bytes()}), 2},
      {"negative image size stepping back to a header",
       d88Build::concatenate({one, withImageSize(-688).bytes()}), 2},
      // A first header no D88 image has: the file holds none.
      {"text", Bytes(2000, 'x'), 0},
      {"a media type no writer gives",
       [] {
         Image image = d88Build::setDisk(0);
         image.mediaType = 0x0F;
         return image.bytes();
       }(),
       0},
      {"a track table that points outside the file",
       [] {
         Image image = d88Build::setDisk(0);
         for (std::int32_t track = 0; track < 164; ++track) {
           image.trackOffsetOverrides[track] = 0x40000000;
         }
         return image.bytes();
       }(),
       0},
      {"no track and a size far past the file", withImageSize(0x7FFFFFFF).bytes(), 0},
      {"a corrupt size, tracks inside the file",
       [] {
         Image image = d88Build::setDisk(0);
         image.imageSizeField = static_cast<std::int32_t>(0xFFFFFFF0u);
         return image.bytes();
       }(),
       1},
  };
  for (const Source source : {Source::file, Source::bytes, Source::copies}) {
    SCOPED_TRACE(nameOf(source));
    for (const ScanCase& scan : cases) {
      SCOPED_TRACE(scan.what);
      open(scan.file, source);
      EXPECT_EQ(reader.imageCount(), scan.images);
      EXPECT_EQ(reader.fileLength(), static_cast<std::int64_t>(scan.file.size()));
      reader.close();
    }
  }
}

TEST_F(D88FileTest, ImagesAreFoundByTheirOwnSizeFields) {
  // Two set disks of different sizes: the second image starts where the first one's size says.
  Image small = d88Build::setDisk(1);
  small.tracks.erase(3);
  const Bytes first = small.bytes(), second = d88Build::setDisk(2).bytes();
  open(d88Build::concatenate({first, second}));
  ASSERT_EQ(reader.imageCount(), 2);
  EXPECT_EQ(reader.fileLength(), static_cast<std::int64_t>(first.size() + second.size()));
  EXPECT_EQ(reader.imageOffset(1), static_cast<std::int32_t>(first.size()));
  EXPECT_EQ(reader.imageOffset(2), -1);
  EXPECT_EQ(reader.trackOffset(0), 0) << "no image selected yet";
  ASSERT_TRUE(reader.selectImage(1));
  EXPECT_EQ(reader.imageSize(), static_cast<std::int32_t>(second.size()));
  EXPECT_EQ(reader.trackOffset(0), d88::headerSize);
  EXPECT_EQ(readSectorBytes(3, 1, 1, 2, 3, 1024), *d88Build::setDisk(2).sectorData(3, 2));
}

TEST_F(D88FileTest, MissingFilesAndDirectoriesDoNotOpen) {
  EXPECT_EQ(file.open(temp.file("missing.d88").c_str()).default_error_condition(),
            std::errc::no_such_file_or_directory);
  EXPECT_TRUE(file.open(temp.work().string().c_str()));
  EXPECT_FALSE(reader.selectImage(0));
  EXPECT_EQ(reader.imageCount(), 0);
}

TEST_F(D88FileTest, ClosingLeavesNothingReadable) {
  open(d88Build::setDisk(0).bytes());
  ASSERT_TRUE(reader.selectImage(0));
  reader.close();
  EXPECT_EQ(reader.imageCount(), 0);
  EXPECT_EQ(reader.image(0).mediaType, -1);
  EXPECT_EQ(readSectorBytes(0, 0, 0, 1, 3, 1024).size(), 0u);
  unsigned char ids[8];
  EXPECT_EQ(reader.readSectorIds(0, ids, 8), 0);
  EXPECT_FALSE(reader.selectImage(0));
}

// --- Selecting an image -----------------------------------------------------------------------

TEST_F(D88FileTest, SelectingOutsideTheImagesClearsTheSelection) {
  open(d88Build::concatenate({d88Build::setDisk(0).bytes(), d88Build::setDisk(1).bytes()}));
  for (std::int32_t index : {2, -1, 64}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_FALSE(reader.selectImage(index));
    const DiskImages::Image outside = reader.image(index);
    EXPECT_EQ(outside.start, -1);
    EXPECT_STREQ(outside.name, "");
    EXPECT_EQ(outside.mediaType, -1);
    EXPECT_EQ(readSectorBytes(0, 0, 0, 1, 3, 1024).size(), 0u);
  }
}

TEST_F(D88FileTest, SelectionTakesNameAndMediaTypeFromTheHeader) {
  // A type a D88 writer gives opens the file; later images may hold any.
  const auto mediaTypeOf = [](std::size_t i) {
    return static_cast<std::uint8_t>(i == 0 ? 0x20 : 0x10 * i + 0x0F);
  };
  struct NameCase {
    Bytes raw;
    std::string expected;
  };
  const std::vector<NameCase> cases = {
      {Bytes(17, 'N'), std::string(16, 'N')},  // no terminator within the 17 bytes
      {Bytes{'A', 'B', 0, 'C', 'D'}, "AB"},
      {Bytes(16, 'X'), std::string(16, 'X')},
      {Bytes{0x83, 0x74, 0x83, 0x40}, "\x83\x74\x83\x40"},
      {Bytes{}, ""},
  };
  std::vector<Bytes> images;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Image image;
    image.name = cases[i].raw;
    image.mediaType = mediaTypeOf(i);
    images.push_back(image.bytes());
  }
  open(d88Build::concatenate(images));
  // In file order, so a shorter name follows a longer one and must not keep its tail.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const DiskImages::Image image = reader.image(static_cast<std::int32_t>(i));
    EXPECT_EQ(std::string(image.name), cases[i].expected);
    EXPECT_EQ(image.name[16], '\0');
    EXPECT_EQ(image.mediaType, mediaTypeOf(i));
  }
}

// --- Reading one sector -----------------------------------------------------------------------

TEST_F(D88FileTest, ReadSectorMatchesAllFourIdBytesAndWalksByDataSize) {
  const Bytes a = filled(1024, 1), b = filled(1024, 2), c = filled(1024, 3);
  const Bytes shortData = filled(256, 4), e = filled(1024, 5), f = filled(1024, 6);
  Image image;
  image.tracks[0] = {record(0, 0, 1, 3, a), record(0, 0, 2, 3, b), record(0, 0, 2, 3, c)};
  // Data size 256 under N 3: the next record starts 256 bytes on, not 1024.
  image.tracks[1] = {record(0, 1, 1, 3, shortData), record(0, 1, 2, 3, e)};
  // A first record whose sector count is 0 ends the walk before anything is compared.
  image.tracks[2] = {record(1, 0, 1, 3, a)};
  image.tracks[2][0].sectorCountField = 0;
  // The count of the record just read ends the walk: the second record says 1, so the third
  // record is never reached.
  image.tracks[3] = {record(1, 1, 1, 3, a), record(1, 1, 2, 3, f), record(1, 1, 3, 3, c)};
  image.tracks[3][1].sectorCountField = 1;
  image.tracks[4] = {record(2, 0, 1, 3, a)};
  image.tracks[5] = {record(2, 1, 1, 3, a)};
  image.tracks[6] = {record(3, 0, 1, 3, a)};
  image.trackOffsetOverrides[4] = 0;           // marked absent although its data is there
  image.trackOffsetOverrides[5] = 0x7FFFFFF0;  // beyond the image size
  image.trackOffsetOverrides[6] = -100;        // before the start of the file
  open(image.bytes());
  ASSERT_TRUE(reader.selectImage(0));

  struct ReadCase {
    const char* what;
    int track, c, h, r, n, maxLength;
    Bytes expected;
  };
  const std::vector<ReadCase> cases = {
      {"whole sector", 0, 0, 0, 1, 3, 1024, a},
      {"first byte only", 0, 0, 0, 1, 3, 1, prefix(a, 1)},
      {"first of two records with one ID", 0, 0, 0, 2, 3, 1024, b},
      {"wrong N", 0, 0, 0, 1, 2, 1024, {}},
      {"wrong C", 0, 1, 0, 1, 3, 1024, {}},
      {"wrong H", 0, 0, 1, 1, 3, 1024, {}},
      {"data shorter than asked", 1, 0, 1, 1, 3, 1024, shortData},
      {"record after a short one", 1, 0, 1, 2, 3, 1024, e},
      {"sector count 0", 2, 1, 0, 1, 3, 1024, {}},
      {"record that carries the short count", 3, 1, 1, 2, 3, 1024, f},
      {"record past the short count", 3, 1, 1, 3, 3, 1024, {}},
      {"track offset 0", 4, 2, 0, 1, 3, 1024, {}},
      {"track offset beyond the image", 5, 2, 1, 1, 3, 1024, {}},
      {"track offset before the file", 6, 3, 0, 1, 3, 1024, {}},
      {"track not in the image", 7, 3, 1, 1, 3, 1024, {}},
      {"track index -1", -1, 0, 0, 1, 3, 1024, {}},
      {"track index 164", 164, 0, 0, 1, 3, 1024, {}},
      {"maxLength 0", 0, 0, 0, 1, 3, 0, {}},
      {"negative maxLength", 0, 0, 0, 1, 3, -5, {}},
      {"C of 256, which no ID byte holds", 1, 256, 0, 1, 3, 1024, {}},
      {"negative R", 0, 0, 0, -255, 3, 1024, {}},
  };
  // The reader remembers how far it walked each track: the order of the reads, or the track
  // read before, must not change what any read finds.
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "read backwards" : "read forwards");
    ASSERT_TRUE(reader.selectImage(0));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const ReadCase& read = cases[backwards ? cases.size() - 1 - i : i];
      SCOPED_TRACE(read.what);
      EXPECT_EQ(readSectorBytes(read.track, read.c, read.h, read.r, read.n, read.maxLength),
                read.expected);
    }
  }
}

TEST_F(D88FileTest, LongTracksReadTheSameInAnyOrder) {
  // Tracks of many records, so that the remembered walk needs more than a short list; the last
  // record repeats an earlier ID, which must never be the one a read finds.
  constexpr int records = 300;
  Image image;
  for (int track : {0, 1}) {
    for (int r = 0; r < records; ++r) {
      image.tracks[track].push_back(
          record(track, r % 2, r / 2, 3, filled(32, std::uint8_t(r + track))));
    }
    image.tracks[track].push_back(record(track, 1, 7, 3, filled(32, 0xAA)));
  }
  open(image.bytes());
  ASSERT_TRUE(reader.selectImage(0));
  const auto readAll = [&](int track, bool backwards) {
    for (int i = 0; i < records; ++i) {
      const int r = backwards ? records - 1 - i : i;
      ASSERT_EQ(readSectorBytes(track, track, r % 2, r / 2, 3, 64),
                filled(32, std::uint8_t(r + track)))
          << "track " << track << " record " << r;
    }
  };
  readAll(0, false);
  readAll(1, true);
  readAll(0, true);
  readAll(1, false);
  EXPECT_TRUE(readSectorBytes(0, 0, 0, records, 3, 64).empty());
}

// Of the records of a walk with the sought ID, the first the dump does not mark bad is read, or,
// when it marks every one, the first; the status read is that record's own. The same in a short
// walk, read record by record, and in long ones, which the reader remembers.
TEST_F(D88FileTest, AMarkedCopyIsReadOnlyWhenNoCopyIsUnmarked) {
  struct Copy {
    std::uint8_t status;
    std::uint8_t fill;  // its data, which is never a status byte
  };
  struct MarkCase {
    const char* what;
    std::vector<Copy> copies;
    std::size_t read;  // the copy read
  };
  const MarkCase cases[] = {
      {"one copy, marked", {{0xB0, 1}}, 0},
      {"a marked copy, then a good one", {{0xB0, 1}, {0x00, 2}}, 1},
      {"marked copies only", {{0xA0, 1}, {0xF0, 2}}, 0},
      {"deleted data, which is no mark", {{0x10, 1}, {0x00, 2}}, 0},
  };
  for (const int before : {3, 40, 300}) {  // records ahead of the copies
    for (const MarkCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(before) + " records");
      Image image;
      for (int i = 0; i < before; ++i) {
        image.tracks[0].push_back(record(0, 0, 100 + i % 100, 3, Bytes(64, 7)));
      }
      for (const Copy& copy : c.copies) {
        image.tracks[0].push_back(record(0, 0, 1, 3, Bytes(64, copy.fill)));
        image.tracks[0].back().status = copy.status;
      }
      open(image.bytes());
      ASSERT_TRUE(reader.selectImage(0));
      EXPECT_EQ(readSectorBytes(0, 0, 0, 1, 3, 64), Bytes(64, c.copies[c.read].fill));
      EXPECT_EQ(last.status, c.copies[c.read].status);
      reader.close();
    }
  }
}

// A track entry lies inside its image up to the image's last byte: an entry equal to the image
// size points at the first byte after it, where a record may still stand, and one byte further
// lies outside.
TEST_F(D88FileTest, ATrackEntryReachesExactlyToTheImageSize) {
  Image image;
  image.tracks[0] = {record(0, 0, 1, 3, filled(64, 1))};
  const std::int32_t size = static_cast<std::int32_t>(image.bytes().size());
  // The same record laid right after the image, and one byte further on.
  Image beyond;
  beyond.tracks[0] = {record(5, 0, 1, 3, filled(64, 2))};
  const Bytes beyondBytes = beyond.bytes();
  const Bytes trailing(beyondBytes.begin() + d88::headerSize, beyondBytes.end());
  struct BoundaryCase {
    std::int32_t entry;
    std::size_t gap;  // bytes between the image and the trailing record
    bool found;
  };
  const BoundaryCase cases[] = {
      {size, 0, true}, {size + 1, 1, false}, {0, 0, false}, {-1, 0, false}};
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    image.trackOffsetOverrides[5] = c.entry;
    image.imageSizeField = size;
    Bytes bytes = image.bytes();
    bytes.insert(bytes.end(), c.gap, 0);
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    open(bytes);
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(d88::isTrackInsideImage(c.entry, size), c.found);
    EXPECT_EQ(readSectorBytes(5, 5, 0, 1, 3, 64), c.found ? filled(64, 2) : Bytes{});
  }
}

// Where the window cannot be read and the bytes asked are read alone, they go where they
// belong: a sector across the window's edge reads whole, in order.
TEST_F(D88FileTest, BytesReadAloneAfterAWindowThatFailedLandInPlace) {
  Image image;
  for (int r = 1; r <= 70; ++r) {
    image.tracks[0].push_back(record(0, 0, r, 3, filled(1024, std::uint8_t(r))));
  }
  const Bytes bytes = image.bytes();
  // Sector 63 of track 0 spans file position 65,536, the edge of the first window.
  const std::int64_t start = d88::headerSize + 62 * (16 + 1024) + 16;
  ASSERT_LT(start, 65536);
  ASSERT_GT(start + 1024, 65536);
  testSupport::FailingSource source(bytes, -1, -1, false, 65536);
  ASSERT_TRUE(reader.open(source));
  ASSERT_TRUE(reader.selectImage(0));
  EXPECT_EQ(readSectorBytes(0, 0, 0, 63, 3, 1024), filled(1024, 63));
  EXPECT_EQ(readSectorBytes(0, 0, 0, 70, 3, 1024), filled(1024, 70));
  EXPECT_FALSE(last.failed) << "every byte asked was read in the end";
}

TEST_F(D88FileTest, FileCutShortInsideATrack) {
  Image image;
  const Bytes first = filled(1024, 9), second = filled(1024, 10);
  image.tracks[0] = {record(0, 0, 1, 3, first), record(0, 0, 2, 3, second)};
  const Bytes whole = image.bytes();
  const std::size_t secondRecord = d88::headerSize + 16 + 1024;

  for (const Source source : {Source::file, Source::bytes, Source::copies}) {
    SCOPED_TRACE(nameOf(source));
    // Data cut short: the bytes that are really there.
    open(prefix(whole, secondRecord + 16 + 100), source);
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(readSectorBytes(0, 0, 0, 2, 3, 1024), prefix(second, 100));
    // The read that met the end of the file leaves nothing behind for the next one.
    EXPECT_EQ(readSectorBytes(0, 0, 0, 1, 3, 1024), first);

    // A record cut short ends the walk.
    reader.close();
    open(prefix(whole, secondRecord + 8), source);
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_TRUE(readSectorBytes(0, 0, 0, 2, 3, 1024).empty());
    unsigned char ids[16];
    EXPECT_EQ(reader.readSectorIds(0, ids, 16), 4);
    EXPECT_EQ(readSectorBytes(0, 0, 0, 1, 3, 1024), first);
    reader.close();
  }
}

TEST_F(D88FileTest, EverySectorOfSevenDisksReadsBack) {
  // About 2.9 MB: far more than the reader holds at once, so reads cross its window often.
  std::vector<Image> disks;
  std::vector<Bytes> parts;
  for (int number = 0; number < 7; ++number) {
    disks.push_back(d88Build::setDisk(number));
    parts.push_back(disks.back().bytes());
  }
  // From a file, whose window has to move back when the images are read backwards.
  open(d88Build::concatenate(parts), Source::file);
  ASSERT_EQ(reader.imageCount(), 7);
  for (int number = 6; number >= 0; --number) {
    ASSERT_TRUE(reader.selectImage(number));
    for (int track = 0; track < diskSet::trackSides; ++track) {
      for (int r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
        ASSERT_EQ(readSectorBytes(track, track / 2, track % 2, r, 3, 1024),
                  *disks[static_cast<std::size_t>(number)].sectorData(track, r))
            << "disk " << number << " track " << track << " sector " << r;
      }
    }
  }
}

// --- Walks that share records -----------------------------------------------------------------

// The walk over a track's records, read straight from the file's bytes, as the reader must make
// it whatever it remembers: images found by their size fields, a track inside its image, a
// record with a sector count of 0 ending the walk before it counts, the walk ending after the
// record whose sector count its position reaches, the first record with the sought ID winning.
class ReferenceWalk {
 public:
  explicit ReferenceWalk(const Bytes& file) : file_(file) {
    std::int64_t at = 0;
    while (starts_.size() < static_cast<std::size_t>(d88::maxImages) &&
           at + d88::headerSize <= static_cast<std::int64_t>(file.size())) {
      starts_.push_back(at);
      at += le32(at + d88::imageSizeOffset);
    }
  }

  int imageCount() const { return static_cast<int>(starts_.size()); }

  // The data of the sector read, up to maxLength bytes; empty when it is not found.
  Bytes read(int image, int track, std::uint32_t id, int maxLength) const {
    Bytes data;
    walk(image, track, [&](std::int64_t at) {
      if (le32(at) != static_cast<std::int32_t>(id)) {
        return true;
      }
      const std::int64_t from = at + d88::recordSize;
      const std::int64_t end =
          std::min<std::int64_t>({from + le16(at + d88::recordDataSize), from + maxLength,
                                  static_cast<std::int64_t>(file_.size())});
      if (end > from) {
        data.assign(file_.begin() + from, file_.begin() + end);
      }
      return false;
    });
    return data;
  }

  // The IDs of every `step`th record the walk counts, up to `count` of them.
  std::vector<std::uint32_t> idsAlong(int image, int track, int step, int count) const {
    std::vector<std::uint32_t> along;
    int counted = 0;
    walk(image, track, [&](std::int64_t record) {
      if (counted++ % step == 0) {
        along.push_back(static_cast<std::uint32_t>(le32(record)));
      }
      return static_cast<int>(along.size()) < count;
    });
    return along;
  }

  // The IDs of up to `count` records that follow the last record the walk counts, where the
  // file holds them: a read must not find them there.
  std::vector<std::uint32_t> idsPastTheEnd(int image, int track, int count) const {
    std::int64_t at = -1;
    walk(image, track, [&](std::int64_t record) {
      at = record;
      return true;
    });
    std::vector<std::uint32_t> past;
    while (at >= 0 && static_cast<int>(past.size()) < count) {
      at += d88::recordSize + le16(at + d88::recordDataSize);
      if (at + d88::recordSize > static_cast<std::int64_t>(file_.size())) {
        break;
      }
      past.push_back(static_cast<std::uint32_t>(le32(at)));
    }
    return past;
  }

  // The ID bytes of the records met, as whole entries of four while fewer than maxLength bytes
  // are listed.
  Bytes ids(int image, int track, int maxLength) const {
    Bytes listed;
    walk(image, track, [&](std::int64_t at) {
      listed.insert(listed.end(), file_.begin() + at, file_.begin() + at + 4);
      return static_cast<int>(listed.size()) < maxLength;
    });
    return listed;
  }

 private:
  std::int32_t le16(std::int64_t at) const {
    return file_[static_cast<std::size_t>(at)] + file_[static_cast<std::size_t>(at + 1)] * 256;
  }
  std::int32_t le32(std::int64_t at) const {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = value << 8 | file_[static_cast<std::size_t>(at + i)];
    }
    return static_cast<std::int32_t>(value);
  }

  // Calls `visit` with the position of each record the walk counts, while it returns true.
  template <typename Visit>
  void walk(int image, int track, Visit visit) const {
    const std::int64_t start = starts_[static_cast<std::size_t>(image)];
    const std::int32_t offset = le32(start + d88::trackTableOffset + track * 4);
    if (offset <= 0 || offset > le32(start + d88::imageSizeOffset)) {
      return;
    }
    std::int64_t at = start + offset;
    for (std::int32_t counted = 0;; ++counted) {
      if (at + d88::recordSize > static_cast<std::int64_t>(file_.size())) {
        return;
      }
      const std::int32_t count = le16(at + d88::recordSectorCount);
      if (count == 0 || !visit(at) || counted + 1 >= count) {
        return;
      }
      at += d88::recordSize + le16(at + d88::recordDataSize);
    }
  }

  const Bytes& file_;
  std::vector<std::int64_t> starts_;
};

// Numbers that look random and are the same on every run.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t below) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % below;
  }

 private:
  std::uint32_t state_;
};

// IDs from a small set (C below `cylinders`, H 0 or 1, R 1 to 5, N 3), so that a track meets each
// ID many times, and now and then a rare one (C 5 to 7, H 0, R 9, N 3) that a walk may go far for;
// with `endings`, sector counts mostly 65,535 with a few small ones and some 0s, so that walks from
// different records end in different places, and otherwise all 65,535; data sizes up to
// `largestData`.
std::vector<SectorRecord> mixedRun(int records, int largestData, std::uint32_t seed,
                                   bool endings = true, std::uint32_t cylinders = 4) {
  Sequence numbers(seed);
  std::vector<SectorRecord> run;
  for (int i = 0; i < records; ++i) {
    SectorRecord made = record(
        int(numbers.next(cylinders)), int(numbers.next(2)), 1 + int(numbers.next(5)), 3,
        filled(numbers.next(std::uint32_t(largestData) + 1), std::uint8_t(numbers.next(256))));
    if (numbers.next(1500) == 0) {
      made.c = std::uint8_t(5 + numbers.next(3));
      made.h = 0;
      made.r = 9;
    }
    const std::uint32_t kind = endings ? numbers.next(1000) : 0;
    made.sectorCountField = kind < 970   ? std::uint16_t{65535}
                            : kind < 998 ? std::uint16_t(1 + numbers.next(600))
                                         : std::uint16_t{0};
    run.push_back(made);
  }
  return run;
}

// Records of both kinds: a long stretch where walks go on for thousands of records (with IDs of
// 40 cylinders, so that the records just past a walk's end hold IDs it has not met), then one
// where they end here and there.
std::vector<SectorRecord> longThenEndingRun(std::uint32_t seed) {
  std::vector<SectorRecord> run = mixedRun(7000, 40, seed, false, 40);
  const std::vector<SectorRecord> ending = mixedRun(2000, 40, seed + 1);
  run.insert(run.end(), ending.begin(), ending.end());
  return run;
}

// Offsets from the image start of the records of `run` written as the image's first track.
std::vector<std::int32_t> offsetsOf(const std::vector<SectorRecord>& run) {
  std::vector<std::int32_t> offsets;
  std::int32_t at = d88::headerSize;
  for (const SectorRecord& made : run) {
    offsets.push_back(at);
    at += d88::recordSize + static_cast<std::int32_t>(made.data.size());
  }
  return offsets;
}

// An image whose track 0 holds `run` and whose 164 track entries point at records of it picked
// by `recordOfTrack`.
template <typename Pick>
Image imageOverRun(const std::vector<SectorRecord>& run, Pick recordOfTrack) {
  Image image;
  image.tracks[0] = run;
  const std::vector<std::int32_t> offsets = offsetsOf(run);
  for (int track = 0; track < d88::trackCount; ++track) {
    image.trackOffsetOverrides[track] = offsets[recordOfTrack(track) % offsets.size()];
  }
  return image;
}

// Gives the walk from record `start` of `run` its end exactly 300 records on: that record's
// sector count is its position in that walk, plus one.
void endWalkFrom(std::vector<SectorRecord>& run, std::size_t start) {
  if (start + 300 < run.size()) {
    run[start + 300].sectorCountField = 301;
  }
}

// Tracks that start at records all over one run of 9,000, read in an order unlike the file's.
// Tracks go in pairs: the even one starts 10 records before the odd one and its walk ends 300
// records on, where the odd one's walk goes on, so that the reader has met the records on both
// sides of that end when the even track is read again.
Bytes walksStartingMidRun() {
  std::vector<SectorRecord> run = longThenEndingRun(1);
  const auto startOf = [](int track) {
    return std::size_t(track / 2) * 4093 % 9000 + std::size_t(track % 2) * 10;
  };
  for (int track = 0; track < d88::trackCount; track += 2) {
    endWalkFrom(run, startOf(track));
  }
  const Bytes image = imageOverRun(run, startOf).bytes();
  return d88Build::concatenate(
      {image, imageOverRun(run, [](int track) { return std::size_t(8999 - track); }).bytes()});
}

// Images whose tracks lead into the next image: each holds 40 records where its tracks start
// and a last one whose data covers the next image's header, so that its walks go on through
// every later image into the run of the last one.
Bytes runsOverlappingAcrossImages() {
  std::vector<Bytes> parts;
  for (std::uint32_t i = 0; i < 6; ++i) {
    std::vector<SectorRecord> bridge = mixedRun(40, 8, 10 + i);
    for (SectorRecord& made : bridge) {
      made.sectorCountField = 65535;
      made.data.clear();
    }
    bridge.push_back(record(9, 9, 9, 9, {}));
    bridge.back().dataSizeField = d88::headerSize;
    bridge.back().sectorCountField = 65535;
    parts.push_back(imageOverRun(bridge, [](int track) { return std::size_t(track) * 7; }).bytes());
  }
  parts.push_back(imageOverRun(longThenEndingRun(20), [](int track) {
                    return std::size_t(track) * 37;
                  }).bytes());
  return d88Build::concatenate(parts);
}

// Records 64 KiB apart, or nearly: a walk over them meets one record per window.
Bytes recordsFarApart() {
  std::vector<SectorRecord> run = mixedRun(48, 0, 30);
  Sequence sizes(31);
  for (SectorRecord& made : run) {
    made.data = filled(65520 - sizes.next(3) * 16, std::uint8_t(sizes.next(256)));
  }
  const Bytes image = imageOverRun(run, [](int track) { return std::size_t(track); }).bytes();
  return repeated(image, 2);
}

TEST_F(D88FileTest, WalksFromAnyRecordMatchAStraightWalkOverTheBytes) {
  struct WalkCase {
    const char* what;
    Bytes file;
    int trackStep;
  };
  const std::vector<WalkCase> cases = {
      {"walks starting mid-run", walksStartingMidRun(), 1},
      {"runs overlapping across images", runsOverlappingAcrossImages(), 5},
      {"records far apart", recordsFarApart(), 3},
  };
  // Absent, a wrong N, the rare ones, then the common ones.
  std::vector<std::uint32_t> ids = {0x09090909, 0x03010100, 0x03090005, 0x03090006, 0x03090007};
  for (std::uint32_t c = 0; c < 4; ++c) {
    for (std::uint32_t h = 0; h < 2; ++h) {
      for (std::uint32_t r = 1; r <= 5; ++r) {
        ids.push_back(c | h << 8 | r << 16 | 3u << 24);
      }
    }
  }
  for (const WalkCase& layout : cases) {
    SCOPED_TRACE(layout.what);
    const ReferenceWalk reference(layout.file);
    for (const Source source : {Source::bytes, Source::file, Source::copies}) {
      SCOPED_TRACE(nameOf(source));
      open(layout.file, source);
      ASSERT_EQ(reader.imageCount(), reference.imageCount());
      // Images and tracks first in file order, then backwards: the walks of either pass meet
      // records that the other has left remembered.
      for (const bool backwards : {false, true}) {
        for (int i = 0; i < reference.imageCount(); ++i) {
          const int image = backwards ? reference.imageCount() - 1 - i : i;
          ASSERT_TRUE(reader.selectImage(image));
          for (int t = 0; t < d88::trackCount; t += layout.trackStep) {
            const int track = backwards ? d88::trackCount - 1 - t : t;
            SCOPED_TRACE("image " + std::to_string(image) + " track " + std::to_string(track));
            for (const int maxLength : {12, 1 << 18}) {
              Bytes listed(static_cast<std::size_t>(maxLength), 0xEE);
              listed.resize(
                  static_cast<std::size_t>(reader.readSectorIds(track, listed.data(), maxLength)));
              ASSERT_EQ(listed, reference.ids(image, track, maxLength));
            }
            std::vector<std::uint32_t> sought = ids;
            // IDs the walk meets far from its start, in units of records a read may cross in one
            // step, and IDs of the records past its end.
            const std::vector<std::uint32_t> along = reference.idsAlong(image, track, 41, 50);
            const std::vector<std::uint32_t> past = reference.idsPastTheEnd(image, track, 70);
            sought.insert(sought.end(), along.begin(), along.end());
            sought.insert(sought.end(), past.begin(), past.end());
            for (const std::uint32_t id : sought) {
              const int c = int(id & 0xFF), h = int(id >> 8 & 0xFF), r = int(id >> 16 & 0xFF),
                        n = int(id >> 24);
              ASSERT_EQ(readSectorBytes(track, c, h, r, n, 70000),
                        reference.read(image, track, id, 70000))
                  << "sector " << c << " " << h << " " << r << " " << n;
            }
          }
        }
      }
      reader.close();
    }
  }
}

TEST_F(D88FileTest, WalksOverMoreRecordsThanTheReaderRemembers) {
  // Three images of 50,000 records each: the reader forgets what it remembered when it is full,
  // in the middle of a walk, and its reads stay those of a straight walk.
  std::vector<Bytes> parts;
  for (std::uint32_t i = 0; i < 3; ++i) {
    std::vector<SectorRecord> run = mixedRun(50000, 0, 40 + i);
    for (SectorRecord& made : run) {
      made.sectorCountField = 65535;
    }
    run.push_back(record(7, 7, 7, 7, filled(64, std::uint8_t(i))));
    parts.push_back(
        imageOverRun(run, [](int track) { return std::size_t(track % 4) * 16661; }).bytes());
  }
  const Bytes file = d88Build::concatenate(parts);
  const ReferenceWalk reference(file);
  open(file);
  for (const int image : {0, 1, 2, 0, 2, 1}) {
    ASSERT_TRUE(reader.selectImage(image));
    for (const int track : {0, 3, 2, 1}) {
      SCOPED_TRACE("image " + std::to_string(image) + " track " + std::to_string(track));
      for (const std::uint32_t id : {0x07070707u, 0x03050101u, 0x03010000u, 0x03050301u}) {
        const int c = int(id & 0xFF), h = int(id >> 8 & 0xFF), r = int(id >> 16 & 0xFF),
                  n = int(id >> 24);
        ASSERT_EQ(readSectorBytes(track, c, h, r, n, 100), reference.read(image, track, id, 100));
      }
    }
  }
  ASSERT_TRUE(reader.selectImage(0));
  EXPECT_EQ(readSectorBytes(0, 7, 7, 7, 7, 100), filled(64, 0));
}

// --- Listing a track's sector IDs -------------------------------------------------------------

TEST_F(D88FileTest, ReadSectorIdsListsWholeEntriesUpToTheLimit) {
  Image image = d88Build::setDisk(0);
  image.tracks[2] = {record(1, 0, 1, 3, filled(16, 1)), record(1, 0, 2, 3, filled(16, 2)),
                     record(1, 0, 3, 3, filled(16, 3))};
  image.tracks[2][1].sectorCountField = 0;
  image.tracks.erase(image.tracks.find(3), image.tracks.end());  // track 2 ends the file
  open(image.bytes());
  ASSERT_TRUE(reader.selectImage(0));

  struct IdsCase {
    const char* what;
    int track, maxLength;
    Bytes expected;
  };
  const std::vector<IdsCase> cases = {
      {"all five records", 1, 64, {0, 1, 1, 3, 0, 1, 2, 3, 0, 1, 3, 3, 0, 1, 4, 3, 0, 1, 5, 3}},
      {"two entries", 1, 8, {0, 1, 1, 3, 0, 1, 2, 3}},
      {"the last entry written whole", 1, 6, {0, 1, 1, 3, 0, 1, 2, 3}},
      {"nothing asked", 1, 0, {}},
      {"a sector count of 0 ends the listing before its record", 2, 400, {1, 0, 1, 3}},
      {"absent track", 3, 64, {}},
      {"track index -1", -1, 64, {}},
  };
  for (const IdsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes buffer(static_cast<std::size_t>(c.maxLength + 4), 0xEE);
    const std::int32_t got = reader.readSectorIds(c.track, buffer.data(), c.maxLength);
    ASSERT_EQ(got, static_cast<std::int32_t>(c.expected.size()));
    EXPECT_EQ(prefix(buffer, static_cast<std::size_t>(got)), c.expected);
  }
  // A read walks the track by the same rule: what the listing leaves out is not read.
  EXPECT_EQ(readSectorBytes(2, 1, 0, 1, 3, 16), filled(16, 1));
  EXPECT_TRUE(readSectorBytes(2, 1, 0, 2, 3, 16).empty());
  EXPECT_TRUE(readSectorBytes(2, 1, 0, 3, 3, 16).empty());
}

}  // namespace
