// The flux readers: SuperCard Pro and HxC files decoded through the project's own MFM decoder,
// each revolution an image, checked against captures the project's own encoder makes of known
// disks, against the shared vectors other software wrote, and against damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flux/capture_extent.h"
#include "flux/hfe_file.h"
#include "flux/mfm_decoder.h"
#include "flux/scp_file.h"
#include "testimages/flux_builder.h"
#include "testimages/imd_builder.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using fluxBuild::BadRead;
using fluxBuild::Capture;

// The readers are large; one of each serves every test.
ScpFile& scpReader() {
  static std::unique_ptr<ScpFile> reader(new ScpFile);
  return *reader;
}
HfeFile& hfeReader() {
  static std::unique_ptr<HfeFile> reader(new HfeFile);
  return *reader;
}

struct Read {
  Bytes bytes;
  std::int32_t status;
};

// Sector R of track index `track` of image `image`, read as the cut reads it.
Read readSector(FluxImages& images, std::int32_t image, std::int32_t track, std::int32_t r) {
  images.selectImage(image);
  Bytes room(diskSet::sectorSize);
  const DiskImages::SectorRead read = images.sector(
      track, track / 2, track % 2, r, diskSet::sizeCode, room.data(), diskSet::sectorSize);
  return {Bytes(read.bytes, read.bytes + read.length), read.status};
}

// How many sectors of every revolution read good with the bytes of `disk`, of `images`.
std::int32_t goodSectors(FluxImages& images, const Image& disk) {
  std::int32_t good = 0;
  for (std::int32_t image = 0; image < images.imageCount(); ++image) {
    for (std::int32_t track = 0; track < diskSet::trackSides; ++track) {
      for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
        const Read read = readSector(images, image, track, r);
        good +=
            read.status == sectorStatus::normal && read.bytes == *disk.sectorData(track, r) ? 1 : 0;
      }
    }
  }
  return good;
}

constexpr std::int32_t sectorsOfDisk = diskSet::trackSides * diskSet::sectorsPerTrack;
constexpr std::size_t sectorBytes = diskSet::sectorSize;

// The little-endian 32-bit field at `at` of `bytes`, as a capture's header and tables hold it.
std::uint32_t le32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

TEST(MfmTest, TheCrcIsCcittFromAllOnes) {
  const unsigned char text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(mfm::crc16(0xFFFF, text, 9), 0x29B1);
  // An ID with its own CRC after it leaves 0.
  const unsigned char id[] = {0xA1, 0xA1, 0xA1, 0xFE, 39, 1, 5, 3, 0, 0};
  unsigned char withCrc[sizeof id];
  std::copy(id, id + sizeof id, withCrc);
  const std::uint16_t crc = mfm::crc16(0xFFFF, id, 8);
  withCrc[8] = static_cast<unsigned char>(crc >> 8);
  withCrc[9] = static_cast<unsigned char>(crc & 0xFF);
  EXPECT_EQ(mfm::crc16(0xFFFF, withCrc, 10), 0);
}

// The cell is found from where the intervals crowd, whatever the rate: two cells is the first
// crowded interval, and three and four cells do not mislead it.
TEST(MfmTest, TheCellIsFoundFromTheHistogram) {
  struct Case {
    double cell;
    double jitter;
  };
  for (const Case c : {Case{80, 0}, Case{80, 0.1}, Case{66.67, 0.1}, Case{40, 0.05}}) {
    SCOPED_TRACE(c.cell);
    std::vector<std::uint32_t> histogram(4096, 0);
    std::uint32_t state = 7;
    for (int i = 0; i < 4000; ++i) {
      state = state * 1103515245u + 12345u;
      const int cells = 2 + static_cast<int>((state >> 16) % 5 == 0 ? 2 : (state >> 16) % 2);
      const double shift =
          c.jitter * c.cell * ((static_cast<double>((state >> 8) % 2001) / 1000) - 1);
      ++histogram[static_cast<std::size_t>(cells * c.cell + shift)];
    }
    EXPECT_NEAR(mfm::Pll::cellFromHistogram(histogram.data(), 4096), c.cell, c.cell * 0.05);
  }
  std::vector<std::uint32_t> few(4096, 0);
  few[160] = 10;
  EXPECT_EQ(mfm::Pll::cellFromHistogram(few.data(), 4096), 0.0) << "too few to tell";
}

// Every sector of every revolution reads good, whatever drive captured the disk: the usual one,
// one at 360 rpm (the disk then reads at 300 kbit/s), a disk written at another rate, one with
// jitter of a tenth of a cell on every transition, a speed that swings within a revolution, a
// drive of 80 tracks stepping twice, with noise or copies between the cylinders, flux times
// counted in ticks of 50 ns, and a file whose extended header puts the table at 0x80.
TEST(ScpFileTest, EveryDriveReadsEverySector) {
  const Image disk = d88Build::setDisk(3);
  struct Case {
    const char* what;
    Capture capture;
  };
  Capture rpm360;
  rpm360.captureRpm = 360;
  Capture rate300;
  rate300.dataRate = 300;
  rate300.writtenRpm = 360;
  Capture jitter;
  jitter.jitter = 0.1;
  Capture jitter360 = jitter;
  jitter360.captureRpm = 360;
  Capture doubleStep;
  doubleStep.doubleStep = true;
  Capture copies = doubleStep;
  copies.oddCopies = true;
  Capture three;
  three.revolutions = 3;
  Capture wobble = jitter;
  wobble.wobble = 0.08;
  Capture coarse = jitter;
  coarse.resolution = 1;
  Capture extended;
  extended.extended = true;
  const Case cases[] = {{"300 rpm", Capture{}},
                        {"360 rpm", rpm360},
                        {"300 kbit/s", rate300},
                        {"jitter", jitter},
                        {"jitter at 360 rpm", jitter360},
                        {"80 tracks, noise between", doubleStep},
                        {"80 tracks, copies between", copies},
                        {"3 revolutions", three},
                        {"a speed swinging by 8 %, with jitter", wobble},
                        {"flux times of 50 ns, with jitter", coarse},
                        {"the table after an extended header", extended}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = fluxBuild::scpOf(disk, c.capture);
    ScpFile& scp = scpReader();
    scp.open(testSupport::memoryOf(file));
    ASSERT_EQ(scp.imageCount(), c.capture.revolutions);
    EXPECT_EQ(goodSectors(scp, disk), c.capture.revolutions * sectorsOfDisk);
    scp.selectImage(0);
    // A double-stepped capture files cylinder 39 from capture cylinder 78.
    EXPECT_EQ(scp.trackOffset(diskSet::idTrack) != 0, true);
    unsigned char ids[64];
    EXPECT_EQ(scp.readSectorIds(diskSet::idTrack, ids, 64), 4 * diskSet::sectorsPerTrack);
    EXPECT_EQ(ids[0], diskSet::idCylinder);
    EXPECT_EQ(ids[1], diskSet::idHead);
    EXPECT_EQ(scp.walkEnd(diskSet::trackSides), DiskImages::WalkEnd::noTrack);
  }
}

// The status of each sector as the revolution read it: deleted data, a data CRC error, an ID
// without data, a data CRC error in one revolution alone, an ID whose CRC fails, which names no
// sector, and a sector a track holds twice, read where it is good.
TEST(ScpFileTest, EachRevolutionReadsItsOwnMarks) {
  Image disk = d88Build::setDisk(0);
  disk.tracks[10][0].status = 0x10;
  disk.tracks[10][1].status = 0xB0;
  disk.tracks[10][2].status = 0xF0;
  // Track 12 holds sector 1 twice, in place of sector 2: first with a data CRC error, then good.
  disk.tracks[12][1] = disk.tracks[12][0];
  disk.tracks[12][0].status = 0xB0;
  Capture capture;
  capture.badReads = {BadRead{71, 1, 0, false}, BadRead{71, 2, 1, false}, BadRead{71, 3, 0, true},
                      BadRead{71, 4, -1, false}};
  const Bytes file = fluxBuild::scpOf(disk, capture);
  ScpFile& scp = scpReader();
  scp.open(testSupport::memoryOf(file));
  struct Case {
    std::int32_t track;
    std::int32_t r;
    std::int32_t revolution;
    std::int32_t status;
    std::size_t length;
    bool sameBytes;
  };
  const Case cases[] = {
      {10, 1, 0, sectorStatus::deletedData, sectorBytes, true},
      {10, 2, 1, sectorStatus::dataCrcError, sectorBytes, true},
      {10, 3, 0, sectorStatus::noDataMark, 0, false},
      {71, 1, 0, sectorStatus::dataCrcError, sectorBytes, false},
      {71, 1, 1, sectorStatus::normal, sectorBytes, true},
      {71, 2, 0, sectorStatus::normal, sectorBytes, true},
      {71, 2, 1, sectorStatus::dataCrcError, sectorBytes, false},
      {71, 3, 0, sectorStatus::normal, 0, false},
      {71, 3, 1, sectorStatus::normal, sectorBytes, true},
      {71, 4, 0, sectorStatus::dataCrcError, sectorBytes, false},
      {71, 4, 1, sectorStatus::dataCrcError, sectorBytes, false},
      {71, 5, 0, sectorStatus::normal, sectorBytes, true},
      {12, 1, 0, sectorStatus::normal, sectorBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.track << " " << c.r << " revolution " << c.revolution);
    const Read read = readSector(scp, c.revolution, c.track, c.r);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.bytes.size(), c.length);
    EXPECT_EQ(read.bytes == *disk.sectorData(c.track, c.r), c.sameBytes);
  }
  // The ID whose CRC fails names no sector, not even the one its bits read as.
  EXPECT_EQ(readSector(scp, 0, 71, 3 ^ 0x40).bytes.size(), 0u);
}

// A flux time of 0 adds 65,536 ticks to the next: two of them in the gap after sector 1's ID
// leave its data mark too far from it to be its data, so the sector has no data mark.
TEST(ScpFileTest, AZeroAddsAWholeCountToTheNextTime) {
  const Image disk = d88Build::setDiskWithTracks(0, {diskSet::idTrack});
  Bytes file = fluxBuild::scpOf(disk);
  const std::size_t track = le32(file, 16 + 4 * diskSet::idTrack);
  std::size_t at = track + le32(file, track + 4 + 8);
  // The gap after the ID: 161 bytes of gaps and marks before it, 7 of ID, 5 more of gap, at
  // 80 ticks a cell and 16 cells a byte.
  std::uint64_t ticks = 0;
  while (ticks < (161 + 7 + 5) * 16 * 80) {
    ticks += std::uint32_t{file[at]} << 8 | file[at + 1];
    at += 2;
  }
  std::fill(file.begin() + static_cast<std::ptrdiff_t>(at),
            file.begin() + static_cast<std::ptrdiff_t>(at + 4), 0);
  ScpFile& scp = scpReader();
  scp.open(testSupport::memoryOf(file));
  EXPECT_EQ(readSector(scp, 0, diskSet::idTrack, 1).status, sectorStatus::noDataMark);
  EXPECT_EQ(readSector(scp, 0, diskSet::idTrack, 2).status, sectorStatus::normal);
  EXPECT_EQ(readSector(scp, 1, diskSet::idTrack, 1).status, sectorStatus::normal);
}

// Zeros add to the next flux time wherever they fall among the flux times the reader gives at a
// time: at the end of those the PLL's first cell is found from, at the end of a later batch, and
// at the end of a chunk of the file read at a time. Two zeros make 131,072 ticks without flux,
// which the PLL fills with as many cells as they last, 1,638 of 80 ticks.
TEST(ScpFileTest, ZerosAddToTheNextTimeWhereverTheyFall) {
  Capture one;
  one.revolutions = 1;
  const Bytes plain = fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {diskSet::idTrack}), one);
  const std::size_t track = le32(plain, 16 + 4 * diskSet::idTrack);
  const std::size_t first = track + le32(plain, track + 4 + 8);
  const std::uint32_t count = le32(plain, track + 4 + 4);
  ScpFile& scp = scpReader();
  scp.open(testSupport::memoryOf(plain));
  const std::int32_t plainCells = scp.decodedTrack(diskSet::idTrack, 0)->timing.cells;
  // Where the first of the two zeros goes, counted in flux times from the revolution's first.
  for (const std::size_t word :
       {std::size_t{100}, std::size_t{4094}, std::size_t{4096 + 256}, std::size_t{32766}}) {
    SCOPED_TRACE(word);
    ASSERT_LT(word, count);
    Bytes file = plain;
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(first + 2 * word), 4, 0);
    d88Build::putLe32(file, track + 4 + 4, count + 2);
    scp.open(testSupport::memoryOf(file));
    const mfm::Track* decoded = scp.decodedTrack(diskSet::idTrack, 0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_NEAR(decoded->timing.cells - plainCells, 2 * 65536 / 80, 8);
  }
}

// A drive of 80 tracks reads each cylinder at capture cylinder 2C and again between two
// cylinders; the read at 2C stands however the capture's tracks are looked through. Here the
// copy of track 10 misreads sector 1 in every revolution, and track 20 is not in the capture, so
// that looking for it goes through every capture track, the copy among them.
TEST(ScpFileTest, ACylinderReadTwiceIsTakenFromItsOwnPlace) {
  const Image disk = d88Build::setDiskWithTracks(0, {10});
  Capture capture;
  capture.doubleStep = true;
  capture.oddCopies = true;
  Bytes file = fluxBuild::scpOf(disk, capture);
  // Track 10 (cylinder 5, head 0) lies at capture cylinder 10, entry 20; its copy at entry 22.
  const std::size_t copy = le32(file, 16 + 4 * 22);
  ASSERT_NE(copy, 0u);
  for (std::int32_t revolution = 0; revolution < capture.revolutions; ++revolution) {
    const std::size_t entry = copy + 4 + 12 * static_cast<std::size_t>(revolution);
    // Sector 1's data lies a tenth of the way round: 16 flux times there a cell longer or
    // shorter by turns.
    const std::size_t at = copy + le32(file, entry + 8) + 2 * (le32(file, entry + 4) / 10);
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint32_t was = std::uint32_t{file[at + 2 * i]} << 8 | file[at + 2 * i + 1];
      const std::uint32_t time = i % 2 == 0 ? was + 80 : was - 80;
      file[at + 2 * i] = static_cast<std::uint8_t>(time >> 8);
      file[at + 2 * i + 1] = static_cast<std::uint8_t>(time & 0xFF);
    }
  }
  ScpFile& scp = scpReader();
  scp.open(testSupport::memoryOf(file));
  // Track 10 read before and after the look for track 20 has gone through every capture track.
  EXPECT_EQ(readSector(scp, 0, 10, 1).status, sectorStatus::normal);
  EXPECT_EQ(readSector(scp, 0, 20, 1).bytes.size(), 0u);
  for (std::int32_t revolution = 0; revolution < capture.revolutions; ++revolution) {
    SCOPED_TRACE(revolution);
    const Read read = readSector(scp, revolution, 10, 1);
    EXPECT_EQ(read.status, sectorStatus::normal);
    EXPECT_EQ(read.bytes, *disk.sectorData(10, 1));
  }
}

// A worn track may read only after a few turns: in the first three of five revolutions track 71
// gives no ID, its IDs failing their CRC or its flux missing, and it is filed from the fourth,
// which reads it whole, as the fifth does.
TEST(ScpFileTest, ATrackThatReadsOnlyInLaterRevolutionsIsFiled) {
  const Image disk = d88Build::setDiskWithTracks(0, {71, diskSet::idTrack});
  constexpr std::int32_t firstGood = 3;
  Capture failingIds;
  failingIds.revolutions = 5;
  for (std::int32_t revolution = 0; revolution < firstGood; ++revolution) {
    for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      failingIds.badReads.push_back(BadRead{71, r, revolution, true});
    }
  }
  Capture five;
  five.revolutions = 5;
  Bytes noFlux = fluxBuild::scpOf(disk, five);
  const std::size_t track = le32(noFlux, 16 + 4 * 71);
  for (std::size_t revolution = 0; revolution < firstGood; ++revolution) {
    d88Build::putLe32(noFlux, track + 4 + 12 * revolution + 4, 0);
  }
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {{"IDs failing their CRC", fluxBuild::scpOf(disk, failingIds)}, {"no flux", noFlux}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScpFile& scp = scpReader();
    scp.open(testSupport::memoryOf(c.bytes));
    ASSERT_EQ(scp.imageCount(), 5);
    for (std::int32_t revolution = 0; revolution < scp.imageCount(); ++revolution) {
      for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
        SCOPED_TRACE(testing::Message() << "revolution " << revolution << " sector " << r);
        const Read read = readSector(scp, revolution, 71, r);
        EXPECT_EQ(read.status, sectorStatus::normal);
        EXPECT_EQ(read.bytes, revolution < firstGood ? Bytes() : *disk.sectorData(71, r));
      }
    }
  }
}

// Counts the cells its revolutions decode to, each `cellsEach` of them, and decodes none once
// they pass `limit`.
class CountingScp : public ScpFile {
 public:
  std::int64_t cells = 0;
  std::int64_t cellsEach = 0;
  std::int64_t limit = 0;

 protected:
  bool startRevolution(std::int32_t entry, std::int32_t revolution, Revolution& told) override {
    if (cells > limit) {
      return false;
    }
    cells += cellsEach;
    return ScpFile::startRevolution(entry, revolution, told);
  }
};

// A file whose 168 capture tracks are one track of 255 revolutions of the same flux, which holds
// no sector, is filed within the cells its size allows, and one revolution more: the revolutions
// of a capture track are decoded only while they last, not all 255 of each of its tracks.
TEST(ScpFileTest, FilingASectorlessFileTakesCellsInProportionToItsSize) {
  Bytes file = {'S', 'C', 'P', 0x19, 0x80, 255, 0, 167, 0x01, 0, 0, 0, 0, 0, 0, 0};
  const std::size_t track = 16 + 168 * 4;
  for (std::size_t entry = 0; entry < 168; ++entry) {
    file.insert(file.end(), {0, 0, 0, 0});
    d88Build::putLe32(file, 16 + 4 * entry, static_cast<std::uint32_t>(track));
  }
  file.insert(file.end(), {'T', 'R', 'K', 0});
  const std::size_t flux = 4 + 255 * 12;
  constexpr std::uint32_t words = 20000;
  for (std::size_t revolution = 0; revolution < 255; ++revolution) {
    file.resize(file.size() + 12, 0);
    d88Build::putLe32(file, track + 4 + 12 * revolution, 8000000);
    d88Build::putLe32(file, track + 4 + 12 * revolution + 4, words);
    d88Build::putLe32(file, track + 4 + 12 * revolution + 8, flux);
  }
  // Intervals of two and four cells of 80 ticks, which never make a sync: it needs three.
  for (std::uint32_t i = 0; i < words; ++i) {
    const std::uint32_t ticks = i % 3 == 0 ? 320 : 160;
    file.insert(file.end(),
                {static_cast<std::uint8_t>(ticks >> 8), static_cast<std::uint8_t>(ticks & 0xFF)});
  }
  const std::int64_t length = static_cast<std::int64_t>(file.size());
  const std::int64_t allowed = length * FluxImages::identifyingCellsPerByte +
                               FluxImages::identifyingCellsBefore + mfm::maxCells;
  std::unique_ptr<CountingScp> scp(new CountingScp);
  scp->limit = 2 * allowed;
  // Every revolution is the same flux, and decodes to as many cells.
  scp->open(testSupport::memoryOf(file, length));
  scp->cellsEach = scp->decodedTrack(0, 0)->timing.cells;
  ASSERT_GT(scp->cellsEach, 0);
  scp->open(testSupport::memoryOf(file, length));
  ASSERT_EQ(scp->imageCount(), 255);
  scp->selectImage(0);
  EXPECT_EQ(scp->trackOffset(diskSet::idTrack), 0);
  EXPECT_GT(scp->cells, length * FluxImages::identifyingCellsPerByte) << "revolutions were read";
  EXPECT_LE(scp->cells, allowed);
}

// A burst of noise in the gap after a sector, as a worn or unwritten patch reads, pulls the PLL's
// cell to the edge of what it allows; the syncs before the next sector bring it back, and every
// sector of the track reads good. The burst takes the place of most of the gap after sector 1 of
// track 10 in the first revolution: flux times of `cells` cells each, as long as the gap was.
TEST(ScpFileTest, ANoiseBurstInAGapLeavesTheNextSectorReadable) {
  const Image disk = d88Build::setDiskWithTracks(0, {10});
  const Bytes whole = fluxBuild::scpOf(disk);
  const std::size_t track = le32(whole, 16 + 4 * 10);
  const std::size_t first = track + le32(whole, track + 4 + 8);
  const std::size_t count = le32(whole, track + 4 + 4);
  // Sector 1's data ends 1,232 bytes into the track, and the gap after it is 116 bytes long, at
  // 16 cells a byte and 80 ticks a cell.
  constexpr std::uint64_t burstFrom = (1232 + 8) * 16 * 80;
  constexpr std::uint64_t burstTo = (1232 + 108) * 16 * 80;
  for (const double cells : {1.2, 1.6, 3.4, 5.0, 9.0}) {
    SCOPED_TRACE(cells);
    Bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(first));
    std::uint64_t ticks = 0;
    std::size_t i = 0;
    for (; i < count && ticks < burstFrom; ++i) {
      ticks += std::uint32_t{whole[first + 2 * i]} << 8 | whole[first + 2 * i + 1];
      file.insert(file.end(), {whole[first + 2 * i], whole[first + 2 * i + 1]});
    }
    std::uint32_t words = static_cast<std::uint32_t>(i);
    const auto time = static_cast<std::uint32_t>(cells * 80);
    for (; ticks + time < burstTo; ticks += time, ++words) {
      file.insert(file.end(),
                  {static_cast<std::uint8_t>(time >> 8), static_cast<std::uint8_t>(time & 0xFF)});
    }
    std::uint64_t skipped = 0;
    for (; i < count && skipped < burstTo - burstFrom; ++i) {
      skipped += std::uint32_t{whole[first + 2 * i]} << 8 | whole[first + 2 * i + 1];
    }
    for (; i < count; ++i, ++words) {
      file.insert(file.end(), {whole[first + 2 * i], whole[first + 2 * i + 1]});
    }
    d88Build::putLe32(file, track + 4 + 4, words);
    // The second revolution follows the first's flux, wherever that now ends.
    d88Build::putLe32(file, track + 4 + 12 + 8, static_cast<std::uint32_t>(file.size() - track));
    const std::size_t second = track + le32(whole, track + 4 + 12 + 8);
    file.insert(file.end(), whole.begin() + static_cast<std::ptrdiff_t>(second), whole.end());
    ScpFile& scp = scpReader();
    scp.open(testSupport::memoryOf(file));
    for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      SCOPED_TRACE(r);
      const Read read = readSector(scp, 0, 10, r);
      EXPECT_EQ(read.status, sectorStatus::normal);
      EXPECT_EQ(read.bytes, *disk.sectorData(10, r));
    }
  }
}

// HFE files of version 1 and 3 read every sector; in version 3 the opcodes give no cells, a
// skip of bits leaves out the cells it names, and a weak byte reads wrong.
TEST(HfeFileTest, BothVersionsReadEverySector) {
  const Image disk = d88Build::setDisk(5);
  for (const std::int32_t version : {1, 3}) {
    SCOPED_TRACE(version);
    const Bytes file = fluxBuild::hfeOf(disk, Capture{}, version);
    HfeFile& hfe = hfeReader();
    hfe.open(testSupport::memoryOf(file));
    ASSERT_EQ(hfe.imageCount(), 1);
    EXPECT_EQ(goodSectors(hfe, disk), sectorsOfDisk);
  }
  Capture weak;
  weak.badReads = {BadRead{71, 1, 0, false}};
  const Bytes file = fluxBuild::hfeOf(disk, weak, 3);
  HfeFile& hfe = hfeReader();
  hfe.open(testSupport::memoryOf(file));
  EXPECT_EQ(readSector(hfe, 0, 71, 1).status, sectorStatus::dataCrcError);
  EXPECT_EQ(goodSectors(hfe, disk), sectorsOfDisk - 1);
}

// A half block of version 3 that gives no cells, no-ops to its end and there a bit rate whose
// operand starts the next, neither ends the side nor gives cells of its own: the sectors after it
// read, and the side holds the cells of the rest. It lies in sector 1's data, 1,024 bytes into the
// track.
TEST(HfeFileTest, AHalfBlockOfOpcodesLeavesTheRestOfTheSide) {
  const Image disk = d88Build::setDiskWithTracks(0, {diskSet::idTrack});
  const Bytes plain = fluxBuild::hfeOf(disk, Capture{}, 3);
  HfeFile& hfe = hfeReader();
  hfe.open(testSupport::memoryOf(plain));
  const std::int32_t plainCells = hfe.decodedTrack(diskSet::idTrack, 0)->timing.cells;
  // Track 39's first block, from the table the header points at; side 1 is the second half of
  // each block.
  const std::size_t table = (std::size_t{plain[18]} | std::size_t{plain[19]} << 8) * 512;
  const std::size_t at =
      (std::size_t{plain[table + 4 * 39]} | std::size_t{plain[table + 4 * 39 + 1]} << 8) * 512;
  const std::size_t half = at + 8 * 512 + 256;
  Bytes file = plain;
  std::fill(file.begin() + static_cast<std::ptrdiff_t>(half),
            file.begin() + static_cast<std::ptrdiff_t>(half + 255), 0x0F);
  file[half + 255] = 0x4F;
  file[half + 512] = 0x40;
  hfe.open(testSupport::memoryOf(file));
  const mfm::Track* decoded = hfe.decodedTrack(diskSet::idTrack, 0);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->timing.cells, plainCells - 257 * 8);
  EXPECT_NE(readSector(hfe, 0, diskSet::idTrack, 1).status, sectorStatus::normal);
  for (std::int32_t r = 2; r <= diskSet::lastSector; ++r) {
    SCOPED_TRACE(r);
    const Read read = readSector(hfe, 0, diskSet::idTrack, r);
    EXPECT_EQ(read.status, sectorStatus::normal);
    EXPECT_EQ(read.bytes, *disk.sectorData(diskSet::idTrack, r));
  }
}

// Where the shared vectors are unpacked, or empty, with a note, when xz or they are missing.
std::filesystem::path unpacked(const std::string& kind, char letter, std::string& why) {
  return testSupport::unpackedVector(VECTORS_DIR, UNPACKED_DIR, kind, letter, "flux-test", why);
}

// Greaseweazle's captures of every disk read every sector good, with the bytes of the raw
// image LibDsk wrote of the same disk.
TEST(FluxVectorsTest, GreaseweazlesCapturesReadEverySector) {
  for (const char letter : std::string("ABCDEFG")) {
    SCOPED_TRACE(letter);
    for (const std::string kind : {"scp", "hfe"}) {
      SCOPED_TRACE(kind);
      std::string why;
      const std::filesystem::path path = unpacked(kind, letter, why);
      if (path.empty()) {
        GTEST_SKIP() << why;
      }
      const Bytes file = testSupport::readFile(path);
      const Bytes raw = testSupport::readFile(std::filesystem::path(VECTORS_DIR) / "raw" /
                                              (std::string("disk-") + letter + ".img"));
      FluxImages& images = kind == "scp" ? static_cast<FluxImages&>(scpReader()) : hfeReader();
      images.open(testSupport::memoryOf(file));
      ASSERT_EQ(images.imageCount(), kind == "scp" ? 2 : 1);
      std::int32_t good = 0;
      for (std::int32_t image = 0; image < images.imageCount(); ++image) {
        for (std::int32_t track = 0; track < diskSet::trackSides; ++track) {
          for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
            const Read read = readSector(images, image, track, r);
            const auto at =
                raw.begin() + (track * diskSet::sectorsPerTrack + r - 1) * diskSet::sectorSize;
            good += read.status == sectorStatus::normal &&
                            read.bytes == Bytes(at, at + diskSet::sectorSize)
                        ? 1
                        : 0;
          }
        }
      }
      EXPECT_EQ(good, images.imageCount() * sectorsOfDisk);
    }
  }
}

// A capture whose every revolution of every track points at one long run of zeros, as a file of
// a few blocks on disk can hold 100 MB of them, is decoded in work bounded by the revolutions'
// own length: each stops once its zeros last longer than its index time, in both of its passes
// over the flux (the histogram and the PLL).
TEST(FluxHostileTest, ARunOfZerosEndsItsRevolution) {
  constexpr std::uint32_t revolutions = FluxImages::maxRevolutions;
  constexpr std::uint32_t indexTicks = 8000000;  // 200 ms at 25 ns
  constexpr std::size_t tableAt = 16;
  constexpr std::size_t trackAt = tableAt + 4 * FluxImages::maxEntries;
  constexpr std::size_t fluxAt = trackAt + 4 + 12 * revolutions;
  constexpr std::uint32_t zeroWords = 16384;  // 27 s of zeros
  Bytes file(fluxAt + 2 * zeroWords, 0);
  file[0] = 'S';
  file[1] = 'C';
  file[2] = 'P';
  file[5] = static_cast<unsigned char>(revolutions);
  for (std::int32_t entry = 0; entry < FluxImages::maxEntries; ++entry) {
    d88Build::putLe32(file, tableAt + 4 * static_cast<std::size_t>(entry), trackAt);
  }
  file[trackAt] = 'T';
  file[trackAt + 1] = 'R';
  file[trackAt + 2] = 'K';
  for (std::uint32_t revolution = 0; revolution < revolutions; ++revolution) {
    const std::size_t entry = trackAt + 4 + 12 * revolution;
    d88Build::putLe32(file, entry, indexTicks);
    d88Build::putLe32(file, entry + 4, zeroWords);
    d88Build::putLe32(file, entry + 8, fluxAt - trackAt);
  }
  ScpFile& scp = scpReader();
  scp.open(testSupport::memoryOf(file));
  ASSERT_EQ(scp.imageCount(), FluxImages::maxRevolutions);
  std::int64_t decoded = 0;
  for (std::int32_t entry = 0; entry < FluxImages::maxEntries; ++entry) {
    for (std::int32_t revolution = 0; revolution < scp.imageCount(); ++revolution) {
      const mfm::Track* track = scp.decodedTrack(entry, revolution);
      ASSERT_NE(track, nullptr);
      EXPECT_EQ(track->count, 0);
      ++decoded;
    }
  }
  // Each pass looks at the zeros that fit in the revolution and one more.
  EXPECT_LE(scp.fluxWordsRead(), decoded * 2 * (indexTicks / 65536 + 1));
}

// A capture cut short, as a download that stopped leaves it, lists more tracks than it holds:
// its extent counts the tracks its table lists and those it holds whole, and a revolution cut
// short tells no length, while one the file holds whole still does.
TEST(FluxHostileTest, ACaptureCutShortHoldsLessThanItsTableLists) {
  const Image disk = d88Build::setDiskWithTracks(0, {0, 1, 2, 3, 4, 5, 6, 7});
  const Bytes scp = fluxBuild::scpOf(disk);
  const Bytes hfe = fluxBuild::hfeOf(disk);
  const std::size_t scpTrack5 = le32(scp, 16 + 4 * 5);
  // HFE tracks start at the block their table entry names: the table lies at block 1.
  const std::size_t hfeTrack2 =
      512 * (std::size_t{hfe[512 + 4 * 2]} | std::size_t{hfe[512 + 4 * 2 + 1]} << 8);
  Bytes scpTableOut = scp;
  d88Build::putLe32(scpTableOut, 16 + 4 * 3, static_cast<std::uint32_t>(scp.size()));
  struct Case {
    const char* what;
    Bytes bytes;
    bool isScp;
    std::int32_t listed, held, lowest, highest;
    bool range;
    std::int32_t cutShortEntry;  // a capture track whose first revolution is cut short, or -1
  };
  const Case cases[] = {
      {"a whole capture", scp, true, 8, 8, 0, 7, true, -1},
      {"cut inside track 5", d88Build::prefix(scp, scpTrack5 + 4 + 24 + 20000), true, 8, 5, 0, 4,
       true, 5},
      {"cut before track 5", d88Build::prefix(scp, scpTrack5), true, 8, 5, 0, 4, true, -1},
      {"cut inside track 0", d88Build::prefix(scp, le32(scp, 16) + 4 + 24 + 20000), true, 8, 0, -1,
       -1, true, 0},
      {"a table entry past the end", scpTableOut, true, 8, 7, 0, 7, false, -1},
      {"a whole HFE file", hfe, false, 80, 80, 0, 79, true, -1},
      {"an HFE file cut inside cylinder 2", d88Build::prefix(hfe, hfeTrack2 + 3000), false, 80, 4,
       0, 3, true, 4},
      {"an HFE file cut inside its table", d88Build::prefix(hfe, 512 + 4 * 10 + 2), false, 80, 0,
       -1, -1, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FluxImages& reader = c.isScp ? static_cast<FluxImages&>(scpReader()) : hfeReader();
    reader.open(testSupport::memoryOf(c.bytes));
    const CaptureExtent& extent = reader.extent();
    EXPECT_EQ(extent.listed, c.listed);
    EXPECT_EQ(extent.held, c.held);
    EXPECT_EQ(extent.isCutOff(), c.held < c.listed);
    if (c.held > 0) {
      EXPECT_EQ(extent.lowestHeld, c.lowest);
      EXPECT_EQ(extent.highestHeld, c.highest);
      EXPECT_EQ(extent.heldAsRange(), c.range);
    }
    if (c.held > 0) {
      const mfm::Track* whole = reader.decodedTrack(c.lowest, 0);
      ASSERT_NE(whole, nullptr);
      EXPECT_GT(whole->timing.milliseconds, 0.0);
    }
    if (c.cutShortEntry >= 0) {
      const mfm::Track* cutShort = reader.decodedTrack(c.cutShortEntry, 0);
      ASSERT_NE(cutShort, nullptr);
      EXPECT_GT(cutShort->timing.cells, 0);
      EXPECT_EQ(cutShort->timing.milliseconds, 0.0);
    }
  }
}

// Damaged and hostile files read what they hold and nothing outside it: a file cut short, flux
// counts past its end, revolutions of no flux, a run of zeros, table entries past the end or
// beyond the table's 168, and HFE tables past the end.
TEST(FluxHostileTest, DamagedFilesReadWhatTheyHold) {
  const Image disk = d88Build::setDiskWithTracks(0, {0, 1, 79});
  Capture capture;
  const Bytes whole = fluxBuild::scpOf(disk, capture);
  const std::size_t track79 = le32(whole, 16 + 4 * 79);
  struct Case {
    const char* what;
    Bytes bytes;
    std::int32_t images;
    std::int32_t goodIn79;  // sectors of track 79 read good, in both revolutions
  };
  Bytes pastEnd = whole;
  d88Build::putLe32(pastEnd, track79 + 4 + 4, 0x7FFFFFFF);  // the first revolution's count
  Bytes zeroLength = whole;
  d88Build::putLe32(zeroLength, track79 + 4 + 4, 0);
  Bytes zeros = whole;
  std::fill(zeros.begin() + static_cast<std::ptrdiff_t>(track79 + 4 + 24), zeros.end(), 0);
  Bytes farOffset = whole;
  d88Build::putLe32(farOffset, track79 + 4 + 8, 0xFFFFFFF0u);
  Bytes tableOut = whole;
  d88Build::putLe32(tableOut, 16 + 4 * 79, 0xFFFFFFF0u);
  Bytes manyRevolutions = whole;
  manyRevolutions[5] = 255;
  const Case cases[] = {
      {"whole", whole, 2, 10},
      {"cut inside track 79", d88Build::prefix(whole, track79 + 4 + 24 + 20000), 2, 1},
      {"a flux count past the end", pastEnd, 2, 10},
      {"a revolution of no flux", zeroLength, 2, 5},
      {"flux times all zero", zeros, 2, 0},
      {"flux times far past the end", farOffset, 2, 5},
      {"a table entry past the end", tableOut, 2, 0},
      {"more revolutions than the tracks hold", manyRevolutions, 255, 10},
      {"a header alone", d88Build::prefix(whole, 16), 2, 0},
      {"no signature", Bytes(whole.begin() + 1, whole.end()), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScpFile& scp = scpReader();
    scp.open(testSupport::memoryOf(c.bytes));
    EXPECT_EQ(scp.imageCount(), c.images);
    std::int32_t good = 0;
    for (std::int32_t image = 0; image < scp.imageCount(); ++image) {
      for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
        const Read read = readSector(scp, image, diskSet::idTrack, r);
        good += read.status == sectorStatus::normal && read.bytes.size() == sectorBytes ? 1 : 0;
      }
    }
    EXPECT_EQ(good, c.goodIn79);
  }

  const Bytes hfe = fluxBuild::hfeOf(disk);
  Bytes hfeTableOut = hfe;
  hfeTableOut[18] = 0xFF;
  hfeTableOut[19] = 0x7F;
  Bytes hfeTrackOut = hfe;
  d88Build::putLe16(hfeTrackOut, 512 + 4 * 39, 0xFFFF);
  Bytes hfeLong = hfe;
  d88Build::putLe16(hfeLong, 512 + 4 * 39 + 2, 0xFFFF);
  const Case hfeCases[] = {
      {"whole", hfe, 1, 5},
      {"the table past the end", hfeTableOut, 1, 0},
      {"a track past the end", hfeTrackOut, 1, 0},
      {"a track longer than the file", hfeLong, 1, 5},
      {"cut inside the last track", d88Build::prefix(hfe, hfe.size() - 20000), 1, 1},
  };
  for (const Case& c : hfeCases) {
    SCOPED_TRACE(c.what);
    HfeFile& reader = hfeReader();
    reader.open(testSupport::memoryOf(c.bytes));
    EXPECT_EQ(reader.imageCount(), c.images);
    std::int32_t good = 0;
    for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      const Read read = readSector(reader, 0, diskSet::idTrack, r);
      good += read.status == sectorStatus::normal && read.bytes.size() == sectorBytes ? 1 : 0;
    }
    EXPECT_EQ(good, c.goodIn79);
  }
}

}  // namespace
