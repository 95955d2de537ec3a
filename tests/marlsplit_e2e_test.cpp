// Runs the built program in a fresh directory and checks its streams, its exit status and
// every file it leaves, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_builder.h"
#include "test_support.h"

#ifndef _WIN32
#include "fault_fs_mount.h"
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// The lines of an input that cannot be opened: the system's own, then which and why.
std::vector<std::string> cannotOpenLines(const std::string& path, int error) {
  return {cannotOpenLine, "marlsplit: " + path + ": " + std::strerror(error)};
}

std::string recognisedLine(char letter) {
  return std::string("Disk ") + letter +
         " \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";
}

class MarlsplitTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args, const testSupport::RunOptions& options = {}) {
    return testSupport::runProgram(MARLSPLIT_EXE, temp, args, options);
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

TEST_F(MarlsplitTest, NoArgumentPrintsTheUsage) {
  const RunResult result = run({});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, linesOf({usageLine}));
  EXPECT_TRUE(testSupport::filesIn(temp.work()).empty());
}

TEST_F(MarlsplitTest, AnInputThatCannotBeOpenedIsReported) {
  std::filesystem::create_directory(temp.work() / "folder.d88");
#ifdef _WIN32
  const int notAFile = EACCES;  // Windows refuses to open a folder as a file
#else
  const int notAFile = EISDIR;
#endif
  for (const auto& [path, error] : {std::pair<const char*, int>{"missing.d88", ENOENT},
                                    std::pair<const char*, int>{"folder.d88", notAFile}}) {
    SCOPED_TRACE(path);
    const RunResult result = run({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, linesOf(cannotOpenLines(path, error)));
  }
}

// A set downloaded as an archive is said to be one, with what to do, whatever a scan of it finds.
TEST_F(MarlsplitTest, AnArchiveIsSaidToBeOne) {
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {std::string("PK\x03\x04", 4), "a zip archive"},
      {std::string("\x1F\x8B\x08\x00", 4), "a gzip file"},
      {std::string("7z\xBC\xAF\x27\x1C", 6), "a 7z archive"},
      {std::string("Rar!\x1A\x07\x00", 7), "a RAR archive"},
      {std::string("\x24\x07-lh5-", 7), "an LZH archive"}};
  for (const auto& [signature, kind] : kinds) {
    SCOPED_TRACE(kind);
    Bytes bytes(signature.begin(), signature.end());
    bytes.resize(5000, 0x41);
    const RunResult result = runOn(bytes);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, linesOf({"marlsplit: input.d88 is " + kind +
                                   ": extract the .d88 files from it first"}));
    expectOnlyTheInputLeft();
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

#ifndef _WIN32
TEST_F(MarlsplitTest, ATerminalShowsTheJapaneseLinesInItsCharacterSet) {
  testSupport::writeFile(temp.work() / "input.d88", d88Build::setDisk(7).bytes());
  const std::string recognisedUtf8 =
      "Disk H \xE3\x82\x92\xE8\xAA\x8D\xE8\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3"
      "\x81\x9F.";
  const std::string cannotOpenUtf8 =
      "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE3\x82\xAA\xE3\x83\xBC"
      "\xE3\x83\x97\xE3\x83\xB3\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93.";
  struct Case {
    const char* lang;
    std::string recognised, cannotOpen;
  };
  const Case cases[] = {
      {"LANG=C.UTF-8", recognisedUtf8, cannotOpenUtf8},
      {"LANG=ja_JP.utf8", recognisedUtf8, cannotOpenUtf8},
      {"LANG=C", recognisedLine('H'), cannotOpenLine},
      {"LANG=ja_JP.SJIS", recognisedLine('H'), cannotOpenLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    testSupport::RunOptions options;
    options.output = testSupport::RunOptions::Output::terminal;
    options.environment = {"LC_ALL=", "LC_CTYPE=", c.lang};
    // A terminal ends its lines in CR LF.
    const RunResult recognised = run({"input.d88"}, options);
    EXPECT_EQ(recognised.status, 0);
    EXPECT_EQ(recognised.out, c.recognised + "\r\n");
    // The encoding asked for lines into files and pipes leaves a terminal as it is.
    for (const char* encoding : {"--encoding=utf-8", "--encoding=shift_jis"}) {
      EXPECT_EQ(run({encoding, "input.d88"}, options).out, c.recognised + "\r\n") << encoding;
    }
    const RunResult missing = run({"missing.d88"}, options);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out,
              c.cannotOpen + "\r\nmarlsplit: missing.d88: " + std::strerror(ENOENT) + "\r\n");
  }
}
#endif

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

// "416,688": a count of bytes as the lines for people show it.
std::string grouped(std::size_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits;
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

// The same disk with byte `at` of every sector of the tracks from `fromTrack` on changed.
Image withSectorsChanged(Image disk, std::size_t at, int fromTrack = 0) {
  for (auto& [track, records] : disk.tracks) {
    for (d88Build::SectorRecord& record : records) {
      if (track >= fromTrack) {
        record.data[at] ^= 0xFF;
      }
    }
  }
  return disk;
}

// The same disk with one byte of every sector changed: another image of it.
Image withEverySectorChanged(Image disk) {
  return withSectorsChanged(std::move(disk), 100);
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

// The files and lines the reviewed listing gives for `disks` laid end to end (disk H, number
// 7, has no files but its line): each file assembled from the sectors the listing names.
std::pair<Files, std::vector<std::string>> fromReviewedListing(const std::vector<Image>& disks) {
  Files files;
  std::vector<std::string> lines;
  std::istringstream listing(reviewedListing());
  std::string line;
  char lastLetter = 0;
  while (std::getline(listing, line)) {
    std::istringstream fields(line);
    std::string name, letter, piece;
    fields >> name >> letter;
    if (letter[0] != lastLetter) {
      lines.push_back(recognisedLine(letter[0]));
      lastLetter = letter[0];
    }
    lines.push_back("cutting ... " + name);
    const Image& disk = disks.at(static_cast<std::size_t>(letter[0] - 'A'));
    Bytes bytes;
    while (fields >> piece) {
      if (piece == "half") {
        bytes = prefix(bytes, 512);
        continue;
      }
      const auto colon = piece.find(':');
      const Bytes* sector =
          disk.sectorData(std::stoi(piece.substr(0, colon)), std::stoi(piece.substr(colon + 1)));
      EXPECT_NE(sector, nullptr) << line;
      if (sector != nullptr) {
        bytes.insert(bytes.end(), sector->begin(), sector->end());
      }
    }
    files[name] = bytes;
  }
  lines.push_back(recognisedLine('H'));
  return {files, lines};
}

TEST_F(CutTest, AFullSetCutsEveryFileTheReviewedListingNames) {
  // Every disk's own sectors differ from those of the sample set, and disk H follows.
  std::vector<Image> disks;
  std::vector<Bytes> parts;
  for (int number = 0; number <= 7; ++number) {
    disks.push_back(withEverySectorChanged(d88Build::setDisk(number)));
    disks.back().tracks[diskSet::idTrack] = d88Build::setDisk(number).tracks[diskSet::idTrack];
    parts.push_back(disks.back().bytes());
  }
  const auto [expected, lines] = fromReviewedListing(disks);
  ASSERT_EQ(expected.size(), 82u);
  const RunResult result = runOn(d88Build::concatenate(parts));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(lines));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(outputs(), expected);
  EXPECT_EQ(testSupport::filesIn(temp.work())["input.d88"], input);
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

// --- Damaged dumps: every byte that is there, and a line for every file that is not whole ---

std::string notWholeLine(const std::string& name, const std::string& sectors, int zeros,
                         int length) {
  return "marlsplit: " + name + ": " + sectors + "; " + std::to_string(zeros) + " of " +
         std::to_string(length) + " bytes are zeros";
}

// Where the first record of `track` lies in the bytes of one image, from its track table.
std::size_t trackStartIn(const Bytes& image, int track) {
  const std::size_t at = static_cast<std::size_t>(32 + 4 * track);
  std::size_t offset = 0;
  for (std::size_t i = 4; i-- > 0;) {
    offset = offset << 8 | image[at + i];
  }
  return offset;
}

// ADPCM of disk G (track 7 sector 1 to track 53 sector 5) with the listed sectors as zeros.
Bytes adpcmWithout(const Image& g, const std::set<std::pair<int, int>>& gone) {
  std::vector<Bytes> parts;
  for (int track = 7; track <= 53; ++track) {
    for (int r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      parts.push_back(gone.count({track, r}) != 0 ? zeros(1024) : sectorsOf(g, {{track, r}}));
    }
  }
  return d88Build::concatenate(parts);
}

// Every entry under `dir`, by its path below it: a file's bytes, or "<folder>" for a folder.
std::map<std::string, Bytes> everythingUnder(const std::filesystem::path& dir) {
  std::map<std::string, Bytes> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().lexically_relative(dir).generic_string();
    const std::string folder = "<folder>";
    entries[path] = entry.is_directory() ? Bytes(folder.begin(), folder.end())
                                         : testSupport::readFile(entry.path());
  }
  return entries;
}

// The same files, each under `folder`, with the folders that hold them.
std::map<std::string, Bytes> under(const std::string& folder, const Files& files) {
  std::map<std::string, Bytes> entries;
  const std::string marker = "<folder>";
  std::string above;
  for (const auto& part : std::filesystem::path(folder)) {
    above = above.empty() ? part.string() : above + "/" + part.string();
    entries[above] = Bytes(marker.begin(), marker.end());
  }
  for (const auto& [name, bytes] : files) {
    entries[folder.empty() ? name : folder + "/" + name] = bytes;
  }
  return entries;
}

// Command lines as users type them: options in the forms getopt_long reads, in any place, and
// their mistakes, which cut nothing.
TEST_F(CutTest, TheCommandLineTakesOptionsAsGetoptLongDoes) {
  const Image a = d88Build::setDisk(0);
  Image damaged = a;
  damaged.tracks[71][0].r = 9;  // no sector 1 on track 71: MA100 is not whole
  const Files filesOfA = filesOfDisk(a, 0);
  Files filesOfDamaged = filesOfA;
  filesOfDamaged["MA100"] =
      d88Build::concatenate({zeros(1024), sectorsOf(a, {{71, 2}, {71, 3}, {71, 4}, {71, 5}})});
  const std::string damageLine = notWholeLine("MA100", "track 71 sector 1 missing", 1024, 5120);
  const std::string usage = linesOf(
      {"Usage: marlsplit [OPTION]... FILE...", "Try 'marlsplit --help' for more information."});
  const std::string recognisedUtf8 =
      "Disk A \xE3\x82\x92\xE8\xAA\x8D\xE8\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3"
      "\x81\x9F.";
  std::vector<std::string> linesOfA = linesOfDisk(0);
  std::vector<std::string> linesOfAInUtf8 = linesOfA;
  linesOfAInUtf8[0] = recognisedUtf8;
  // A file in the way of a folder to be made.
  const std::string blocked = "blocker/x";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
    std::map<std::string, Bytes> left;  // besides the inputs
  };
  const Case cases[] = {
      {{"-C", "out", "a.d88"}, 0, linesOf(linesOfA), "", under("out", filesOfA)},
      {{"--directory=new/deeper", "a.d88"},
       0,
       linesOf(linesOfA),
       "",
       under("new/deeper", filesOfA)},
      {{"a.d88", "--dir", "out"}, 0, linesOf(linesOfA), "", under("out", filesOfA)},
      {{"-Cout", "a.d88"}, 0, linesOf(linesOfA), "", under("out", filesOfA)},
      {{"-C", blocked, "a.d88"},
       1,
       "",
       linesOf({"marlsplit: cannot cut into " + blocked + ": " + std::strerror(ENOTDIR)}),
       {}},
      {{"-C", "", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: cannot cut into '': " + std::string(std::strerror(ENOENT))}),
       {}},
      {{"-n", "--directory=", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: cannot cut into '': " + std::string(std::strerror(ENOENT))}),
       {}},
      {{"-n", "damaged.d88"}, 1, linesOf(linesOfA), linesOf({damageLine}), {}},
      {{"damaged.d88", "--dry-run", "-C", "not-made"},
       1,
       linesOf(linesOfA),
       linesOf({damageLine}),
       {}},
      {{"damaged.d88"}, 1, linesOf(linesOfA), linesOf({damageLine}), under("", filesOfDamaged)},
      {{"--", "-a.d88"}, 0, linesOf(linesOfA), "", under("", filesOfA)},
      {{"./-a.d88"}, 0, linesOf(linesOfA), "", under("", filesOfA)},
      {{"--encoding=utf-8", "a.d88"}, 0, linesOf(linesOfAInUtf8), "", under("", filesOfA)},
      {{"--encoding", "Shift_JIS", "a.d88"}, 0, linesOf(linesOfA), "", under("", filesOfA)},
      {{"--lisst", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: unrecognized option '--lisst'"}) + usage,
       {}},
      {{"a.d88", "-x"}, 1, "", linesOf({"marlsplit: invalid option -- 'x'"}) + usage, {}},
      {{"--d", "out", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: option '--d' is ambiguous; possibilities: '--directory' '--dry-run'"}) +
           usage,
       {}},
      {{"a.d88", "-C"},
       1,
       "",
       linesOf({"marlsplit: option requires an argument -- 'C'"}) + usage,
       {}},
      {{"a.d88", "--directory"},
       1,
       "",
       linesOf({"marlsplit: option '--directory' requires an argument"}) + usage,
       {}},
      {{"--dry-run=yes", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: option '--dry-run' doesn't allow an argument"}) + usage,
       {}},
      {{"--encoding=latin1", "a.d88"},
       1,
       "",
       linesOf({"marlsplit: invalid argument 'latin1' for '--encoding': valid arguments are "
                "'utf-8' and 'shift_jis'"}) +
           usage,
       {}},
      {{"-n"}, 1, "", linesOf({"marlsplit: missing file operand"}) + usage, {}},
      {{"-V"}, 0, linesOf({"marlsplit " PROJECT_VERSION}), "", {}},
      {{"--vers"}, 0, linesOf({"marlsplit " PROJECT_VERSION}), "", {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) {
      shown += arg + " ";
    }
    SCOPED_TRACE(shown);
    TempDir dir;
    const std::map<std::string, Bytes> inputs = {{"a.d88", a.bytes()},
                                                 {"-a.d88", a.bytes()},
                                                 {"damaged.d88", damaged.bytes()},
                                                 {"blocker", Bytes{'x'}}};
    for (const auto& [name, bytes] : inputs) {
      testSupport::writeFile(dir.work() / name, bytes);
    }
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    std::map<std::string, Bytes> left = everythingUnder(dir.work());
    for (const auto& [name, bytes] : inputs) {
      EXPECT_EQ(left[name], bytes) << name;
      left.erase(name);
    }
    EXPECT_EQ(left, c.left);
  }
}

// "-" is standard input, a pipe or a file, named "standard input" in the lines; a file named
// "-" is reached as "./-". Standard input is an input of the run like any other: never written.
TEST_F(CutTest, ADashIsStandardInput) {
  const Image a = d88Build::setDisk(0), b = d88Build::setDisk(1);
  Image withoutThird = a;
  withoutThird.tracks[71][2].r = 9;
  struct DashCase {
    const char* what;
    std::vector<std::string> args;
    Bytes standardInput;
    bool asTheFile;  // standard input is the file MA100 rather than a pipe
    int status;
    std::vector<std::string> out, err;
  };
  const DashCase cases[] = {
      {"a pipe", {"-"}, a.bytes(), false, 0, linesOfDisk(0), {}},
      {"a pipe after a file",
       {"a.d88", "-"},
       withoutThird.bytes(),
       false,
       0,
       joined({linesOfDisk(0), linesOfDisk(0)}),
       {"marlsplit: MA100: whole; track 71 sector 3 taken from image 0 of a.d88"}},
      {"a pipe before a file",
       {"-", "lacking.d88"},
       a.bytes(),
       false,
       0,
       joined({linesOfDisk(0), linesOfDisk(0)}),
       {"marlsplit: MA100: whole; track 71 sector 3 taken from image 0 of standard input"}},
      {"a file named -", {"./-"}, {}, false, 0, linesOfDisk(1), {}},
      {"the file MA100, after a set that writes MA100",
       {"ab.d88", "-"},
       a.bytes(),
       true,
       1,
       joined({linesOfDisk(0), linesOfDisk(1), linesOfDisk(0)}),
       {cannotWriteLine("MA100", "it is the input file"),
        cannotWriteLine("MA100", "it is the input file")}},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testSupport::writeFile(dir.work() / "a.d88", a.bytes());
    testSupport::writeFile(dir.work() / "lacking.d88", withoutThird.bytes());
    testSupport::writeFile(dir.work() / "ab.d88", d88Build::concatenate({a.bytes(), b.bytes()}));
    testSupport::writeFile(dir.work() / "-", b.bytes());
    testSupport::RunOptions options;
    options.standardInput = (c.asTheFile ? dir.work() / "MA100" : dir.root() / "in").string();
    options.standardInputIsTheFile = c.asTheFile;
    testSupport::writeFile(options.standardInput, c.standardInput);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, c.args, options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, linesOf(c.out));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files files = testSupport::filesIn(dir.work());
    const bool cutsA = c.out.front() == linesOfDisk(0).front();
    EXPECT_EQ(files["MA100"], c.asTheFile ? a.bytes()
                              : cutsA     ? filesOfDisk(a, 0).at("MA100")
                                          : Bytes{});
    EXPECT_EQ(files["MA200"], cutsA && !c.asTheFile ? Bytes{} : filesOfDisk(b, 1).at("MA200"));
    EXPECT_EQ(files["-"], b.bytes());
  }
}

// Help is the usage, what the program does, and every option.
TEST_F(MarlsplitTest, HelpShowsEveryOption) {
  for (const char* asked : {"--help", "-h", "--he"}) {
    SCOPED_TRACE(asked);
    const RunResult help = run({asked, "whatever.d88"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(linesOf({"Usage: marlsplit [OPTION]... FILE..."}), 0), 0u) << help.out;
    for (const char* option : {"-C, --directory=DIR", "-n, --dry-run", "--encoding=ENC",
                               "-h, --help", "-V, --version", "current directory", "./-FILE"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(testSupport::filesIn(temp.work()).empty());
  }
}

TEST_F(CutTest, DamagedDumpsGiveEveryByteThatIsThereAndSayWhatIsNot) {
  struct DamageCase {
    const char* what;
    int diskNumber;
    Image disk;
    std::size_t keepBytes = 0;  // the file cut short to this many bytes; 0 keeps it whole
    Files changed = {};         // the files that differ from those of the undamaged disk
    std::vector<std::string> err = {};
  };
  const Image a = d88Build::setDisk(0), g = d88Build::setDisk(6);
  std::vector<DamageCase> cases;

  cases.push_back({"a missing first sector", 0, a});
  cases.back().disk.tracks[71][0].r = 9;  // renamed: no sector 1 on track 71
  cases.back().changed["MA100"] =
      d88Build::concatenate({zeros(1024), sectorsOf(a, {{71, 2}, {71, 3}, {71, 4}, {71, 5}})});
  cases.back().err = {notWholeLine("MA100", "track 71 sector 1 missing", 1024, 5120)};

  cases.push_back({"a missing sector in the middle of a run that crosses a track side", 0, a});
  cases.back().disk.tracks[10].erase(cases.back().disk.tracks[10].begin() + 1);
  cases.back().changed["MB101"] = d88Build::concatenate(
      {sectorsOf(a, {{9, 4}, {9, 5}, {10, 1}}), zeros(1024), sectorsOf(a, {{10, 3}, {10, 4}})});
  cases.back().err = {notWholeLine("MB101", "track 10 sector 2 missing", 1024, 6144)};

  cases.push_back({"a short sector and a missing last sector in one run", 0, a});
  cases.back().disk.tracks[38][4].data.resize(300);
  cases.back().disk.tracks[39].erase(cases.back().disk.tracks[39].begin());
  cases.back().changed["MB102"] = d88Build::concatenate(
      {sectorsOf(a, {{38, 4}}), prefix(*a.sectorData(38, 5), 300), zeros(724 + 1024)});
  cases.back().err = {notWholeLine(
      "MB102", "track 38 sector 5 short (300 of 1024 bytes), track 39 sector 1 missing", 1748,
      3072)};

  cases.push_back({"a stretch of missing sectors across track sides", 6, g});
  cases.back().disk.tracks.erase(20);
  cases.back().disk.tracks[21].erase(cases.back().disk.tracks[21].begin());
  cases.back().changed["ADPCM"] =
      adpcmWithout(g, {{20, 1}, {20, 2}, {20, 3}, {20, 4}, {20, 5}, {21, 1}});
  cases.back().err = {
      notWholeLine("ADPCM", "track 20 sector 1 to track 21 sector 1 missing", 6144, 240640)};

  // Cut off 100 bytes into the data of sector 2 of track 74, the last sector G's files read;
  // its identification track is written first, so the disk is still recognised.
  cases.push_back({"an image cut off inside a run", 6, g});
  cases.back().disk.writtenFirst = {diskSet::idTrack};
  cases.back().keepBytes = trackStartIn(cases.back().disk.bytes(), 74) + 16 + 1024 + 16 + 100;
  cases.back().changed["V0006"] =
      d88Build::concatenate({prefix(*g.sectorData(74, 2), 100), zeros(412)});
  const std::size_t gSize = cases.back().disk.bytes().size();
  cases.back().err = {notWholeLine("V0006", "track 74 sector 2 short (100 of 512 bytes)", 412, 512),
                      "marlsplit: input.d88: image 0 is cut off; " +
                          grouped(gSize - cases.back().keepBytes) + " of its " + grouped(gSize) +
                          " bytes are missing"};

  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : testSupport::entriesIn(temp.work())) {
      std::filesystem::remove(temp.work() / name);
    }
    const Bytes whole = c.disk.bytes();
    const RunResult result = runOn(c.keepBytes > 0 ? prefix(whole, c.keepBytes) : whole);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(linesOfDisk(c.diskNumber)));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files expected = filesOfDisk(c.diskNumber == 0 ? a : g, c.diskNumber);
    for (const auto& [name, bytes] : c.changed) {
      expected[name] = bytes;
    }
    EXPECT_EQ(outputs(), expected);
  }
}

TEST_F(CutTest, ATrackOffsetPointingBeforeItsImageIsOutsideIt) {
  // Disk B's identification track points back at disk A's: B is not recognised, and disk A's
  // files are not replaced by a second "disk A".
  const Image a = d88Build::setDisk(0);
  Image b = d88Build::setDisk(1);
  const Bytes aBytes = a.bytes();
  const std::int64_t backToA = static_cast<std::int64_t>(trackStartIn(aBytes, diskSet::idTrack)) -
                               static_cast<std::int64_t>(aBytes.size());
  b.trackOffsetOverrides[diskSet::idTrack] = static_cast<std::int32_t>(backToA);
  const RunResult result = runOn(d88Build::concatenate({aBytes, b.bytes()}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(outputs(), filesOfDisk(a, 0));
}

TEST_F(CutTest, AnExistingFileIsReplaced) {
  testSupport::writeFile(temp.work() / "MA100", Bytes(10000, 'X'));
  const Image a = d88Build::setDisk(0);
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(outputs(), filesOfDisk(a, 0));
}

// Each image writes its files over the earlier image's, whether their bytes differ anywhere
// (at the start of a sector, at its end, or only past a file's first 32 KiB, in the last
// tracks of ADPCM) or not at all.
TEST_F(CutTest, ALaterImageOfTheSameDiskReplacesTheFiles) {
  const int g = diskSet::highestCutDisk;
  const Image first = d88Build::setDisk(g);
  const Image startChanged = withEverySectorChanged(first);
  const Image endChanged = withSectorsChanged(first, diskSet::sectorSize - 1);
  const Image farChanged = withSectorsChanged(first, 100, 20);
  const std::vector<std::vector<const Image*>> inputs = {
      {&first, &startChanged},       {&first, &first},      {&first, &endChanged},
      {&endChanged, &first, &first}, {&first, &farChanged}, {&first, &farChanged, &first},
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<const Image*>& images = inputs[i];
    std::vector<Bytes> parts;
    std::vector<std::vector<std::string>> lines;
    for (const Image* image : images) {
      parts.push_back(image->bytes());
      lines.push_back(linesOfDisk(g));
    }
    const RunResult result = runOn(d88Build::concatenate(parts));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, linesOf(joined(lines)));
    EXPECT_EQ(outputs(), filesOfDisk(*images.back(), g));
  }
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
  EXPECT_EQ(result.err, linesOf({cannotWriteLine("MA100", std::strerror(EISDIR))}));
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

// Every input of the run is the user's data, a later one too, whatever name reaches it: an
// output name that is one of them, or a link to one, is refused and left as it is, and that
// input is cut in its turn, intact.
TEST_F(CutTest, NoInputOfTheRunIsWrittenOver) {
  namespace fs = std::filesystem;
  const Image a = d88Build::setDisk(0), b = d88Build::setDisk(1);
  const Image mine = withEverySectorChanged(a);
  enum class Layout { dumpNamedMa100, ma100LinksToDump, linkToMa100 };
  struct InputCase {
    const char* what;
    Layout layout;
    const char* given;  // the name the dump is given by
  };
  const InputCase cases[] = {
      {"MA100 a dump", Layout::dumpNamedMa100, "MA100"},
      {"MA100 -> mine.d88", Layout::ma100LinksToDump, "MA100"},
      {"MA100 a dump, given as dump.d88 -> MA100", Layout::linkToMa100, "dump.d88"},
  };
  for (const InputCase& c : cases) {
    for (const bool setFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (setFirst ? ", set.d88 first" : ", set.d88 last"));
      for (const auto& entry : fs::directory_iterator(temp.work())) {
        fs::remove(entry.path());
      }
      testSupport::writeFile(temp.work() / "set.d88",
                             d88Build::concatenate({a.bytes(), b.bytes()}));
      const Image& dump = c.layout == Layout::ma100LinksToDump ? mine : a;
      if (c.layout == Layout::ma100LinksToDump) {
        testSupport::writeFile(temp.work() / "mine.d88", dump.bytes());
        fs::create_symlink("mine.d88", temp.work() / "MA100");
      } else {
        testSupport::writeFile(temp.work() / "MA100", dump.bytes());
      }
      if (c.layout == Layout::linkToMa100) {
        fs::create_symlink("MA100", temp.work() / "dump.d88");
      }
      const std::vector<std::string> args = setFirst ? std::vector<std::string>{"set.d88", c.given}
                                                     : std::vector<std::string>{c.given, "set.d88"};
      const RunResult result = run(args);
      EXPECT_EQ(result.status, 1);
      const std::vector<std::string> ofA = linesOfDisk(0), ofB = linesOfDisk(1);
      EXPECT_EQ(result.out, linesOf(setFirst ? joined({ofA, ofB, ofA}) : joined({ofA, ofA, ofB})));
      const std::string refused = cannotWriteLine("MA100", "it is the input file");
      EXPECT_EQ(result.err, linesOf({refused, refused}));
      EXPECT_EQ(fs::is_symlink(temp.work() / "MA100"), c.layout == Layout::ma100LinksToDump);
      Files files = outputs();
      EXPECT_EQ(files["MA100"], dump.bytes());
      EXPECT_EQ(files["MB100"], filesOfDisk(setFirst ? dump : a, 0).at("MB100"));
      EXPECT_EQ(files["MA200"], filesOfDisk(b, 1).at("MA200"));
    }
  }
}

// The dump's own marks: each sector's status byte records what the drive said when it was read.
// A sector marked bad is cut with the bytes the dump holds and named with its mark; of two
// copies of one ID, the one not marked is read; deleted data is no damage.
TEST_F(CutTest, TheDumpsMarksAreDamage) {
  const Image a = d88Build::setDisk(0);
  struct MarkCase {
    const char* what;
    Image disk;
    std::vector<std::string> err;
    Bytes ma100;  // what MA100 holds; empty: as on the undamaged disk
  };
  std::vector<MarkCase> cases;
  const std::vector<std::pair<std::uint8_t, std::string>> marks = {{0xA0, "an ID CRC error"},
                                                                   {0xB0, "a data CRC error"},
                                                                   {0xE0, "no address mark"},
                                                                   {0xF0, "no data mark"},
                                                                   {0x20, "error mark 0x20"}};
  for (const auto& [status, words] : marks) {
    cases.push_back({"marked bad",
                     a,
                     {"marlsplit: MA100: track 71 sector 1 has " + words + " in the dump"},
                     {}});
    cases.back().disk.tracks[71][0].status = status;
  }
  cases.push_back({"deleted data", a, {}, {}});
  cases.back().disk.tracks[71][0].status = 0x10;

  // Track 71 holds sector 1 twice: a copy the drive misread, with other bytes, and a good one.
  d88Build::SectorRecord misread = a.tracks.at(71)[0];
  misread.status = 0xB0;
  std::fill(misread.data.begin(), misread.data.end(), 0xEE);
  cases.push_back({"a marked copy first, then a good one", a, {}, {}});
  cases.back().disk.tracks[71].insert(cases.back().disk.tracks[71].begin(), misread);
  cases.push_back({"a good copy first, then a marked one", a, {}, {}});
  cases.back().disk.tracks[71].push_back(misread);
  cases.push_back({"two marked copies: the first is read",
                   a,
                   {"marlsplit: MA100: track 71 sector 1 has a data CRC error in the dump"},
                   d88Build::concatenate(
                       {Bytes(1024, 0xEE), sectorsOf(a, {{71, 2}, {71, 3}, {71, 4}, {71, 5}})})});
  cases.back().disk.tracks[71][0].status = 0xF0;
  cases.back().disk.tracks[71].insert(cases.back().disk.tracks[71].begin(), misread);

  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what + (c.err.empty() ? std::string() : ": " + c.err[0]));
    for (const auto& name : testSupport::entriesIn(temp.work())) {
      std::filesystem::remove(temp.work() / name);
    }
    const RunResult result = runOn(c.disk.bytes());
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files expected = filesOfDisk(a, 0);
    if (!c.ma100.empty()) {
      expected["MA100"] = c.ma100;
    }
    EXPECT_EQ(outputs(), expected);
  }
}

// A disk-number sector the dump marks bad may read any number: its image is not cut, so that
// no disk's files are replaced by another's.
// Disk A without sectors of MA100's run on track 71.
Image withoutSectors(Image disk, const std::set<int>& sectors) {
  std::vector<d88Build::SectorRecord>& track = disk.tracks[71];
  for (auto record = track.begin(); record != track.end();) {
    record = sectors.count(record->r) != 0 ? track.erase(record) : record + 1;
  }
  return disk;
}

// Several dumps of one disk, in several files or one, combine: each file is cut from the last
// image of the disk, with a sector it lacks taken from the nearest earlier image that gave it
// good; the last line said of each file tells how it was left, and the status is that of the
// files left.
TEST_F(CutTest, DumpsOfOneDiskCombineIntoWholeFiles) {
  const Image a = d88Build::setDisk(0);
  const Image changed = withEverySectorChanged(a);
  Image markedAndChanged = a;
  markedAndChanged.tracks[71][0].status = 0xB0;
  markedAndChanged.tracks[71][0].data[0] ^= 0xFF;
  Image marked = a;
  marked.tracks[71][0].status = 0xB0;
  Image deletedAndChanged = markedAndChanged;
  deletedAndChanged.tracks[71][0].status = 0x10;
  const auto missing = [](const std::string& sectors, int count) {
    return notWholeLine("MA100", sectors, count * 1024, 5120);
  };
  const auto whole = [](const std::string& taken) { return "marlsplit: MA100: whole; " + taken; };
  const Bytes ma100 = filesOfDisk(a, 0).at("MA100");
  // Disk A's files with MA100's first sector as `changed` gives it.
  Files firstFromChanged = filesOfDisk(a, 0);
  firstFromChanged["MA100"] =
      d88Build::concatenate({*changed.sectorData(71, 1), Bytes(ma100.begin() + 1024, ma100.end())});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<Image>>> inputs;  // file name, its images
    std::vector<std::string> err;
    Files files;  // disk A's files as the run leaves them
    int status;
  };
  const std::vector<Case> cases = {
      {"two dumps, each lacking a sector",
       {{"a1.d88", {withoutSectors(a, {1})}}, {"a2.d88", {withoutSectors(a, {3})}}},
       {missing("track 71 sector 1 missing", 1),
        whole("track 71 sector 3 taken from image 0 of a1.d88")},
       filesOfDisk(a, 0),
       0},
      {"the same in the other order",
       {{"a2.d88", {withoutSectors(a, {3})}}, {"a1.d88", {withoutSectors(a, {1})}}},
       {missing("track 71 sector 3 missing", 1),
        whole("track 71 sector 1 taken from image 0 of a2.d88")},
       filesOfDisk(a, 0),
       0},
      {"both in one file",
       {{"both.d88", {withoutSectors(a, {1}), withoutSectors(a, {3})}}},
       {missing("track 71 sector 1 missing", 1),
        whole("track 71 sector 3 taken from image 0 of both.d88")},
       filesOfDisk(a, 0),
       0},
      {"a sector marked bad after a good copy of it",
       {{"a1.d88", {a}}, {"a2.d88", {markedAndChanged}}},
       {whole("track 71 sector 1 taken from image 0 of a1.d88")},
       filesOfDisk(a, 0),
       0},
      {"deleted data after a good copy: its own, and no damage",
       {{"a1.d88", {a}}, {"a2.d88", {deletedAndChanged}}},
       {},
       [&] {
         Files files = filesOfDisk(a, 0);
         files["MA100"] = d88Build::concatenate(
             {*deletedAndChanged.sectorData(71, 1), Bytes(ma100.begin() + 1024, ma100.end())});
         return files;
       }(),
       0},
      {"a good copy after a marked one",
       {{"a1.d88", {marked}}, {"a2.d88", {a}}},
       {"marlsplit: MA100: track 71 sector 1 has a data CRC error in the dump",
        "marlsplit: MA100: whole, cut again from image 0 of a2.d88"},
       filesOfDisk(a, 0),
       0},
      {"three dumps, each lacking a sector: each taken from the nearest earlier image",
       {{"a1.d88", {withoutSectors(a, {1, 2})}},
        {"a2.d88", {withoutSectors(a, {3}), withoutSectors(a, {4, 5})}}},
       {missing("track 71 sector 1 to track 71 sector 2 missing", 2),
        whole("track 71 sector 3 taken from image 0 of a1.d88"),
        whole("track 71 sector 4 to track 71 sector 5 taken from image 0 of a2.d88")},
       filesOfDisk(a, 0),
       0},
      {"two earlier good copies that differ: the nearest is taken",
       {{"a1.d88", {a}}, {"a2.d88", {changed}}, {"a3.d88", {withoutSectors(a, {1})}}},
       {whole("track 71 sector 1 taken from image 0 of a2.d88")},
       firstFromChanged,
       0},
      {"the same in one file",
       {{"all.d88", {a, changed, withoutSectors(a, {1})}}},
       {whole("track 71 sector 1 taken from image 1 of all.d88")},
       firstFromChanged,
       0},
      {"a whole dump after one made whole: the last line says so",
       {{"a1.d88", {a}}, {"a2.d88", {withoutSectors(a, {3})}}, {"a3.d88", {changed}}},
       {whole("track 71 sector 3 taken from image 0 of a1.d88"),
        "marlsplit: MA100: whole, cut again from image 0 of a3.d88"},
       filesOfDisk(changed, 0),
       0},
      {"the same in one file",
       {{"all.d88", {a, withoutSectors(a, {3}), changed}}},
       {whole("track 71 sector 3 taken from image 0 of all.d88"),
        "marlsplit: MA100: whole, cut again from image 2 of all.d88"},
       filesOfDisk(changed, 0),
       0},
      {"two good copies that differ: the later one stands",
       {{"a1.d88", {a}}, {"a2.d88", {changed}}},
       {},
       filesOfDisk(changed, 0),
       0},
      {"a sector no dump holds: only it is said",
       {{"a1.d88", {withoutSectors(a, {1, 3})}}, {"a2.d88", {withoutSectors(a, {1})}}},
       {missing("track 71 sector 1 missing, track 71 sector 3 missing", 2),
        missing("track 71 sector 1 missing", 1)},
       [&] {
         Files files = filesOfDisk(a, 0);
         files["MA100"] = d88Build::concatenate(
             {zeros(1024), prefix(Bytes(ma100.begin() + 1024, ma100.end()), 4096)});
         return files;
       }(),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> args, out;
    std::map<std::string, Bytes> inputs;
    for (const auto& [name, images] : c.inputs) {
      std::vector<Bytes> bytes;
      for (const Image& image : images) {
        bytes.push_back(image.bytes());
        out = joined({out, linesOfDisk(0)});
      }
      inputs[name] = d88Build::concatenate(bytes);
      testSupport::writeFile(dir.work() / name, inputs[name]);
      args.push_back(name);
    }
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, linesOf(out));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files left = testSupport::filesIn(dir.work());
    for (const auto& [name, bytes] : inputs) {
      EXPECT_EQ(left[name], bytes) << name;
      left.erase(name);
    }
    EXPECT_EQ(left, c.files);
  }
}

// Every disk of the set with files combines its dumps, disk G as much as disk A: two dumps of
// it, each lacking another sector of its first file, cut that file whole.
TEST_F(CutTest, EveryDiskOfTheSetCombinesItsDumps) {
  for (int number = 0; number <= diskSet::highestCutDisk; ++number) {
    SCOPED_TRACE(number);
    TempDir dir;
    const Image disk = d88Build::setDisk(number);
    const CutEntry& first = *rowsOf(number).front();
    const diskSet::SectorAddress lacking = diskSet::sectorAt(first.track, first.startSector);
    const diskSet::SectorAddress alsoLacking = diskSet::nextSector(lacking);
    Image one = disk, other = disk;
    one.tracks[lacking.track][static_cast<std::size_t>(lacking.r - 1)].r = 9;
    other.tracks[alsoLacking.track][static_cast<std::size_t>(alsoLacking.r - 1)].r = 9;
    testSupport::writeFile(dir.work() / "one.d88", one.bytes());
    testSupport::writeFile(dir.work() / "other.d88", other.bytes());
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, {"one.d88", "other.d88"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(testSupport::readFile(dir.work() / first.name), expectedCut(disk, first));
  }
}

// Runs of several dumps of disk A, each lacking or marking sectors of its first files at random
// (a fixed seed), against a model of the combining: each sector comes from the last dump that
// gives it good, and each file's last line on standard error tells how the run left it.
TEST_F(CutTest, EachFilesLastLineIsHowTheRunLeftIt) {
  const Image a = d88Build::setDisk(0);
  const std::vector<const CutEntry*> rows = {rowsOf(0)[0], rowsOf(0)[1]};  // tracks 71 and 72
  std::mt19937 random(20261214);
  std::set<std::string> endings;  // which ways of leaving a file the runs met
  for (int run = 0; run < 24; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TempDir dir;
    const int dumps = 5 + run % 3;
    std::vector<Image> images;
    // good[k][t][r]: whether dump k gives sector r of track t good.
    std::vector<std::map<int, std::map<int, bool>>> good(static_cast<std::size_t>(dumps));
    std::vector<std::string> args, out;
    for (int k = 0; k < dumps; ++k) {
      Image dump = withSectorsChanged(a, static_cast<std::size_t>(100 + k));
      for (int track : {71, 72}) {
        for (d88Build::SectorRecord& record : dump.tracks[track]) {
          // From no bad sector at all to mostly bad ones, missing or marked.
          const auto fate = random() % 100;
          const bool bad = fate < std::array<unsigned, 4>{0, 20, 40, 80}[run % 4];
          good[k][track][record.r] = !bad;
          record.r = bad && fate % 2 == 0 ? 9 : record.r;
          record.status = bad && fate % 2 == 1 ? 0xB0 : record.status;
        }
      }
      images.push_back(dump);
      args.push_back("d" + std::to_string(k) + ".d88");
      testSupport::writeFile(dir.work() / args.back(), dump.bytes());
      out = joined({out, linesOfDisk(0)});
    }
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, args);
    EXPECT_EQ(result.out, linesOf(out));
    bool allWhole = true;
    for (const CutEntry* row : rows) {
      SCOPED_TRACE(row->name);
      const std::string name = row->name;
      // The model, after each dump k: whether the file is whole, the dumps its taken sectors
      // come from, and whether anything was said of it by then.
      bool said = false, whole = true;
      std::set<int> takenFrom;
      Bytes expected;
      for (int k = 0; k < dumps; ++k) {
        whole = true;
        takenFrom.clear();
        expected.clear();
        for (int r = 1; r <= 5; ++r) {
          int source = -1;
          for (int j = k; j >= 0 && source < 0; --j) {
            source = good[j][row->track][r] ? j : -1;
          }
          whole = whole && source >= 0;
          if (source >= 0 && source != k) {
            takenFrom.insert(source);
          }
          const Image& from = images[static_cast<std::size_t>(source >= 0 ? source : k)];
          const Bytes* data = from.sectorData(row->track, r);
          expected = d88Build::concatenate({expected, data != nullptr ? *data : zeros(1024)});
        }
        said = said || !whole || !takenFrom.empty();
      }
      allWhole = allWhole && whole;
      EXPECT_EQ(testSupport::readFile(dir.work() / name), expected);
      const std::string about = "marlsplit: " + name + ": ";
      std::string last;
      std::istringstream lines(result.err);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(about, 0) == 0) {
          last = line.substr(about.size());
        }
      }
      endings.insert(!whole               ? "not whole"
                     : !takenFrom.empty() ? "taken"
                     : said               ? "again"
                                          : "quiet");
      if (!whole) {
        EXPECT_TRUE(last.find(" missing") != std::string::npos ||
                    last.find(" in the dump") != std::string::npos)
            << last;
      } else if (!takenFrom.empty()) {
        EXPECT_EQ(last.rfind("whole; ", 0), 0u) << last;
        std::set<int> named;
        for (std::size_t at = last.find(" of d"); at != std::string::npos;
             at = last.find(" of d", at + 1)) {
          named.insert(std::stoi(last.substr(at + 5)));
        }
        EXPECT_EQ(named, takenFrom) << last;
      } else if (said) {
        // Named by the dump that first cut it whole again; later whole cuts say nothing new.
        EXPECT_EQ(last.rfind("whole, cut again from image 0 of d", 0), 0u) << last;
      } else {
        EXPECT_EQ(last, "");
      }
    }
    EXPECT_EQ(result.status == 0, allWhole) << result.err;
  }
  EXPECT_EQ(endings, (std::set<std::string>{"again", "not whole", "quiet", "taken"}));
}

TEST_F(CutTest, AnImageWhoseNumberIsMarkedBadIsNotCut) {
  Image a = d88Build::setDisk(0);
  a.tracks[79][4].status = 0xB0;
  a.tracks[79][4].data[0] = 6;
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, linesOf({"marlsplit: input.d88: image 0 is not cut: its disk-number "
                                 "sector has a data CRC error in the dump (it reads 6)"}));
  expectOnlyTheInputLeft();
}

// An image whose size field runs past the end of the file is said to be cut off, with how much
// of it is missing: a set whose download stopped inside disk C (A and B are cut as ever), and a
// size field whose high byte is corrupt, which is an unsigned count of bytes however large.
TEST_F(CutTest, AnImageCutOffIsSaid) {
  const Bytes set = d88Build::sampleSet();
  Image sizedPast2GiB = d88Build::setDisk(0), sizedPast4GiB = d88Build::setDisk(0);
  sizedPast2GiB.imageSizeField = static_cast<std::int32_t>(0x80000000u);
  sizedPast4GiB.imageSizeField = static_cast<std::int32_t>(0xFFFFFFF0u);
  const std::size_t diskBytes = d88Build::setDisk(0).bytes().size();
  struct CutOffCase {
    const char* what;
    Bytes file;
    int disks;  // A, or A and B, cut whole
    std::string line;
  };
  const CutOffCase cases[] = {
      {"a download that stopped", prefix(set, 1100000), 2,
       "image 2 is cut off; 150,064 of its 416,688 bytes are missing"},
      {"a size field of 2^31", sizedPast2GiB.bytes(), 1,
       "image 0 is cut off; " + grouped(0x80000000u - diskBytes) +
           " of its 2,147,483,648 bytes are missing"},
      {"a size field of 2^32 - 16", sizedPast4GiB.bytes(), 1,
       "image 0 is cut off; " + grouped(0xFFFFFFF0u - diskBytes) +
           " of its 4,294,967,280 bytes are missing"},
  };
  for (const CutOffCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : outputs()) {
      std::filesystem::remove(temp.work() / name);
    }
    const RunResult result = runOn(c.file);
    EXPECT_EQ(result.status, 1);
    Files expected;
    std::vector<std::vector<std::string>> lines;
    for (int number = 0; number < c.disks; ++number) {
      const Files ofDisk = filesOfDisk(d88Build::setDisk(number), number);
      expected.insert(ofDisk.begin(), ofDisk.end());
      lines.push_back(linesOfDisk(number));
    }
    EXPECT_EQ(result.out, linesOf(joined(lines)));
    EXPECT_EQ(result.err, linesOf({"marlsplit: input.d88: " + c.line}));
    EXPECT_EQ(outputs(), expected);
  }
}

TEST_F(CutTest, SeveralFilesAreCutInTurnAsSeparateRunsWould) {
  std::vector<Bytes> disks;
  for (int number = 0; number <= diskSet::highestCutDisk; ++number) {
    disks.push_back(d88Build::setDisk(number).bytes());
  }
  const RunResult whole = runOn(d88Build::sampleSet());
  ASSERT_EQ(whole.status, 0);
  const Files wholeFiles = outputs();
  for (const auto& [name, bytes] : wholeFiles) {
    std::filesystem::remove(temp.work() / name);
  }
  testSupport::writeFile(temp.work() / "ABC.d88",
                         d88Build::concatenate({disks[0], disks[1], disks[2]}));
  testSupport::writeFile(temp.work() / "DG.d88",
                         d88Build::concatenate({disks[3], disks[4], disks[5], disks[6]}));
  const RunResult split = run({"ABC.d88", "missing.d88", "DG.d88"});
  EXPECT_EQ(split.status, 1);
  EXPECT_EQ(split.out, whole.out);
  EXPECT_EQ(split.err, linesOf(cannotOpenLines("missing.d88", ENOENT)));
  Files files = outputs();
  files.erase("ABC.d88");
  files.erase("DG.d88");
  EXPECT_EQ(files, wholeFiles);
}

TEST_F(CutTest, ImagesPast2GiBAreNotedAndTheRestIsCut) {
  // Disk A, whose image-size field points the next image past 2 GiB, in a sparse file that
  // goes on there.
  Image a = d88Build::setDisk(0);
  a.imageSizeField = 0x7FFFFE00;
  // Beside the working folder, so that the files left there are read back without it.
  const std::filesystem::path input = temp.root() / "input.d88";
  testSupport::writeFile(input, a.bytes());
  std::error_code error;
  std::filesystem::resize_file(input, std::uintmax_t{0x7FFFFE00} + 688 + 100, error);
  if (error) {
    SKIP_WITHOUT("no sparse file here: " + error.message());
  }
  const RunResult result = run({"../input.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
  EXPECT_EQ(result.err, linesOf({"marlsplit: ../input.d88: the file goes on past 2 GiB; images "
                                 "there are not read"}));
  Files files = outputs();
  EXPECT_EQ(files.size(), 10u);
  EXPECT_EQ(files["MA100"], expectedCut(d88Build::setDisk(0), cutCatalogue[0]));
}

#ifndef _WIN32
// What stands in a folder, each entry by its path below it: a file's bytes, "<folder>", the
// target of a symbolic link, or "<other>" for any other kind (never opened: a FIFO would wait).
std::map<std::string, std::string> entriesUnder(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().lexically_relative(dir).generic_string();
    if (entry.is_symlink()) {
      entries[path] = "-> " + fs::read_symlink(entry.path()).generic_string();
    } else if (entry.is_directory()) {
      entries[path] = "<folder>";
    } else if (entry.is_regular_file()) {
      const Bytes bytes = testSupport::readFile(entry.path());
      entries[path] = std::string(bytes.begin(), bytes.end());
    } else {
      entries[path] = "<other>";
    }
  }
  return entries;
}

// A dry run says what the cut would say and ends with its status wherever that can be known
// without writing: what stands under an output name, and whether the folder may be written
// into. It writes nothing; the cut after it, with the same arguments, meets what it said.
TEST_F(MarlsplitTest, ADryRunEndsAsTheCutWould) {
  namespace fs = std::filesystem;
  const Image a = d88Build::setDisk(0);
  const bool root = geteuid() == 0;
  std::vector<std::string> tenRefusals;
  for (const CutEntry* entry : rowsOf(0)) {
    tenRefusals.push_back(cannotWriteLine(entry->name, std::strerror(EACCES)));
  }
  struct DryCase {
    const char* what;
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> args;  // without -n
    int status;
    std::vector<std::string> err;
  };
  const DryCase cases[] = {
      {"a folder at an output name",
       [](const fs::path& work) { fs::create_directory(work / "MA100"); },
       {"a.d88"},
       1,
       {cannotWriteLine("MA100", std::strerror(EISDIR))}},
      {"a read-only file at an output name",
       [](const fs::path& work) {
         testSupport::writeFile(work / "MA100", Bytes(10, 'x'));
         fs::permissions(work / "MA100",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       {"a.d88"},
       1,
       {cannotWriteLine("MA100", std::strerror(EACCES))}},
      {"a FIFO at an output name, which the cut replaces",
       [](const fs::path& work) { mkfifo((work / "MA100").c_str(), 0666); },
       {"a.d88"},
       0,
       {}},
      {"a link to the input at an output name",
       [](const fs::path& work) { fs::create_symlink("a.d88", work / "MA100"); },
       {"a.d88"},
       1,
       {cannotWriteLine("MA100", "it is the input file")}},
      {"a folder that may not be written into (no obstacle to root)",
       [](const fs::path& work) {
         fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
       },
       {"a.d88"},
       root ? 0 : 1,
       root ? std::vector<std::string>{} : tenRefusals},
      {"a folder not made yet, from an input named MA100 here",
       [&a](const fs::path& work) { testSupport::writeFile(work / "MA100", a.bytes()); },
       {"-C", "new", "MA100"},
       0,
       {}},
  };
  for (const DryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testSupport::writeFile(dir.work() / "a.d88", a.bytes());
    c.setUp(dir.work());
    const std::map<std::string, std::string> before = entriesUnder(dir.work());
    std::vector<std::string> dryArgs = c.args;
    dryArgs.insert(dryArgs.begin(), "-n");
    const RunResult dry = testSupport::runProgram(MARLSPLIT_EXE, dir, dryArgs);
    EXPECT_EQ(dry.status, c.status);
    EXPECT_EQ(dry.out, linesOf(linesOfDisk(0)));
    EXPECT_EQ(dry.err, linesOf(c.err));
    EXPECT_EQ(entriesUnder(dir.work()), before) << "a dry run writes nothing";
    const RunResult cut = testSupport::runProgram(MARLSPLIT_EXE, dir, c.args);
    EXPECT_EQ(cut.status, dry.status);
    EXPECT_EQ(cut.out, dry.out);
    EXPECT_EQ(cut.err, dry.err);
    fs::permissions(dir.work(), fs::perms::owner_all);
  }
}

// --- Faults: no file is ever left partial, and no stray file is left ------------------------

TEST_F(CutTest, FaultsLeaveEachFileWholeAndNewOrAsItWas) {
  using Output = testSupport::RunOptions::Output;
  // The files an earlier run left, of another image of the same disk.
  const Image earlier = withEverySectorChanged(d88Build::setDisk(0)), a = d88Build::setDisk(0);
  const Files earlierFiles = filesOfDisk(earlier, 0), newFiles = filesOfDisk(a, 0);
  struct FaultCase {
    const char* what;
    testSupport::RunOptions options;
    std::string expectedErr;
  };
  // A limit of 3 KiB lets the files of 3072 bytes and less through and fails every larger one
  // part-way; they are reported in the order they are cut.
  constexpr long long sizeLimit = 3072;
  std::vector<std::string> tooLarge;
  for (const CutEntry* entry : rowsOf(0)) {
    if (cutLength(*entry) > sizeLimit) {
      tooLarge.push_back(cannotWriteLine(entry->name, std::strerror(EFBIG)));
    }
  }
  const std::string stdoutLine = "marlsplit: cannot write standard output: ";
  const std::vector<FaultCase> cases = {
      {"file size limit", {Output::captured, sizeLimit, {}, {}, false}, linesOf(tooLarge)},
      {"standard output on a full disk",
       {Output::full, -1, {}, {}, false},
       linesOf({stdoutLine + std::strerror(ENOSPC)})},
      {"standard output a closed pipe",
       {Output::closedPipe, -1, {}, {}, false},
       linesOf({stdoutLine + std::strerror(EPIPE)})},
      {"standard output closed",
       {Output::closed, -1, {}, {}, false},
       linesOf({stdoutLine + std::strerror(EBADF)})},
  };
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.what);
    for (const auto& [name, bytes] : earlierFiles) {
      testSupport::writeFile(temp.work() / name, bytes);
    }
    testSupport::writeFile(temp.work() / "input.d88", a.bytes());
    const RunResult result = run({"input.d88"}, fault.options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, fault.expectedErr);
    // Each file is the new one, or the earlier one where it could not be written.
    Files expected = newFiles;
    for (auto& [name, bytes] : expected) {
      if (fault.options.fileSizeLimit >= 0 && static_cast<long long>(bytes.size()) > sizeLimit) {
        bytes = earlierFiles.at(name);
      }
    }
    EXPECT_EQ(outputs(), expected);
    std::set<std::string> names = {"input.d88"};
    for (const auto& [name, bytes] : expected) {
      names.insert(name);
    }
    EXPECT_EQ(testSupport::entriesIn(temp.work()), names);
  }
}

// A file whose close fails (as on a share that reports its write errors only then) is not
// written: what stood under its name stays, and nothing is left beside it.
TEST_F(CutTest, AFileThatCannotBeClosedIsNotWritten) {
  const std::filesystem::path backing = temp.root() / "backing";
  std::filesystem::create_directories(backing);
  const Image earlier = withEverySectorChanged(d88Build::setDisk(0)), a = d88Build::setDisk(0);
  testSupport::writeFile(backing / "MA100", filesOfDisk(earlier, 0).at("MA100"));
  testSupport::writeFile(temp.root() / "input.d88", a.bytes());
  Files expected = filesOfDisk(a, 0);
  expected["MA100"] = filesOfDisk(earlier, 0).at("MA100");
  {
    const FaultFsMount mount(backing, temp.work(), {"--close-error=.MA100."});
    if (!mount.mounted()) {
      SKIP_WITHOUT(mount.why());
    }
    const RunResult result = run({"../input.d88"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
    EXPECT_EQ(result.err, linesOf({cannotWriteLine("MA100", std::strerror(EIO))}));
  }
  EXPECT_EQ(testSupport::filesIn(backing), expected);
  EXPECT_EQ(testSupport::entriesIn(backing).size(), expected.size()) << "no file left beside";
}

// A medium that fails to read where the set lies (served through faultfs, whose reads of the
// given bytes fail with EIO, as a bad spot on a card or a share does): every byte that can be
// read is cut, the rest is named as missing, the input is said once to be unreadable, no file
// is taken for one that cannot be written, and both programs end with status 1.
TEST_F(CutTest, AMediumThatFailsToReadLosesOnlyWhatItCannotRead) {
  const Bytes set = d88Build::sampleSet();
  constexpr std::int64_t disk = 416688;
  // Where the sample set holds the data of sector R of track T of image I.
  const auto sectorData = [](int image, int track, int r) {
    return image * disk + 688 + (track * 5 + r - 1) * (16 + 1024) + 16;
  };
  struct MediumCase {
    const char* what;
    std::int64_t from, to;
    int disksWhole;                   // the disks before the fault, every file of them exact
    int leastFilesExact;              // of all 82
    const char* named;                // a file named as not whole, or null
    std::vector<std::string> damage;  // when given, the lines before the input's, exactly
  };
  // MA100's third sector (track 71) runs over a page boundary 752 bytes in; the page after it
  // fails to read, up to the second sector of track 72.
  const std::int64_t page = (sectorData(0, 71, 3) / 4096 + 1) * 4096;
  ASSERT_EQ(page - sectorData(0, 71, 3), 752);
  const MediumCase cases[] = {
      {"a KiB inside MA100", sectorData(0, 71, 1), sectorData(0, 71, 1) + 1024, 0, 78, "MA100", {}},
      {"the image-size field of disk D", 3 * disk + 28, 3 * disk + 32, 3, 39, nullptr, {}},
      {"the disk-number sector of disk G",
       sectorData(6, 79, 5),
       sectorData(6, 79, 5) + 1,
       6,
       63,
       nullptr,
       {}},
      {"a page that starts inside a sector of MA100",
       page,
       page + 1,
       0,
       80,
       "MA100",
       {"marlsplit: MA100: track 71 sector 3 short (752 of 1024 bytes), track 71 sector 4 to "
        "track 71 sector 5 missing; 2320 of 5120 bytes are zeros",
        "marlsplit: MB100: track 72 sector 1 to track 72 sector 5 missing; 5120 of 5120 bytes are "
        "zeros"}},
  };
  std::map<std::string, Bytes> exact;
  for (int number = 0; number <= diskSet::highestCutDisk; ++number) {
    const Files files = filesOfDisk(d88Build::setDisk(number), number);
    exact.insert(files.begin(), files.end());
  }
  const std::filesystem::path media = temp.root() / "media", mounted = temp.root() / "mnt";
  std::filesystem::create_directories(media);
  testSupport::writeFile(media / "SET.d88", set);
  for (const MediumCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : testSupport::entriesIn(temp.work())) {
      std::filesystem::remove(temp.work() / name);
    }
    const FaultFsMount mount(
        media, mounted,
        {"--read-error=SET.d88:" + std::to_string(c.from) + ":" + std::to_string(c.to)});
    if (!mount.mounted()) {
      SKIP_WITHOUT(mount.why());
    }
    const RunResult result = run({"../mnt/SET.d88"});
    EXPECT_EQ(result.status, 1);
    const std::string cannotRead =
        linesOf({"marlsplit: cannot read ../mnt/SET.d88: " + std::string(std::strerror(EIO))});
    ASSERT_GE(result.err.size(), cannotRead.size()) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - cannotRead.size()), cannotRead);
    EXPECT_EQ(result.err.find("cannot read"), result.err.rfind("cannot read")) << result.err;
    EXPECT_EQ(result.err.find("cannot write"), std::string::npos) << result.err;
    if (c.named != nullptr) {
      EXPECT_NE(result.err.find(std::string("marlsplit: ") + c.named + ": "), std::string::npos)
          << result.err;
    }
    if (!c.damage.empty()) {
      EXPECT_EQ(result.err, linesOf(c.damage) + cannotRead);
      // Every byte read before the failing page is in place, zeros after it.
      Bytes ma100 = exact.at("MA100");
      std::fill(ma100.begin() + 2 * 1024 + 752, ma100.end(), 0);
      EXPECT_EQ(outputs()["MA100"], ma100);
    }
    const Files files = outputs();
    int filesExact = 0;
    for (const CutEntry& entry : cutCatalogue) {
      const auto found = files.find(entry.name);
      const bool isExact = found != files.end() && found->second == exact.at(entry.name);
      filesExact += isExact ? 1 : 0;
      if (entry.disk < c.disksWhole) {
        EXPECT_TRUE(isExact) << entry.name;
      }
      if (found != files.end() && !isExact) {
        EXPECT_EQ(found->second.size(), exact.at(entry.name).size()) << entry.name;
        EXPECT_NE(result.err.find(std::string("marlsplit: ") + entry.name + ": "),
                  std::string::npos)
            << entry.name << " is not whole and not named";
      }
    }
    EXPECT_GE(filesExact, c.leastFilesExact);
    const RunResult probe = testSupport::runProgram(D88PROBE_EXE, temp, {"../mnt/SET.d88"});
    EXPECT_EQ(probe.status, 1);
    EXPECT_EQ(probe.err, linesOf({"d88probe: cannot read ../mnt/SET.d88: " +
                                  std::string(std::strerror(EIO))}));
  }
}

TEST_F(CutTest, LinksAtOutputNames) {
  const Image a = d88Build::setDisk(0);
  const Bytes notes(100, 'n');
  testSupport::writeFile(temp.root() / "notes.txt", notes);
  // The input in the working folder, and in another one.
  for (const std::filesystem::path& input :
       {temp.work() / "input.d88", temp.root() / "elsewhere" / "input.d88"}) {
    SCOPED_TRACE(input.string());
    std::filesystem::create_directories(input.parent_path());
    testSupport::writeFile(input, a.bytes());
    // A symbolic link is replaced by the new file; what it pointed to is not touched. A link
    // to the input, and a hard link of it, are the input itself.
    std::filesystem::create_symlink(temp.root() / "notes.txt", temp.work() / "MA100");
    std::filesystem::create_symlink(input, temp.work() / "MB100");
    std::filesystem::create_hard_link(input, temp.work() / "MA101");
    const RunResult result = run({input.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, linesOf({cannotWriteLine("MB100", "it is the input file"),
                                   cannotWriteLine("MA101", "it is the input file")}));
    EXPECT_EQ(testSupport::readFile(temp.root() / "notes.txt"), notes);
    EXPECT_FALSE(std::filesystem::is_symlink(temp.work() / "MA100"));
    EXPECT_TRUE(std::filesystem::is_symlink(temp.work() / "MB100"));
    Files expected = filesOfDisk(a, 0);
    expected["MB100"] = a.bytes();
    expected["MA101"] = a.bytes();
    Files files = outputs();
    files.erase("input.d88");
    EXPECT_EQ(files, expected);
    EXPECT_EQ(testSupport::readFile(input), a.bytes());
    for (const auto& entry : std::filesystem::directory_iterator(temp.work())) {
      std::filesystem::remove(entry.path());
    }
  }
}

TEST_F(CutTest, AnInputThatCannotSeekIsReadWhole) {
  testSupport::writeFile(temp.root() / "SET.d88", d88Build::sampleSet());
  const std::string program = MARLSPLIT_EXE, set = (temp.root() / "SET.d88").string();
  const RunResult reference = run({set});
  ASSERT_EQ(reference.status, 0);
  const Files expected = outputs();
  for (const std::string& command : {"cat '" + set + "' | '" + program + "' /dev/stdin",
                                     "'" + program + "' <(cat '" + set + "')"}) {
    SCOPED_TRACE(command);
    for (const auto& [name, bytes] : expected) {
      std::filesystem::remove(temp.work() / name);
    }
    const std::string line =
        "cd '" + temp.work().string() + "' && bash -c \"" + command + "\" >/dev/null";
    EXPECT_EQ(std::system(line.c_str()), 0);
    EXPECT_EQ(outputs(), expected);
  }
}

TEST_F(CutTest, AnInterruptedRunEndsByItsSignalAndLeavesNothingBehind) {
  // The run cuts disk A, then waits on a FIFO for its second input: interrupted there.
  const Image a = d88Build::setDisk(0);
  testSupport::writeFile(temp.work() / "a.d88", a.bytes());
  const std::string fifo = (temp.work() / "more.d88").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || chdir(temp.work().c_str()) != 0) {
      _exit(127);
    }
    execl(MARLSPLIT_EXE, MARLSPLIT_EXE, "a.d88", "more.d88", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  // Returns once the run has opened the FIFO, after disk A is cut.
  const int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // The run catches the interruptions, to remove a file it is writing.
  const std::string status = testSupport::readText("/proc/" + std::to_string(child) + "/status");
  const auto at = status.find("SigCgt:");
  ASSERT_NE(at, std::string::npos);
  const unsigned long long caught = std::stoull(status.substr(at + 7), nullptr, 16);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_NE(caught & (1ull << (signalNumber - 1)), 0u) << signalNumber;
  }
  ASSERT_EQ(kill(child, SIGTERM), 0);
  close(writer);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFSIGNALED(raw));
  EXPECT_EQ(WTERMSIG(raw), SIGTERM);
  Files files = outputs();
  files.erase("a.d88");
  EXPECT_EQ(files, filesOfDisk(a, 0));
  std::set<std::string> names = {"a.d88", "more.d88"};
  for (const auto& [name, bytes] : files) {
    names.insert(name);
  }
  EXPECT_EQ(testSupport::entriesIn(temp.work()), names);
}

TEST_F(CutTest, AnInputReachedThroughABindMountIsNeverWrittenOver) {
  // The input's one name lies in another folder, but the file is the one named MA100 here.
  const Bytes bytes = d88Build::setDisk(0).bytes();
  testSupport::writeFile(temp.work() / "MA100", bytes);
  const std::filesystem::path far = temp.root() / "far" / "in.d88";
  std::filesystem::create_directories(far.parent_path());
  testSupport::writeFile(far, {});
  const std::string mount =
      "mount --bind '" + (temp.work() / "MA100").string() + "' '" + far.string() + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) {
    SKIP_WITHOUT("no bind mount here (it needs root)");
  }
  const RunResult result = run({far.string()});
  const std::string unmount = "umount '" + far.string() + "'";
  EXPECT_EQ(std::system(unmount.c_str()), 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, linesOf({cannotWriteLine("MA100", "it is the input file")}));
  EXPECT_EQ(testSupport::readFile(temp.work() / "MA100"), bytes);
}

TEST_F(CutTest, TwoRunsAtOnceLeaveEveryFileWholeFromOneOfThem) {
  const Image first = d88Build::setDisk(6), secondG = withEverySectorChanged(first);
  testSupport::writeFile(temp.work() / "first.d88", first.bytes());
  testSupport::writeFile(temp.work() / "second.d88", secondG.bytes());
  const std::string program = MARLSPLIT_EXE;
  const std::string command = "cd '" + temp.work().string() + "' && for i in 1 2 3; do '" +
                              program + "' first.d88 & '" + program +
                              "' second.d88 & wait; done >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Files fromFirst = filesOfDisk(first, 6), fromSecond = filesOfDisk(secondG, 6);
  Files files = outputs();
  files.erase("first.d88");
  files.erase("second.d88");
  ASSERT_EQ(files.size(), fromFirst.size());
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(bytes == fromFirst.at(name) || bytes == fromSecond.at(name));
  }
  EXPECT_EQ(testSupport::entriesIn(temp.work()).size(), fromFirst.size() + 2);
}
#endif

}  // namespace
