// What a run cuts and says: every image of every input in turn, the files of each disk of
// the set byte for byte, and the lines for inputs it cuts nothing from.
// Each runs the built program in a fresh folder and checks its streams, its exit status and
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

#include "cutter/catalogue.h"
#include "testimages/d88_builder.h"
#include "testimages/imd_builder.h"
#include "tests/support/marlsplit_e2e.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fault_fs_mount.h"
#endif

namespace {

using namespace marlsplitE2e;

const std::string usageLine = "Usage: marlsplit [d88file]";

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

// A set downloaded as an archive other than a zip is said to be one, with what to do, whatever a
// scan of it finds.
TEST_F(MarlsplitTest, AnArchiveIsSaidToBeOne) {
  const std::vector<std::pair<std::string, std::string>> kinds = {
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

// An input that holds no disk of the set is named with the reason, and the run fails, so that
// a script notices; nothing is written.
TEST_F(MarlsplitTest, FilesWithoutAnImageProduceNothingAndSaySo) {
  Bytes text, noise(300000);
  for (int line = 0; line < 100; ++line) {
    for (const char c : std::string("These are my notes on the disks, not a disk.\n")) {
      text.push_back(static_cast<std::uint8_t>(c));
    }
  }
  std::mt19937 random(1);
  for (std::uint8_t& byte : noise) {
    byte = static_cast<std::uint8_t>(random());
  }
  for (const Bytes& bytes : {Bytes{}, Bytes(100, 0x5A), text, noise}) {
    SCOPED_TRACE(bytes.size());
    const RunResult result = runOn(bytes);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              linesOf({"marlsplit: input.d88 holds no disk of the set: it is no D88 image "
                       "(d88probe input.d88 tells more)"}));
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

TEST_F(MarlsplitTest, AnInputOfImagesThatAreNoDisksOfTheSetSaysSo) {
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
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              linesOf({"marlsplit: input.d88 holds no disk of the set: its one image is not one "
                       "(d88probe input.d88 tells why)"}));
    expectOnlyTheInputLeft();
  }
  const RunResult two =
      runOn(d88Build::concatenate({d88Build::setDisk(8).bytes(), d88Build::setDisk(9).bytes()}));
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err,
            linesOf({"marlsplit: input.d88 holds no disk of the set: none of its 2 images is one "
                     "(d88probe input.d88 tells why)"}));
}

// A disk image of a format common on the same machines, which cannot hold a disk of the set, is
// named for what it is, by its size or its header.
TEST_F(MarlsplitTest, AnImageOfAnotherFormatIsNamed) {
  // Bytes that no D88, ImageDisk or other header opens with, `size` of them.
  const auto noise = [](std::size_t size) {
    Bytes bytes(size);
    std::mt19937 random(7);
    for (std::uint8_t& byte : bytes) {
      byte = static_cast<std::uint8_t>(random() % 0x80 + 0x80);
    }
    return bytes;
  };
  Bytes fdi = noise(4096 + 1261568);
  std::fill(fdi.begin(), fdi.begin() + 16, 0);
  d88Build::putLe32(fdi, 8, 4096);
  d88Build::putLe32(fdi, 12, 1261568);
  Bytes dcp = noise(162 + 154 * 8192);
  dcp[0] = 0x01;
  std::fill(dcp.begin() + 1, dcp.begin() + 162, 1);
  struct Case {
    Bytes file;
    const char* words;
  };
  const Case cases[] = {
      {noise(1261568), "a PC-98 2HD image (1.2 MB)"},
      {noise(327680), "a PC-88 2D image (320 KB)"},
      {noise(655360), "a 2DD image (640 KB)"},
      {noise(737280), "a 2DD image (720 KB)"},
      {noise(1474560), "a 2HD image (1.44 MB)"},
      {fdi, "a PC-98 FDI image"},
      {dcp, "a PC-98 DCP or DCU image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const RunResult result = runOn(c.file);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, linesOf({"marlsplit: input.d88 is " + std::string(c.words) +
                                   "; the disks of this set are 2D (400 KB a disk)"}));
    expectOnlyTheInputLeft();
  }
}

// A set with an input beside it that holds no disk: the set is cut whole, and the run fails
// for the other input alone.
TEST_F(MarlsplitTest, ASetBesideAnInputWithoutADiskIsCutAndTheRunFails) {
  testSupport::writeFile(temp.work() / "set.d88", d88Build::sampleSet());
  testSupport::writeFile(temp.work() / "readme.txt", Bytes{'h', 'i', '\n'});
  const RunResult result = run({"set.d88", "readme.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, linesOf({"marlsplit: readme.txt holds no disk of the set: it is no D88 "
                                 "image (d88probe readme.txt tells more)"}));
  EXPECT_EQ(testSupport::filesIn(temp.work()).size(), 82u + 2u);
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

TEST_F(CutTest, AnExistingFileIsReplaced) {
  testSupport::writeFile(temp.work() / "MA100", Bytes(10000, 'X'));
  const Image a = d88Build::setDisk(0);
  const RunResult result = runOn(a.bytes());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(outputs(), filesOfDisk(a, 0));
}

// Each image writes its files over the earlier image's, whether their bytes differ anywhere
// (at the start of a sector, at its end, or only past a file's first 32 KiB, in the last
// tracks of ADPCM) or not at all. Where they differ, the last image's bytes are those most
// images give, and the differing reads are all that is said.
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
    const bool alike = std::all_of(images.begin(), images.end(), [&](const Image* image) {
      return image->bytes() == first.bytes();
    });
    EXPECT_EQ(result.err.empty(), alike);
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) {
      EXPECT_NE(line.find(": good reads differ; the file holds "), std::string::npos) << line;
    }
    EXPECT_EQ(result.out, linesOf(joined(lines)));
    EXPECT_EQ(outputs(), filesOfDisk(*images.back(), g));
  }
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

}  // namespace

// Images past the first 64 are not read, and said so with where they start, in either
// container; a file of exactly 64 holds no more.
TEST_F(CutTest, ImagesPastTheFirst64AreSaid) {
  const Bytes emptyImage = Image{}.bytes();
  const Bytes rawText(diskSet::diskBytes, 'x');
  const Bytes diskA = d88Build::setDisk(0).bytes();
  const Bytes rawA = imdBuild::rawOf(d88Build::setDisk(0));
  const std::string none =
      "marlsplit: input.d88 holds no disk of the set: none of its 64 images "
      "is one (d88probe input.d88 tells why)";
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> err;
  };
  const Case cases[] = {
      {"64 D88 images, then disk A",
       d88Build::concatenate({d88Build::concatenate(std::vector<Bytes>(64, emptyImage)), diskA}),
       {"marlsplit: input.d88: more than 64 images: only the first 64 are read; more start at "
        "offset " +
            grouped(64 * emptyImage.size()),
        none}},
      {"64 raw images, then disk A",
       d88Build::concatenate({d88Build::concatenate(std::vector<Bytes>(64, rawText)), rawA}),
       {"marlsplit: input.d88: more than 64 images: only the first 64 are read; more start at "
        "offset 26,214,400",
        none}},
      {"64 raw images", d88Build::concatenate(std::vector<Bytes>(64, rawText)), {none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = runOn(c.bytes);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, linesOf(c.err));
    EXPECT_TRUE(outputs().empty());
  }
}
