// The cut through its output seam: which bytes each file gets, the state of each sector, and
// that one file that cannot be stored or read stops nothing else.
#include "cutter/cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "d88/d88_file.h"
#include "io/byte_source.h"
#include "testimages/d88_builder.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using testSupport::sectorsOf;

// Keeps every file as the cut hands it over, with the state of each sector; refuses to begin
// the files named in `refused`.
class GatheringOutput : public CutOutput {
 public:
  struct File {
    Bytes bytes;
    std::vector<SectorState> states;
    std::string damage;
  };

  void printLine(const char* line) override { lines += line; }
  bool beginFile(const CutEntry& entry) override {
    const char* name = entry.name;
    if (std::find(refused.begin(), refused.end(), name) != refused.end()) {
      return false;
    }
    name_ = name;
    files[name_] = File{};
    return true;
  }
  NextPiece storePiece(const CutPiece& piece) override {
    File& file = files[name_];
    for (std::int32_t i = 0; i < piece.spanCount; ++i) {
      file.bytes.insert(file.bytes.end(), piece.spans[i].bytes,
                        piece.spans[i].bytes + piece.spans[i].length);
    }
    file.states.insert(file.states.end(), piece.states, piece.states + piece.sectorCount);
    return NextPiece::following;
  }
  bool finishFile(const CutDamage& damage) override {
    files[name_].damage = describeDamage(damage.gaps, damage.gapCount);
    return true;
  }

  std::vector<std::string> refused;
  std::string lines;
  std::map<std::string, File> files;

 private:
  std::string name_;
};

// The images of `source` once more, as a run opens them to read an earlier image again.
class ImagesOf : public ImagesAgain {
 public:
  explicit ImagesOf(ByteSource& source) : source_(source) {}
  DiskImages& images() override {
    if (!open_) {
      again_.open(source_);
      open_ = true;
    }
    return again_;
  }

 private:
  ByteSource& source_;
  D88File again_;
  bool open_ = false;
};

// Where the bytes `data` first stand in `file`.
std::int64_t positionOf(const Bytes& file, const Bytes& data) {
  return std::search(file.begin(), file.end(), data.begin(), data.end()) - file.begin();
}

// Cuts image `index` of `reader` as the run does, recognised first.
bool cutRecognised(D88File& reader, std::int32_t index, CutBuffers& buffers, CutOutput& output,
                   Combining* combining = nullptr) {
  reader.selectImage(index);
  return cutImage(reader, index, recognition::ofImage(reader), buffers, output, combining);
}

class CutFileTest : public ::testing::Test {
 protected:
  // Cuts every image of `bytes`, read in place or, through `source`, by copies.
  bool cutAll(const Bytes& bytes, ByteSource* source = nullptr) {
    memory = MemorySource(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    reader.open(source != nullptr ? *source : memory);
    bool allStored = true;
    for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
      allStored = cutRecognised(reader, index, buffers, output) && allStored;
    }
    return allStored;
  }

  MemorySource memory;
  D88File reader;
  CutBuffers buffers;
  GatheringOutput output;
};

TEST_F(CutFileTest, RunsStepAcrossTrackSidesInBothWaysIntoTheReader) {
  const Image disk = d88Build::setDisk(0);
  const Bytes bytes = disk.bytes();
  struct RunCase {
    CutEntry entry;
    Bytes expected;
  };
  const std::vector<RunCase> cases = {
      {{0, "HEAD1", CutKind::wholeSectors, 9, 4, 6},
       sectorsOf(disk, {{9, 4}, {9, 5}, {10, 1}, {10, 2}, {10, 3}, {10, 4}})},
      {{0, "HEAD0", CutKind::wholeSectors, 70, 5, 2}, sectorsOf(disk, {{70, 5}, {71, 1}})},
      {{0, "HALF", CutKind::halfSector, 73, 4, 1},
       d88Build::prefix(sectorsOf(disk, {{73, 4}}), 512)},
      {{0, "PAST", CutKind::wholeSectors, 79, 4, 3},
       d88Build::concatenate({sectorsOf(disk, {{79, 4}, {79, 5}}), Bytes(1024, 0)})},
  };
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "by copies");
    testSupport::FailingSource byCopies(bytes, -1, -1, false);
    memory = MemorySource(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    if (inPlace) {
      reader.open(memory);
    } else {
      reader.open(byCopies);
    }
    ASSERT_TRUE(reader.selectImage(0));
    for (const RunCase& c : cases) {
      SCOPED_TRACE(c.entry.name);
      ASSERT_TRUE(cutFile(reader, c.entry, buffers, output));
      EXPECT_EQ(output.files[c.entry.name].bytes, c.expected);
    }
    EXPECT_EQ(output.files["PAST"].damage, "track 80 sector 1 missing");
  }
}

TEST_F(CutFileTest, WhatTheImageLacksIsZerosNamedWithItsState) {
  Image disk = d88Build::setDisk(0);
  // MB101: track 9 sectors 4 and 5, track 10 sectors 1 to 4. Sector 5 of track 9 short,
  // sector 2 of track 10 gone, sector 3 of track 10 unreadable.
  disk.tracks[9][4].data.resize(300);
  disk.tracks[10].erase(disk.tracks[10].begin() + 1);
  const Bytes bytes = disk.bytes();
  const Bytes unreadable = *disk.sectorData(10, 3);
  const std::int64_t at = positionOf(bytes, unreadable);
  testSupport::FailingSource source(bytes, at + 100, at + 101, true);
  cutAll(bytes, &source);
  const GatheringOutput::File& file = output.files["MB101"];
  EXPECT_EQ(file.states, (std::vector<SectorState>{SectorState::whole, SectorState::shortData,
                                                   SectorState::whole, SectorState::missing,
                                                   SectorState::unreadable, SectorState::whole}));
  EXPECT_EQ(file.bytes, d88Build::concatenate({sectorsOf(disk, {{9, 4}, {9, 5}}), Bytes(724, 0),
                                               sectorsOf(disk, {{10, 1}}), Bytes(2048, 0),
                                               sectorsOf(disk, {{10, 4}})}));
  EXPECT_EQ(file.damage,
            "track 9 sector 5 short (300 of 1024 bytes), track 10 sector 2 to track 10 sector 3 "
            "missing");
  EXPECT_TRUE(reader.firstReadError());
}

// Sectors that follow one another are named as one stretch only while they are alike: missing
// ones, ones taken from the same image of the same input, or ones whose good reads differ that
// one image gives by as many of as many reads.
TEST(DamageWordsTest, AStretchEndsWhereTheNextSectorDiffers) {
  const SectorGap missing71s1{71, 1, 0, 1024, SectorState::missing, 0};
  const SectorGap missing71s2{71, 2, 0, 1024, SectorState::missing, 0};
  const SectorGap short71s3{71, 3, 300, 1024, SectorState::shortData, 0};
  CutDamage zeros;
  for (const SectorGap& gap : {missing71s1, missing71s2, short71s3}) {
    zeros.note(gap);
  }
  EXPECT_EQ(describeZeros(zeros.gaps, zeros.gapCount),
            "track 71 sector 1 to track 71 sector 2 missing, track 71 sector 3 short (300 of "
            "1024 bytes)");

  const char* a = "a.d88";
  const char* b = "b.d88";
  CutDamage taken;
  for (const SectorTaken& sector :
       {SectorTaken{71, 1, {a, 0}}, SectorTaken{71, 2, {a, 0}}, SectorTaken{71, 3, {a, 1}},
        SectorTaken{71, 4, {b, 1}}, SectorTaken{72, 1, {b, 1}}}) {
    taken.noteTaken(sector, {sector.track, sector.sector, 0, 1024, SectorState::missing, 0});
  }
  EXPECT_EQ(describeTaken(taken.taken, taken.takenCount),
            "track 71 sector 1 to track 71 sector 2 taken from image 0 of a.d88, track 71 "
            "sector 3 taken from image 1 of a.d88, track 71 sector 4 taken from image 1 of "
            "b.d88, track 72 sector 1 taken from image 1 of b.d88");

  // A flux capture's images are its revolutions, counted from 1.
  const char* scp = "a.scp";
  CutDamage fromRevolutions;
  for (const SectorTaken& sector :
       {SectorTaken{71, 1, {scp, 2, true}}, SectorTaken{71, 2, {scp, 2, true}},
        SectorTaken{71, 3, {scp, 0, true}}}) {
    fromRevolutions.noteTaken(sector,
                              {sector.track, sector.sector, 0, 1024, SectorState::missing, 0});
  }
  EXPECT_EQ(describeTaken(fromRevolutions.taken, fromRevolutions.takenCount),
            "track 71 sector 1 to track 71 sector 2 taken from revolution 3 of a.scp, track 71 "
            "sector 3 taken from revolution 1 of a.scp");

  CutDamage conflicts;
  for (const SectorConflict& sector :
       {SectorConflict{71, 1, {a, 0}, 2, 3, false}, SectorConflict{71, 2, {a, 0}, 2, 3, false},
        SectorConflict{71, 3, {a, 0}, 1, 3, false}, SectorConflict{71, 4, {a, 0}, 1, 2, false},
        SectorConflict{71, 5, {a, 1}, 1, 2, false}}) {
    conflicts.noteConflict(sector);
  }
  EXPECT_EQ(describeConflicts(conflicts.conflicts, conflicts.conflictCount),
            "track 71 sector 1 to track 71 sector 2 as image 0 of a.d88 gives them (2 of 3 good "
            "reads each), track 71 sector 3 as image 0 of a.d88 gives it (1 of 3 good reads), "
            "track 71 sector 4 as image 0 of a.d88 gives it (1 of 2 good reads), track 71 sector "
            "5 as image 1 of a.d88 gives it (1 of 2 good reads)");
}

TEST_F(CutFileTest, ASectorNumberAboveTheRangeKeepsCountingOnItsTrack) {
  Image disk = d88Build::setDisk(0);
  for (const std::uint8_t r : {std::uint8_t{6}, std::uint8_t{7}}) {
    d88Build::SectorRecord extra;
    extra.c = 10;
    extra.r = r;
    extra.data = Bytes(1024, r);
    disk.tracks[20].push_back(extra);
  }
  const Bytes bytes = disk.bytes();
  memory = MemorySource(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  reader.open(memory);
  ASSERT_TRUE(reader.selectImage(0));
  ASSERT_TRUE(cutFile(reader, {0, "ABOVE", CutKind::wholeSectors, 20, 6, 3}, buffers, output));
  EXPECT_EQ(output.files["ABOVE"].bytes,
            d88Build::concatenate({Bytes(1024, 6), Bytes(1024, 7), Bytes(1024, 0)}));
  EXPECT_EQ(output.files["ABOVE"].damage, "track 20 sector 8 missing");
}

// A file the output cannot begin is still read, so that a read error in it is noticed, and the
// files after it, of that image and of every later one, are cut all the same.
TEST_F(CutFileTest, AFileThatCannotBeStoredStopsNothingElse) {
  const Image diskA = d88Build::setDisk(0);
  const Bytes bytes = d88Build::concatenate({diskA.bytes(), d88Build::setDisk(1).bytes()});
  const std::int64_t at = positionOf(bytes, *diskA.sectorData(71, 3));  // inside MA100
  testSupport::FailingSource source(bytes, at, at + 1, true);
  output.refused = {"MA100"};
  EXPECT_FALSE(cutAll(bytes, &source));
  EXPECT_TRUE(reader.firstReadError()) << "MA100's sectors were read";
  EXPECT_EQ(output.files.count("MA100"), 0u);
  for (const CutEntry& entry : cutCatalogue) {
    if ((entry.disk == 0 || entry.disk == 1) && std::string(entry.name) != "MA100") {
      EXPECT_EQ(output.files.count(entry.name), 1u) << entry.name;
    }
  }
}

}  // namespace

namespace {

// The bytes of a file read by position, failing every read that touches [failFrom, failTo)
// once `failing` is set: a medium that gave a sector once and then no more.
class FailingLaterSource : public ByteSource {
 public:
  explicit FailingLaterSource(const Bytes& bytes)
      : bytes_(bytes.data(), static_cast<std::int64_t>(bytes.size())) {}
  std::int64_t length() const override { return bytes_.length(); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    if (failing && position < failTo && position + count > failFrom) {
      return -1;
    }
    return bytes_.readAt(position, out, count);
  }

  bool failing = false;
  std::int64_t failFrom = 0, failTo = 0;

 private:
  MemorySource bytes_;
};

}  // namespace

// Within one input, a sector a later image lacks is read again from the earlier image that gave
// it; when that no longer reads, the later image's own bytes stand, zeros for the rest, and the
// sector is named as that image left it.
TEST_F(CutFileTest, ASectorReadAgainFromAnEarlierImageOfTheInput) {
  const Image a = d88Build::setDisk(0);
  // Another dump of the disk, one byte of every sector other, whose MA100 third sector gives
  // 300 bytes.
  Image other = a;
  for (auto& [track, records] : other.tracks) {
    for (d88Build::SectorRecord& record : records) {
      record.data[100] ^= 0xFF;
    }
  }
  other.tracks[71][2].data.resize(300);
  const Bytes first = a.bytes();
  const Bytes both = d88Build::concatenate({first, other.bytes()});
  const Bytes& third = *a.sectorData(71, 3);
  const std::int64_t thirdAt = positionOf(first, third);
  const Bytes whole = d88Build::concatenate(
      {sectorsOf(other, {{71, 1}, {71, 2}}), third, sectorsOf(other, {{71, 4}, {71, 5}})});
  for (const bool readsAgain : {true, false}) {
    SCOPED_TRACE(readsAgain ? "the earlier image reads again" : "it no longer reads");
    FailingLaterSource source(both);
    source.failFrom = thirdAt;
    source.failTo = thirdAt + 1024;
    reader.open(source);
    EarlierCopies copies;
    copies.beginInput("both.d88", false);
    ImagesOf again(source);
    Combining combining{copies, again};
    output.files.clear();
    ASSERT_TRUE(cutRecognised(reader, 0, buffers, output, &combining));
    source.failing = !readsAgain;
    ASSERT_TRUE(cutRecognised(reader, 1, buffers, output, &combining));
    // The file after MA100 is the second image's own: it was read again apart.
    EXPECT_EQ(output.files.at("MB100").bytes,
              sectorsOf(other, {{72, 1}, {72, 2}, {72, 3}, {72, 4}, {72, 5}}));
    const GatheringOutput::File& ma100 = output.files.at("MA100");
    if (readsAgain) {
      EXPECT_EQ(ma100.bytes, whole);
      EXPECT_EQ(ma100.states[2], SectorState::taken);
      EXPECT_EQ(ma100.damage, "");
    } else {
      EXPECT_EQ(ma100.bytes, d88Build::concatenate({sectorsOf(other, {{71, 1}, {71, 2}}),
                                                    *other.sectorData(71, 3), Bytes(724, 0),
                                                    sectorsOf(other, {{71, 4}, {71, 5}})}));
      EXPECT_EQ(ma100.states[2], SectorState::shortData);
      EXPECT_EQ(ma100.damage, "track 71 sector 3 short (300 of 1024 bytes)");
    }
  }
}

// Reads no copy again: a test that never needs one.
struct NoCopy : KeptCopyReader {
  const unsigned char* readKept(std::int32_t) override { return nullptr; }
};

// Reads the copy kept again as a cut does, from the kept bytes or from the image of the input
// noted, here a list of sector versions by image; or, failing, reads nothing.
struct ImageCopies : KeptCopyReader {
  EarlierCopies& copies;
  const diskSet::SectorAddress& at;
  const std::map<std::int32_t, Bytes>& images;
  bool fails = false;
  ImageCopies(EarlierCopies& c, const diskSet::SectorAddress& a,
              const std::map<std::int32_t, Bytes>& i)
      : copies(c), at(a), images(i) {}
  const unsigned char* readKept(std::int32_t length) override {
    const EarlierCopy copy = copies.copyOf(at, length);
    if (fails || copy.bytes != nullptr) {
      return fails ? nullptr : copy.bytes;
    }
    return copy.imageOfThisInput >= 0 ? images.at(copy.imageOfThisInput).data() : nullptr;
  }
};

// Good reads of one sector, one an image, are counted once an image: the version most of them
// give stands, the latest of those with as many, however many versions there are. The first read is
// counted when a second comes, from its copy read again; one that no longer reads is taken to
// agree.
TEST(EarlierCopiesTest, TheVersionMostGoodReadsGiveStands) {
  const diskSet::SectorAddress at = diskSet::sectorAt(71, 1);
  struct Read {
    std::int32_t image;
    char version;
  };
  struct Case {
    const char* what;
    std::vector<Read> reads;
    bool copyFails;
    GoodReads last;     // what the last read is told
    char standing = 0;  // the version that stands, when neither the last nor the first
  };
  const auto told = [](std::int32_t reads, std::int32_t versions, std::int32_t own,
                       std::int32_t kept, bool ownKept) {
    GoodReads counts;
    counts.reads = reads;
    counts.versions = versions;
    counts.ownAgreeing = own;
    counts.keptAgreeing = kept;
    counts.ownKept = ownKept;
    return counts;
  };
  const std::vector<Case> cases = {
      {"one read: nothing to count", {{0, 'a'}}, false, GoodReads{}},
      {"two alike", {{0, 'a'}, {1, 'a'}}, false, told(2, 1, 2, 2, true)},
      {"two that differ: the later stands", {{0, 'a'}, {1, 'b'}}, false, told(2, 2, 1, 1, true)},
      {"two against one", {{0, 'a'}, {1, 'a'}, {2, 'b'}}, false, told(3, 2, 1, 2, false)},
      {"one then two", {{0, 'b'}, {1, 'a'}, {2, 'a'}}, false, told(3, 2, 2, 2, true)},
      {"an image read twice counts once",
       {{0, 'a'}, {1, 'b'}, {1, 'b'}},
       false,
       told(2, 2, 1, 1, true)},
      {"five versions, the last one's own",
       {{0, 'a'}, {1, 'b'}, {2, 'c'}, {3, 'd'}, {4, 'e'}},
       false,
       told(5, 5, 1, 1, true)},
      {"a version comes again after four others, counted with its first read",
       {{0, 'a'}, {1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}, {5, 'e'}, {6, 'b'}},
       false,
       told(7, 5, 2, 2, true)},
      {"nine versions of eleven reads, two of them twice: the later of the two stands",
       {{0, 'a'},
        {1, 'b'},
        {2, 'a'},
        {3, 'c'},
        {4, 'd'},
        {5, 'e'},
        {6, 'f'},
        {7, 'g'},
        {8, 'b'},
        {9, 'h'},
        {10, 'i'}},
       false,
       told(11, 9, 1, 2, false),
       'b'},
      {"a first copy that no longer reads agrees",
       {{0, 'a'}, {1, 'b'}},
       true,
       told(2, 1, 2, 2, true)},
  };
  for (const Case& c : cases) {
    for (const bool othersFollow : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (othersFollow ? ", kept" : ", noted"));
      EarlierCopies copies;
      std::map<std::int32_t, Bytes> images;
      ImageCopies reader(copies, at, images);
      reader.fails = c.copyFails;
      copies.beginInput("a.d88", othersFollow);
      GoodReads last;
      for (const Read& read : c.reads) {
        Bytes& bytes = images[read.image];
        bytes.assign(1024, static_cast<unsigned char>(read.version));
        copies.beginImage(0, read.image);
        last = copies.keep(at, bytes.data(), 1024, reader);
      }
      EXPECT_EQ(last.reads, c.last.reads);
      EXPECT_EQ(last.versions, c.last.versions);
      EXPECT_EQ(last.ownAgreeing, c.last.ownAgreeing);
      EXPECT_EQ(last.keptAgreeing, c.last.keptAgreeing);
      EXPECT_EQ(last.ownKept, c.last.ownKept);
      // The copy a later image lacking the sector takes is the one that stands.
      copies.beginImage(0, 99);
      const EarlierCopy kept = copies.copyOf(at, 1024);
      const Read& latest = c.reads.back();
      const char standing = c.standing != 0 ? c.standing : c.last.ownKept ? latest.version : 'a';
      const unsigned char* bytes =
          kept.bytes != nullptr ? kept.bytes : images.at(kept.imageOfThisInput).data();
      EXPECT_EQ(bytes[0], static_cast<unsigned char>(standing));
    }
  }
}

// A copy of part of a sector, as a file that takes half of one keeps it, serves a later file
// that takes that part, never one that takes more: kept bytes for the inputs that follow, and
// an image noted within the last input alike.
TEST(EarlierCopiesTest, APartOfASectorServesOnlyWhatItHolds) {
  const diskSet::SectorAddress at = diskSet::sectorAt(73, 1);
  const Bytes half(512, 0x5A);
  for (const bool othersFollow : {true, false}) {
    SCOPED_TRACE(othersFollow ? "kept for the inputs that follow" : "noted in the last input");
    EarlierCopies copies;
    copies.beginInput("g.d88", othersFollow);
    copies.beginImage(6, 0);
    NoCopy none;
    copies.keep(at, half.data(), 512, none);
    copies.beginImage(6, 1);
    const EarlierCopy whole = copies.copyOf(at, 1024);
    EXPECT_EQ(whole.bytes, nullptr);
    EXPECT_EQ(whole.imageOfThisInput, -1);
    const EarlierCopy part = copies.copyOf(at, 512);
    if (othersFollow) {
      ASSERT_NE(part.bytes, nullptr);
      EXPECT_EQ(Bytes(part.bytes, part.bytes + 512), half);
    } else {
      EXPECT_EQ(part.imageOfThisInput, 0);
    }
  }
}
