// Runs the built program in a fresh directory and checks its streams, its exit status and
// every file it leaves, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_builder.h"
#include "test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using Files = std::map<std::string, Bytes>;
using d88Build::prefix;
using testSupport::linesOf;
using testSupport::RunResult;
using testSupport::sectorsOf;
using testSupport::TempDir;

const std::string usageLine = "Usage: marlsplit [d88file]";
const std::string cannotOpenLine =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1.";

std::string recognisedLine(char letter) {
  return std::string("Disk ") + letter +
         " \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";
}

class MarlsplitTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) {
    return testSupport::runProgram(MARLSPLIT_EXE, temp, args);
  }

  // Writes `bytes` as input.d88 in the working directory and runs the program on it.
  RunResult runOn(const Bytes& bytes) {
    testSupport::writeFile(temp.work() / "input.d88", bytes);
    input = bytes;
    return run({"input.d88"});
  }

  // The program left nothing in the directory but its input.
  void expectOnlyTheInputLeft() {
    const auto files = testSupport::filesIn(temp.work());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "input.d88");
    EXPECT_EQ(files.begin()->second, input);
  }

  TempDir temp;
  Bytes input;
};

TEST_F(MarlsplitTest, AnythingButOneArgumentPrintsTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a.d88", "b.d88"}}) {
    SCOPED_TRACE(args.size());
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, linesOf({usageLine}));
    EXPECT_TRUE(testSupport::filesIn(temp.work()).empty());
  }
}

TEST_F(MarlsplitTest, AnInputThatCannotBeOpenedIsReported) {
  std::filesystem::create_directory(temp.work() / "folder.d88");
  for (const char* path : {"missing.d88", "folder.d88"}) {
    SCOPED_TRACE(path);
    const RunResult result = run({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, linesOf({cannotOpenLine}));
  }
}

TEST_F(MarlsplitTest, FilesWithoutAnImageProduceNothing) {
  for (const Bytes& bytes : {Bytes{}, Bytes(100, 0x5A)}) {
    SCOPED_TRACE(bytes.size());
    const RunResult result = runOn(bytes);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    expectOnlyTheInputLeft();
  }
}

Image diskWithoutIdTrack() {
  Image image = d88Build::setDisk(0);
  image.tracks.erase(79);
  return image;
}

Image diskWithoutIdSector() {
  Image image = d88Build::setDisk(0);
  image.tracks[79].pop_back();
  return image;
}

Image diskWithIdSizeCode(std::uint8_t n) {
  Image image = d88Build::setDisk(0);
  image.tracks[79].back().n = n;
  return image;
}

TEST_F(MarlsplitTest, UnrecognisedImagesAreSkippedInSilence) {
  const std::vector<std::pair<const char*, Image>> cases = {
      {"disk number 8", d88Build::setDisk(8)},
      {"disk number 255", d88Build::setDisk(255)},
      {"no track 79", diskWithoutIdTrack()},
      {"no sector 5 on track 79", diskWithoutIdSector()},
      {"sector 5 of track 79 with N 2", diskWithIdSizeCode(2)},
  };
  for (const auto& [what, image] : cases) {
    SCOPED_TRACE(what);
    const RunResult result = runOn(image.bytes());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    expectOnlyTheInputLeft();
  }
}

TEST_F(MarlsplitTest, DiskHIsRecognisedAndCutsNothing) {
  const RunResult result = runOn(d88Build::setDisk(7).bytes());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf({recognisedLine('H')}));
  EXPECT_EQ(result.err, "");
  expectOnlyTheInputLeft();
}

TEST_F(MarlsplitTest, EveryImageOfTheFileIsVisitedInOrder) {
  // An unrecognised image between two recognised ones does not stop the pass, and a
  // recognised disk after one that was not keeps nothing of the earlier read.
  const RunResult result =
      runOn(d88Build::concatenate({d88Build::setDisk(7).bytes(), diskWithoutIdSector().bytes(),
                                   d88Build::setDisk(9).bytes(), d88Build::setDisk(7).bytes()}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf({recognisedLine('H'), recognisedLine('H')}));
  EXPECT_EQ(result.err, "");
}

// --- Cutting files -----------------------------------------------------------------------------

Bytes zeros(std::size_t count) {
  return Bytes(count, 0);
}

// What a row of the catalogue must hold when cut from a well-formed disk: its sectors in disk
// order, five to a track side, of which a half row keeps the first 512 bytes.
Bytes expectedCut(const Image& disk, const CutEntry& entry) {
  std::vector<std::pair<int, int>> list;
  const int first =
      entry.track * diskSet::sectorsPerTrack + entry.startSector - diskSet::firstSector;
  for (int k = 0; k < entry.sectorCount; ++k) {
    list.emplace_back((first + k) / diskSet::sectorsPerTrack,
                      (first + k) % diskSet::sectorsPerTrack + diskSet::firstSector);
  }
  return prefix(sectorsOf(disk, list), static_cast<std::size_t>(cutLength(entry)));
}

std::vector<const CutEntry*> rowsOf(int diskNumber) {
  std::vector<const CutEntry*> rows;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk == diskNumber) {
      rows.push_back(&entry);
    }
  }
  return rows;
}

// The lines a recognised disk prints.
std::vector<std::string> linesOfDisk(int diskNumber) {
  std::vector<std::string> lines = {recognisedLine(static_cast<char>('A' + diskNumber))};
  for (const CutEntry* entry : rowsOf(diskNumber)) {
    lines.push_back(std::string("cutting ... ") + entry->name);
  }
  return lines;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The files a well-formed disk gives, each by its catalogue row.
Files filesOfDisk(const Image& disk, int diskNumber) {
  Files files;
  for (const CutEntry* entry : rowsOf(diskNumber)) {
    files[entry->name] = expectedCut(disk, *entry);
  }
  return files;
}

std::string cannotWriteLine(const std::string& name, const std::string& reason) {
  return "marlsplit: cannot write " + name + ": " + reason;
}

class CutTest : public MarlsplitTest {
 protected:
  // The files left in the directory, less the input.
  Files outputs() {
    Files files = testSupport::filesIn(temp.work());
    files.erase("input.d88");
    return files;
  }
};

TEST_F(CutTest, AFullSetCutsEveryFileOfEveryDisk) {
  std::vector<Image> disks;
  std::vector<Bytes> parts;
  Files expected;
  std::vector<std::vector<std::string>> expectedLines;
  for (int number = 0; number <= 7; ++number) {
    disks.push_back(d88Build::setDisk(number));
    parts.push_back(disks.back().bytes());
    const Files files = filesOfDisk(disks.back(), number);
    expected.insert(files.begin(), files.end());
    expectedLines.push_back(linesOfDisk(number));
  }
  ASSERT_EQ(expected.size(), 82u);

  const RunResult result = runOn(d88Build::concatenate(parts));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(joined(expectedLines)));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(outputs(), expected);
  EXPECT_EQ(testSupport::filesIn(temp.work())["input.d88"], input);
}

// What a cut file holds, as a line of the reviewed listing: "MB101 A 9:4 9:5 10:1", each piece
// named by the label its sample sector carries (disk, track index, sector number), or
// "V0003 G 73:4 half". A piece that is not exactly that labelled sample sector is shown as "?".
std::string describeCut(const std::string& name, const Bytes& bytes,
                        const std::vector<Image>& disks) {
  const std::size_t half = diskSet::sectorSize / 2;
  const std::size_t pieceSize = bytes.size() == half ? half : diskSet::sectorSize;
  std::string line = name;
  for (std::size_t at = 0; at + pieceSize <= bytes.size(); at += pieceSize) {
    const Bytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + pieceSize));
    const std::size_t disk = piece[0];
    const int track = piece[1], r = piece[2];
    const Bytes* sector = disk < disks.size() ? disks[disk].sectorData(track, r) : nullptr;
    if (sector == nullptr || prefix(*sector, pieceSize) != piece) {
      return line + " ?";
    }
    if (at == 0) {
      line += std::string(" ") + diskSet::diskLetter(piece[0]);
    }
    line += " " + std::to_string(track) + ":" + std::to_string(r);
  }
  return line + (pieceSize == half ? " half" : "");
}

// The reviewed listing, without its comment lines.
std::string reviewedListing() {
  std::istringstream in(testSupport::readText(GOLDEN_LISTING));
  std::string listing, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') {
      listing += line + "\n";
    }
  }
  return listing;
}

TEST_F(CutTest, TheSampleSetCutsToTheReviewedListing) {
  std::vector<Image> disks;
  for (int number = 0; number <= diskSet::highestCutDisk; ++number) {
    disks.push_back(d88Build::setDisk(number));
  }
  const RunResult result = runOn(d88Build::sampleSet());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // One listing line per progress line, in the order the files were cut.
  Files files = outputs();
  std::istringstream lines(result.out);
  std::string line, listing;
  const std::string progress = "cutting ... ";
  while (std::getline(lines, line)) {
    if (line.compare(0, progress.size(), progress) == 0) {
      std::string name = line.substr(progress.size());
      if (!name.empty() && name.back() == '\r') {
        name.pop_back();
      }
      listing += describeCut(name, files[name], disks) + "\n";
    }
  }
  EXPECT_EQ(listing, reviewedListing());
  EXPECT_EQ(files.size(), 82u);
}

TEST_F(CutTest, FilesHoldTheSectorsTheyName) {
  const Image a = d88Build::setDisk(0), g = d88Build::setDisk(6);
  std::vector<std::pair<int, int>> adpcm;
  for (int track = 7; track <= 53; ++track) {
    for (int r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      adpcm.emplace_back(track, r);
    }
  }
  runOn(d88Build::concatenate({a.bytes(), g.bytes()}));
  Files files = outputs();
  EXPECT_EQ(files["MA100"], sectorsOf(a, {{71, 1}, {71, 2}, {71, 3}, {71, 4}, {71, 5}}));
  // From head 1 of cylinder 4 on to head 0 of cylinder 5.
  EXPECT_EQ(files["MB101"], sectorsOf(a, {{9, 4}, {9, 5}, {10, 1}, {10, 2}, {10, 3}, {10, 4}}));
  // From head 0 to head 1 of cylinder 35.
  EXPECT_EQ(files["MB103"], sectorsOf(a, {{70, 4}, {70, 5}}));
  EXPECT_EQ(files["MA103"], sectorsOf(a, {{70, 2}, {70, 3}}));
  EXPECT_EQ(files["V0003"], prefix(sectorsOf(g, {{73, 4}}), 512));
  EXPECT_EQ(files["V0006"], prefix(sectorsOf(g, {{74, 2}}), 512));
  EXPECT_EQ(files["ADPCM"].size(), 240640u);
  EXPECT_EQ(files["ADPCM"], sectorsOf(g, adpcm));
}

TEST_F(CutTest, ARunThatFallsShortIsFilledWithZeros) {
  Image a = d88Build::setDisk(0);
  a.tracks[10].erase(a.tracks[10].begin() + 1);  // sector 2 of track 10, inside MB101
  a.tracks[38][4].data.resize(300);              // sector 5 of track 38, inside MB102
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
  Files files = outputs();
  // The cuts before each of these filled the buffer further: none of it may show.
  EXPECT_EQ(files["MB101"],
            d88Build::concatenate({sectorsOf(a, {{9, 4}, {9, 5}, {10, 1}}), zeros(3072)}));
  EXPECT_EQ(files["MB102"],
            d88Build::concatenate({sectorsOf(a, {{38, 4}, {38, 5}}), zeros(3072 - 1324)}));
  EXPECT_EQ(files["MA100"], expectedCut(a, cutCatalogue[0]));
}

TEST_F(CutTest, AnExistingFileIsReplaced) {
  testSupport::writeFile(temp.work() / "MA100", Bytes(10000, 'X'));
  const Image a = d88Build::setDisk(0);
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(outputs(), filesOfDisk(a, 0));
}

TEST_F(CutTest, ALaterImageOfTheSameDiskReplacesTheFiles) {
  const Image first = d88Build::setDisk(4);
  Image later = d88Build::setDisk(4);
  for (auto& [track, records] : later.tracks) {
    for (d88Build::SectorRecord& record : records) {
      record.data[100] ^= 0xFF;
    }
  }
  const RunResult result = runOn(d88Build::concatenate({first.bytes(), later.bytes()}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(joined({linesOfDisk(4), linesOfDisk(4)})));
  EXPECT_EQ(outputs(), filesOfDisk(later, 4));
}

// The other files of the disk are cut all the same, and the run ends with status 1.
void expectAllButMa100(const Files& files, const Image& a) {
  Files expected = filesOfDisk(a, 0);
  expected.erase("MA100");
  EXPECT_EQ(files, expected);
}

TEST_F(CutTest, AnOutputThatCannotBeCreatedIsReported) {
  std::filesystem::create_directory(temp.work() / "MA100");
  const Image a = d88Build::setDisk(0);
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
#ifdef _WIN32
  const int reason = EACCES;
#else
  const int reason = EISDIR;
#endif
  EXPECT_EQ(result.err, linesOf({cannotWriteLine("MA100", std::strerror(reason))}));
  expectAllButMa100(outputs(), a);
}

TEST_F(CutTest, TheInputFileIsNeverWrittenOver) {
  const Image a = d88Build::setDisk(0);
  const Bytes bytes = a.bytes();
  testSupport::writeFile(temp.work() / "MA100", bytes);
  // Named by another path than the one the cut uses.
  const RunResult result = run({temp.file("MA100")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
  EXPECT_EQ(result.err, linesOf({cannotWriteLine("MA100", "it is the input file")}));
  Files files = testSupport::filesIn(temp.work());
  EXPECT_EQ(files["MA100"], bytes);
  files.erase("MA100");
  expectAllButMa100(files, a);
}

#ifndef _WIN32
TEST_F(CutTest, AFailedWriteIsReported) {
  std::filesystem::create_symlink("/dev/full", temp.work() / "MA100");
  const Image a = d88Build::setDisk(0);
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, linesOf({cannotWriteLine("MA100", std::strerror(ENOSPC))}));
  expectAllButMa100(outputs(), a);
}
#endif

}  // namespace
