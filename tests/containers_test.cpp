// Every container the run reads cuts the same files from the same disk: D88, ImageDisk (the
// project's own, LibDsk's and the shared vectors) and raw sector images; the run tells them
// apart in one place, and dumps in different containers combine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "raw/raw_images.h"
#include "run/containers.h"
#include "run/input_run.h"
#include "testimages/flux_builder.h"
#include "testimages/imd_builder.h"
#include "tests/support/cut_in_memory.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using Files = std::map<std::string, Bytes>;

// Keeps every file the cut hands it, byte for byte, under its name.
class KeepingOutput : public CutOutput {
 public:
  void printLine(const char*) override {}
  bool beginFile(const CutEntry& entry) override {
    name_ = entry.name;
    files[name_].clear();
    return true;
  }
  NextPiece storePiece(const CutPiece& piece) override {
    for (std::int32_t i = 0; i < piece.spanCount; ++i) {
      files[name_].insert(files[name_].end(), piece.spans[i].bytes,
                          piece.spans[i].bytes + piece.spans[i].length);
    }
    return NextPiece::following;
  }
  bool finishFile(const CutDamage&) override { return true; }

  Files files;

 private:
  std::string name_;
};

// Cuts `bytes` as input `name` of `run`, others following, into `output`.
const run::InputReport& cut(run::Run& run, const Bytes& bytes, const std::string& name,
                            KeepingOutput& output) {
  run::InputSettings settings;
  settings.othersFollow = true;
  return testSupport::cutInMemory(run, bytes, name, output, settings);
}

// The files one input gives, alone in a run.
Files filesOf(const Bytes& bytes) {
  run::Run run;
  KeepingOutput output;
  cut(run, bytes, "input", output);
  return output.files;
}

const run::FileReport* fileNamed(const run::InputReport& report, const char* name) {
  for (const run::FileReport& file : report.files) {
    if (cutCatalogue[file.row].name == std::string(name)) {
      return &file;
    }
  }
  return nullptr;
}

// Where the shared vectors are, or empty, with the test skipped, when they are not there.
std::filesystem::path vectors() {
  const std::filesystem::path dir = VECTORS_DIR;
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

#define SKIP_WITHOUT_VECTORS()                                                    \
  do {                                                                            \
    if (vectors().empty()) {                                                      \
      GTEST_SKIP() << "the shared vectors are not at " << VECTORS_DIR << " here"; \
    }                                                                             \
  } while (false)

// Each disk written by other software as an ImageDisk file and as a raw image cuts the files
// its D88 image cuts, byte for byte.
TEST(ContainersTest, TheVectorsOfEveryDiskCutAsTheirD88Image) {
  SKIP_WITHOUT_VECTORS();
  for (const char letter : std::string("ABCDEFG")) {
    SCOPED_TRACE(letter);
    const std::string disk = std::string("disk-") + letter;
    const Files expected = filesOf(testSupport::readFile(vectors() / "d88" / (disk + ".d88")));
    std::size_t rows = 0;
    for (const CutEntry& entry : cutCatalogue) {
      rows += entry.disk == letter - 'A' ? 1 : 0;
    }
    EXPECT_EQ(expected.size(), rows);
    EXPECT_EQ(filesOf(testSupport::readFile(vectors() / "imd" / (disk + ".imd"))), expected);
    EXPECT_EQ(filesOf(testSupport::readFile(vectors() / "raw" / (disk + ".img"))), expected);
  }
  // Disk A's first sector lies in none of its files; zeroed, it passes for a D88 header, and the
  // raw image still cuts as raw.
  Bytes raw = testSupport::readFile(vectors() / "raw" / "disk-A.img");
  std::fill(raw.begin(), raw.begin() + diskSet::sectorSize, 0);
  EXPECT_EQ(filesOf(raw), filesOf(testSupport::readFile(vectors() / "d88" / "disk-A.d88")));
}

// The vectors of disk A whose sector C 35 H 1 R 1 has a data error, or no data: MA100 names it
// as the dump marks it, with the bytes the dump holds, or zeros for none.
TEST(ContainersTest, TheVectorsOfAMarkedSectorNameIt) {
  SKIP_WITHOUT_VECTORS();
  const Files good = filesOf(testSupport::readFile(vectors() / "d88" / "disk-A.d88"));
  struct Case {
    const char* file;
    std::int32_t status;
    std::int32_t bytesRead;
    Bytes ma100;
  };
  Bytes zeroed = good.at("MA100");
  std::fill(zeroed.begin(), zeroed.begin() + 1024, 0);
  const Case cases[] = {{"disk-A-c35h1r1-dataerror.imd", 0xB0, 1024, good.at("MA100")},
                        {"disk-A-c35h1r1-unavailable.imd", 0xF0, 0, zeroed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    run::Run run;
    KeepingOutput output;
    const run::InputReport& report =
        cut(run, testSupport::readFile(vectors() / "imd" / c.file), c.file, output);
    const run::FileReport* ma100 = fileNamed(report, "MA100");
    ASSERT_NE(ma100, nullptr);
    ASSERT_EQ(ma100->gaps.count, 1);
    const SectorGap& gap = report.gapsOf(*ma100)[0];
    EXPECT_EQ(gap.track, 71);
    EXPECT_EQ(gap.sector, 1);
    EXPECT_EQ(gap.state, SectorState::markedBad);
    EXPECT_EQ(gap.status, c.status);
    EXPECT_EQ(gap.bytesRead, c.bytesRead);
    EXPECT_EQ(output.files.at("MA100"), c.ma100);
    Files others = output.files;
    others.erase("MA100");
    Files goodOthers = good;
    goodOthers.erase("MA100");
    EXPECT_EQ(others, goodOthers) << "every other file is whole";
    EXPECT_FALSE(report.notes.notD88);
  }
}

// The whole set as one raw file cuts the files of the set's D88 file: all 82.
TEST(ContainersTest, ARawImageOfTheSetCutsEveryFile) {
  std::vector<Bytes> disks;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    disks.push_back(imdBuild::rawOf(d88Build::setDisk(number)));
  }
  const Bytes raw = d88Build::concatenate(disks);
  ASSERT_EQ(raw.size(), 7u * diskSet::diskBytes);
  const Files expected = filesOf(d88Build::sampleSet());
  EXPECT_EQ(expected.size(), 82u);
  EXPECT_EQ(filesOf(raw), expected);
}

// The project's own ImageDisk file of every disk, with compressed sectors where a sector is one
// byte over, cuts as the disk's D88 image.
TEST(ContainersTest, AnImageDiskFileOfEveryDiskCutsAsItsD88Image) {
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    SCOPED_TRACE(number);
    Image disk = d88Build::setDisk(number);
    imdBuild::File file = imdBuild::fileOf(disk);
    // A sector of one byte over is compressed; the D88 image holds it whole.
    for (imdBuild::Track& track : file.tracks) {
      imdBuild::Sector& third = track.sectors[2];
      const std::uint8_t fill = third.data[0];
      third.data.assign(third.data.size(), fill);
      third.code = 0x02;
      third.fill = fill;
      const std::int32_t index = track.cylinder * 2 + track.head;
      disk.tracks[index][2].data.assign(diskSet::sectorSize, fill);
    }
    EXPECT_EQ(filesOf(file.bytes()), filesOf(disk.bytes()));
  }
}

// The run's one place where containers are told apart, by what a file gives: its images, and
// notes of a D88 scan for a D88 file alone.
TEST(ContainersTest, EachFileIsReadAsItsContainer) {
  const Image a = d88Build::setDisk(0);
  const Image smallA = d88Build::setDiskWithTracks(0, {diskSet::idTrack});
  Image namedScp = a;
  namedScp.name = {'S', 'C', 'P', ' ', 'D', 'I', 'S', 'K'};
  const Bytes rawA = imdBuild::rawOf(a);
  const Bytes textOfRawSize(diskSet::diskBytes, 'x');
  // A D88 image, then bytes a scan takes for one more image that runs past the end.
  const Bytes d88OfRawSize =
      d88Build::concatenate({a.bytes(), Bytes(2 * diskSet::diskBytes - a.bytes().size(), 'x')});
  Bytes imdOfRawSize = imdBuild::fileOf(a).bytes();
  imdOfRawSize.resize(2 * diskSet::diskBytes, 0);
  // A raw image's first sector, in no file of most disks, holds whatever the disk holds: here
  // zeros, which pass for a D88 header, or one whose table points inside an image of 2 GiB.
  Bytes rawBlankFirst = rawA;
  std::fill(rawBlankFirst.begin(), rawBlankFirst.begin() + diskSet::sectorSize, 0);
  Bytes rawHeaderFirst = rawBlankFirst;
  d88Build::putLe32(rawHeaderFirst, 28, 0x7FFFFFF0);
  rawHeaderFirst[32] = 0x10;
  std::vector<Bytes> disks;
  for (std::int32_t disk = 0; disk <= diskSet::highestCutDisk; ++disk) {
    disks.push_back(imdBuild::rawOf(d88Build::setDisk(disk)));
  }
  Bytes rawSetBlankFirst = d88Build::concatenate(disks);
  std::fill(rawSetBlankFirst.begin(), rawSetBlankFirst.begin() + diskSet::sectorSize, 0);
  // A first image whose one track entry is negative, which no D88 header has, then disk E where
  // the first image's size puts it.
  Image broken = d88Build::setDiskWithTracks(2, {0});
  broken.trackOffsetOverrides[0] = -16;
  const Bytes brokenThenE = d88Build::concatenate({broken.bytes(), d88Build::setDisk(4).bytes()});
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t images;
    std::uint32_t disks;  // a bit each, 1 << disk number
    bool notD88;
  };
  const Case cases[] = {
      {"a D88 image", a.bytes(), 1, 1, false},
      {"an ImageDisk file", imdBuild::fileOf(a).bytes(), 1, 1, false},
      {"an ImageDisk file of a raw image's size", imdOfRawSize, 1, 1, false},
      {"a raw image", rawA, 1, 1, false},
      {"a SuperCard Pro capture of 2 revolutions", fluxBuild::scpOf(smallA), 2, 1, false},
      {"an HFE file", fluxBuild::hfeOf(smallA), 1, 1, false},
      {"an HFE file of version 3", fluxBuild::hfeOf(smallA, {}, 3), 1, 1, false},
      {"a D88 image whose name starts with SCP", namedScp.bytes(), 1, 1, false},
      {"a D88 image of a raw image's size", d88OfRawSize, 2, 1, false},
      {"text of a raw image's size", textOfRawSize, 1, 0, false},
      {"a raw image whose first sector is zeros", rawBlankFirst, 1, 1, false},
      {"a raw image whose first sector passes for a D88 header", rawHeaderFirst, 1, 1, false},
      {"the set as raw images whose first sector is zeros", rawSetBlankFirst, 7, 0x7F, false},
      {"a D88 image whose header is damaged, then disk E", brokenThenE, 2, 1u << 4, false},
      {"text of another size", Bytes(5000, 'x'), 0, 0, true},
      {"a raw image with a byte more",
       [&] {
         Bytes b = rawA;
         b.push_back(0);
         return b;
       }(),
       0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run::Run run;
    KeepingOutput output;
    const run::InputReport& report = cut(run, c.bytes, "input", output);
    EXPECT_EQ(report.images.size(), c.images);
    EXPECT_EQ(report.holdsADisk(), c.disks != 0);
    EXPECT_EQ(report.notes.notD88, c.notD88);
    EXPECT_EQ(report.length, static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(run.disksIn(*std::make_unique<MemorySource>(
                  c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()))),
              c.disks);
  }
}

// An ImageDisk dump of disk A without MA100's first sector's data and a D88 dump holding it
// combine into a whole MA100, in either order; the images the run shows are the last input's.
TEST(ContainersTest, DumpsInDifferentContainersCombine) {
  const Image a = d88Build::setDisk(0);
  imdBuild::File lacking = imdBuild::fileOf(a);
  for (imdBuild::Track& track : lacking.tracks) {
    if (track.cylinder == 35 && track.head == 1) {
      track.sectors[0].code = 0x00;
    }
  }
  const Bytes expected = filesOf(a.bytes()).at("MA100");
  for (const bool imdFirst : {true, false}) {
    SCOPED_TRACE(imdFirst ? "ImageDisk first" : "D88 first");
    run::Run run;
    KeepingOutput output;
    cut(run, imdFirst ? lacking.bytes() : a.bytes(), imdFirst ? "a.imd" : "a.d88", output);
    EXPECT_EQ(run.images().image(0).mediaType, 0x00);
    const run::InputReport& report =
        cut(run, imdFirst ? a.bytes() : lacking.bytes(), imdFirst ? "a.d88" : "a.imd", output);
    const run::FileReport* ma100 = fileNamed(report, "MA100");
    ASSERT_NE(ma100, nullptr);
    EXPECT_TRUE(ma100->whole());
    EXPECT_EQ(ma100->taken.count, imdFirst ? 0 : 1);
    if (!imdFirst) {
      EXPECT_EQ(std::string(report.takenOf(*ma100)[0].from.input), "a.d88");
    }
    EXPECT_EQ(output.files.at("MA100"), expected);
    DiskImages& shown = run.images();
    shown.selectImage(0);
    EXPECT_EQ(shown.trackOffset(71) != 0, true);
    EXPECT_EQ(std::string(shown.image(0).name), imdFirst ? "MARL DISK A" : "")
        << "the run shows the last input's images";
  }
}

// LibDsk's ImageDisk files of the project's own disks, written from raw images, cut as the
// disks' D88 images. Skipped, saying so, where LibDsk's dsktrans is missing; failed instead
// where MARLSPLIT_REQUIRE_LIBDSK is set, as CI sets it. The Windows build leaves it to the
// suites of the build machine itself.
TEST(ContainersTest, LibDsksImageDiskFilesCutAsTheD88Images) {
#ifdef _WIN32
  GTEST_SKIP() << "LibDsk's dsktrans is run by the suites of the build machine itself";
#endif
  if (std::system("dsktrans -types >/dev/null 2>&1") != 0) {
    if (std::getenv("MARLSPLIT_REQUIRE_LIBDSK") != nullptr) {
      FAIL() << "LibDsk's dsktrans is missing, and MARLSPLIT_REQUIRE_LIBDSK is set";
    }
    GTEST_SKIP() << "LibDsk's dsktrans is missing (Debian: libdsk-utils)";
  }
  testSupport::TempDir temp;
  // The set's geometry as a LibDsk format, in the .libdskrc of a home of its own.
  std::ofstream(temp.work() / ".libdskrc")
      << "[marlset]\ndescription = 40 cylinders, 2 heads, 5 sectors of 1024 bytes\nsides = alt\n"
      << "cylinders = " << diskSet::trackSides / 2
      << "\nheads = 2\nsectors = " << diskSet::sectorsPerTrack
      << "\nsecbase = " << diskSet::firstSector << "\nsecsize = " << diskSet::sectorSize
      << "\ndatarate = DD\nfm = N\n";
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    SCOPED_TRACE(number);
    const Image disk = d88Build::setDisk(number);
    const std::string raw = temp.file("disk.img");
    const std::string imd = temp.file("disk.imd");
    std::filesystem::remove(imd);
    testSupport::writeFile(raw, imdBuild::rawOf(disk));
    const std::string command = "cd '" + temp.work().string() + "' && HOME='" +
                                temp.work().string() +
                                "' dsktrans -itype raw -otype imd -format marlset disk.img "
                                "disk.imd </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes written = testSupport::readFile(imd);
    ASSERT_GT(written.size(), 4u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "IMD ");
    EXPECT_EQ(filesOf(written), filesOf(disk.bytes()));
  }
}

// The sample set as SuperCard Pro captures of 2 revolutions and as HFE files, a disk a file,
// cuts the files of the set's D88 file, byte for byte: all 82.
TEST(ContainersTest, FluxCapturesOfTheSetCutEveryFile) {
  const Files expected = filesOf(d88Build::sampleSet());
  for (const bool scp : {true, false}) {
    SCOPED_TRACE(scp ? "scp" : "hfe");
    run::Run run;
    KeepingOutput output;
    for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
      const Image disk = d88Build::setDisk(number);
      const Bytes file = scp ? fluxBuild::scpOf(disk) : fluxBuild::hfeOf(disk);
      const run::InputReport& report = cut(run, file, "disk", output);
      EXPECT_EQ(report.images.size(), scp ? 2u : 1u);
      EXPECT_EQ(std::string(report.container), scp ? "scp" : "hfe");
    }
    EXPECT_EQ(output.files, expected);
  }
}

// Captures as drives give them cut as the D88 image of the disk: a drive of 80 tracks stepping
// twice, with noise or a copy between the cylinders; a drive at 360 rpm; jitter of a tenth of a
// cell on every transition; three revolutions.
TEST(ContainersTest, CapturesOfEveryDriveCutAsTheD88Image) {
  const Image disk = d88Build::setDisk(2);
  const Files expected = filesOf(disk.bytes());
  fluxBuild::Capture doubleStep;
  doubleStep.doubleStep = true;
  fluxBuild::Capture copies = doubleStep;
  copies.oddCopies = true;
  fluxBuild::Capture rpm360;
  rpm360.captureRpm = 360;
  fluxBuild::Capture jitter;
  jitter.jitter = 0.1;
  jitter.revolutions = 3;
  const std::pair<const char*, fluxBuild::Capture> cases[] = {
      {"80 tracks, noise between", doubleStep},
      {"80 tracks, copies between", copies},
      {"360 rpm", rpm360},
      {"jitter, 3 revolutions", jitter}};
  for (const auto& [what, capture] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(filesOf(fluxBuild::scpOf(disk, capture)), expected);
  }
}

// A drive of 80 tracks reads each cylinder twice, at capture cylinder 2C and again between it and
// the next, where its copy of cylinder 19 head 1 (track 39, capture track 79) misreads every
// sector in every revolution: track 39 is cut from its own place, so that MA102 and MB102, which
// lie there, are the D88 image's, whatever track the cut asks for first (track 79, whose
// single-stepped place is that copy).
TEST(ContainersTest, ACylinderWhoseCopyMisreadsIsCutFromItsOwnPlace) {
  const Image a = d88Build::setDisk(0);
  const Files expected = filesOf(a.bytes());
  fluxBuild::Capture capture;
  capture.doubleStep = true;
  capture.oddCopies = true;
  for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
    capture.badReads.push_back(fluxBuild::BadRead{39, r, -1, false, true});
  }
  run::Run run;
  KeepingOutput output;
  const run::InputReport& report = cut(run, fluxBuild::scpOf(a, capture), "a.scp", output);
  for (const char* name : {"MA102", "MB102"}) {
    SCOPED_TRACE(name);
    const run::FileReport* file = fileNamed(report, name);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->whole());
    EXPECT_EQ(file->lacking.count, 0);
    EXPECT_EQ(output.files.at(name), expected.at(name));
  }
  EXPECT_EQ(output.files, expected);
}

// A sector of MA100 (track 71 sector 1) read bad in some revolutions: the revolutions combine
// as dumps of one disk, so that MA100 is whole when any revolution read it good, naming the
// revolution it was taken from when the last did not; read bad in every one, it is not whole
// and holds the bytes of the last.
TEST(ContainersTest, TheRevolutionsOfACaptureCombine) {
  const Image a = d88Build::setDisk(0);
  const Bytes good = filesOf(a.bytes()).at("MA100");
  struct Case {
    const char* what;
    std::int32_t badRevolution;
    bool whole;
    std::int32_t taken;  // from this revolution, or -1 when none is
  };
  const Case cases[] = {{"bad in the first", 0, true, -1},
                        {"bad in the second", 1, true, 0},
                        {"bad in every revolution", -1, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fluxBuild::Capture capture;
    capture.badReads = {fluxBuild::BadRead{71, 1, c.badRevolution, false}};
    run::Run run;
    KeepingOutput output;
    const run::InputReport& report = cut(run, fluxBuild::scpOf(a, capture), "a.scp", output);
    const run::FileReport* ma100 = nullptr;
    for (const run::FileReport& file : report.files) {
      if (cutCatalogue[file.row].name == std::string("MA100") && file.image == 1) {
        ma100 = &file;
      }
    }
    ASSERT_NE(ma100, nullptr);
    EXPECT_EQ(ma100->whole(), c.whole);
    EXPECT_EQ(ma100->taken.count, c.taken >= 0 ? 1 : 0);
    if (c.taken >= 0) {
      const SectorTaken& taken = report.takenOf(*ma100)[0];
      EXPECT_EQ(taken.track, 71);
      EXPECT_EQ(taken.sector, 1);
      EXPECT_EQ(taken.from.image, c.taken);
      EXPECT_EQ(std::string(taken.from.input), "a.scp");
      EXPECT_TRUE(taken.from.revolution);
    }
    if (!c.whole) {
      ASSERT_EQ(ma100->gaps.count, 1);
      const SectorGap& gap = report.gapsOf(*ma100)[0];
      EXPECT_EQ(gap.track, 71);
      EXPECT_EQ(gap.sector, 1);
      EXPECT_EQ(gap.state, SectorState::markedBad);
      EXPECT_EQ(gap.status, sectorStatus::dataCrcError);
    }
    EXPECT_EQ(output.files.at("MA100") == good, c.whole);
  }
}

// Every revolution of a capture is read, up to the 255 its header can count: MA100's first sector
// read good only in revolutions 33 to 40 of 40 makes the last revolution's MA100 whole; read good
// only in revolution 201 of 255, the last takes it from that one. The run is the last input's,
// which notes the revolution a sector came from rather than its bytes.
TEST(ContainersTest, EveryRevolutionOfACaptureIsRead) {
  const Image a = d88Build::setDiskWithTracks(0, {71, diskSet::idTrack});
  const Bytes good = filesOf(a.bytes()).at("MA100");
  struct Case {
    std::int32_t revolutions;
    std::int32_t firstGood;
    std::int32_t lastGood;
    std::int32_t taken;  // the revolution the last takes the sector from, from 0; -1 for none
  };
  for (const Case c : {Case{40, 32, 39, -1}, Case{255, 200, 200, 200}}) {
    SCOPED_TRACE(c.revolutions);
    fluxBuild::Capture capture;
    capture.revolutions = c.revolutions;
    for (std::int32_t revolution = 0; revolution < c.revolutions; ++revolution) {
      if (revolution < c.firstGood || revolution > c.lastGood) {
        capture.badReads.push_back(fluxBuild::BadRead{71, 1, revolution, false});
      }
    }
    run::Run run;
    KeepingOutput output;
    const run::InputReport& report = testSupport::cutInMemory(
        run, fluxBuild::scpOf(a, capture), "a.scp", output, run::InputSettings{});
    ASSERT_EQ(report.images.size(), static_cast<std::size_t>(c.revolutions));
    const run::FileReport* ma100 = nullptr;
    for (const run::FileReport& file : report.files) {
      if (cutCatalogue[file.row].name == std::string("MA100") && file.image == c.revolutions - 1) {
        ma100 = &file;
      }
    }
    ASSERT_NE(ma100, nullptr);
    EXPECT_TRUE(ma100->whole());
    ASSERT_EQ(ma100->taken.count, c.taken >= 0 ? 1 : 0);
    if (c.taken >= 0) {
      EXPECT_EQ(report.takenOf(*ma100)[0].from.image, c.taken);
    }
    EXPECT_EQ(output.files.at("MA100"), good);
  }
}

// Every revolution of a capture is a good read as every image is: revolutions that agree outvote
// a later dump whose good read differs, and stand over an earlier one, read again from their
// revolution when the last lacks the sector; the sector is named with the revolution it comes
// from.
TEST(ContainersTest, ACapturesRevolutionsCountAmongTheGoodReads) {
  const Image a = d88Build::setDisk(0);
  Image changed = a;
  changed.tracks[71][0].data[100] ^= 0xFF;
  const Bytes good = filesOf(a.bytes()).at("MA100");
  fluxBuild::Capture twice;
  fluxBuild::Capture thirdBad;
  thirdBad.revolutions = 3;
  thirdBad.badReads = {fluxBuild::BadRead{71, 1, 2, false}};
  struct Input {
    const char* name;
    Bytes bytes;
  };
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    std::int32_t revolution;  // the one MA100's first sector is named with, from 0
    std::int32_t agreeing;
    std::int32_t reads;
    bool outvoted;
  };
  const Case cases[] = {
      {"a capture, then another dump",
       {{"a.scp", fluxBuild::scpOf(a, twice)}, {"b.d88", changed.bytes()}},
       1,
       2,
       3,
       true},
      {"another dump, then a capture whose last revolution reads it bad",
       {{"b.d88", changed.bytes()}, {"a.scp", fluxBuild::scpOf(a, thirdBad)}},
       1,
       2,
       3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run::Run run;
    KeepingOutput output;
    const run::InputReport* report = nullptr;
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      run::InputSettings settings;
      settings.othersFollow = i + 1 < c.inputs.size();
      report =
          &testSupport::cutInMemory(run, c.inputs[i].bytes, c.inputs[i].name, output, settings);
    }
    const run::FileReport* ma100 = nullptr;
    for (const run::FileReport& file : report->files) {
      ma100 = cutCatalogue[file.row].name == std::string("MA100") ? &file : ma100;
    }
    ASSERT_NE(ma100, nullptr);
    EXPECT_EQ(output.files.at("MA100"), good);
    ASSERT_EQ(ma100->conflicts.count, 1);
    const SectorConflict& conflict = report->conflictsOf(*ma100)[0];
    EXPECT_EQ(conflict.track, 71);
    EXPECT_EQ(conflict.sector, 1);
    EXPECT_EQ(std::string(conflict.from.input), "a.scp");
    EXPECT_TRUE(conflict.from.revolution);
    EXPECT_EQ(conflict.from.image, c.revolution);
    EXPECT_EQ(conflict.agreeing, c.agreeing);
    EXPECT_EQ(conflict.reads, c.reads);
    EXPECT_EQ(conflict.outvoted, c.outvoted);
  }
}

// Where the shared vectors' flux files are unpacked, or empty, with `why`, when xz or they are
// missing.
std::filesystem::path unpackedVector(const std::string& kind, char letter, std::string& why) {
  return testSupport::unpackedVector(vectors(), UNPACKED_DIR, kind, letter, "containers-test", why);
}

// Greaseweazle's SuperCard Pro and HFE files of every disk cut the files its D88 image cuts,
// byte for byte.
TEST(ContainersTest, TheFluxVectorsOfEveryDiskCutAsTheirD88Image) {
  SKIP_WITHOUT_VECTORS();
  for (const char letter : std::string("ABCDEFG")) {
    SCOPED_TRACE(letter);
    const std::string disk = std::string("disk-") + letter;
    const Files expected = filesOf(testSupport::readFile(vectors() / "d88" / (disk + ".d88")));
    for (const std::string kind : {"scp", "hfe"}) {
      SCOPED_TRACE(kind);
      std::string why;
      const std::filesystem::path path = unpackedVector(kind, letter, why);
      if (path.empty()) {
        GTEST_SKIP() << why;
      }
      EXPECT_EQ(filesOf(testSupport::readFile(path)), expected);
    }
  }
}

}  // namespace

// A sector read in place from memory that fails to read once the file is open, as a mapped
// file's does when its medium fails while it is read, is read again by copies: every reader still
// finds the disk.
TEST(ContainersTest, ASectorWhoseMemoryFailsIsReadAgainByCopies) {
  const Image a = d88Build::setDisk(0);
  const struct {
    const char* code;
    Bytes bytes;
  } cases[] = {
      {"d88", a.bytes()},
      {"imd", imdBuild::fileOf(a).bytes()},
      {"raw", imdBuild::rawOf(a)},
      {"scp", fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {79}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    testSupport::FaultingMemorySource input(c.bytes, 0, c.bytes.size(), true);
    containers::Readers readers;
    DiskImages& images = readers.openAs(*containers::rowOf(readers.table(), c.code), input);
    input.fail();
    EXPECT_EQ(containers::disksOf(images), 1u);
    EXPECT_FALSE(images.firstReadError());
  }
}

namespace {

// A container of the test's own: a signature of 8 bytes, then one disk's raw sectors. Its
// reader is the raw one, over the bytes past the signature.
constexpr unsigned char toySignature[8] = {'T', 'O', 'Y', 'D', 'I', 'S', 'K', 0};

class ToyImages : public RawImages {
 public:
  bool open(ByteSource& input) {
    const unsigned char* bytes = input.bytesInMemory();
    past_ = MemorySource(bytes + sizeof toySignature,
                         input.length() - static_cast<std::int64_t>(sizeof toySignature));
    return RawImages::open(past_);
  }

 private:
  MemorySource past_;
};

containers::Bid toyBid(ByteSource&, const containers::Opening& opening) {
  return opening.got >= 8 && std::memcmp(opening.bytes, toySignature, 8) == 0
             ? containers::bySignature
             : containers::notMine;
}

}  // namespace

// A container added is its reader and one row of the table: the run's choice among the rows
// takes it by its bid, its files' ending is one of the table's, and every other container is
// still chosen as before.
TEST(ContainersTest, AContainerAddedIsItsReaderAndOneRow) {
  const containers::Table programs = containers::programsTable();
  std::vector<containers::Row> rows(programs.rows, programs.rows + programs.count);
  rows.push_back({{"toy", {".toy", nullptr}, false, "a toy file"},
                  toyBid,
                  [] { return std::unique_ptr<DiskImages>(new ToyImages); },
                  [](DiskImages& reader, ByteSource& input) {
                    return static_cast<ToyImages&>(reader).open(input);
                  },
                  programs.rows[0].notes});
  const containers::Table table{rows.data(), static_cast<std::int32_t>(rows.size())};
  const Image a = d88Build::setDisk(0);
  const Bytes toy = d88Build::concatenate(
      {Bytes(std::begin(toySignature), std::end(toySignature)), imdBuild::rawOf(a)});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* code;
  };
  const Case cases[] = {
      {"the toy container", toy, "toy"},
      {"a D88 image", a.bytes(), "d88"},
      {"an ImageDisk file", imdBuild::fileOf(a).bytes(), "imd"},
      {"a raw image", imdBuild::rawOf(a), "raw"},
      {"a SuperCard Pro capture", fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {79})), "scp"},
  };
  containers::Readers readers(table);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource input(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
    DiskImages& images = readers.open(input);
    EXPECT_EQ(std::string(readers.row().kind.code), c.code);
    EXPECT_EQ(containers::disksOf(images), 1u);
  }
  EXPECT_TRUE(containers::hasImageEnding(table, "DISK-A.TOY"));
  EXPECT_FALSE(containers::hasImageEnding(programs, "disk-a.toy"));
  EXPECT_TRUE(containers::hasImageEnding(programs, "disk-a.D77"));
}
