// Runs the built d88probe on images made for each case and checks what it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "diskset/disk_set.h"
#include "testimages/d88_builder.h"
#include "testimages/flux_builder.h"
#include "testimages/imd_builder.h"
#include "testimages/zip_builder.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using testSupport::linesOf;
using testSupport::RunResult;
using testSupport::TempDir;

class D88ProbeTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) {
    return testSupport::runProgram(D88PROBE_EXE, temp, args);
  }

  // Probes `bytes` written as input.d88, with the arguments before the file name.
  RunResult probe(const Bytes& bytes, std::vector<std::string> args = {}) {
    testSupport::writeFile(temp.work() / "input.d88", bytes);
    args.push_back("input.d88");
    return run(args);
  }

  // The output holds `line` as one whole line.
  void expectLine(const RunResult& result, const std::string& line) {
    EXPECT_NE(result.out.find(linesOf({line})), std::string::npos)
        << "no line \"" << line << "\" in:\n"
        << result.out;
  }

  static bool pythonReadsJson() { return std::system("python3 -c \"import json\"") == 0; }

  // What python3 prints running `script`, which reads the JSON `document` with python3's own
  // parser from the file its first argument names.
  std::string printedByPython(const std::string& document, const std::string& script) {
    testSupport::writeFile(temp.root() / "probe.json", Bytes(document.begin(), document.end()));
    testSupport::writeFile(temp.root() / "facts.py", Bytes(script.begin(), script.end()));
    const std::string command = "python3 \"" + (temp.root() / "facts.py").string() + "\" \"" +
                                (temp.root() / "probe.json").string() + "\" > \"" +
                                (temp.root() / "facts.txt").string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << document;
    return testSupport::readText(temp.root() / "facts.txt");
  }

  TempDir temp;
};

Image smallImage() {
  Image image = d88Build::setDiskWithTracks(7, {0, 79});
  image.tracks[0].resize(2);
  image.tracks[79].erase(image.tracks[79].begin(), image.tracks[79].begin() + 4);
  image.name = {'P', 'R', 'O', 'B', 'E'};
  image.mediaType = 0x10;
  return image;
}

TEST_F(D88ProbeTest, ListsAnImageWithItsTracks) {
  const Bytes image = smallImage().bytes();
  const RunResult result = probe(d88Build::concatenate({image, Bytes(100, 0)}), {"--tracks"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            linesOf({
                "file: \"input.d88\", " + std::to_string(image.size() + 100) + " bytes, 1 image",
                "image 0: offset 0, size " + std::to_string(image.size()),
                "  name: \"PROBE\"",
                "  media type: 0x10 (2DD)",
                "  tracks: 2 present, 0 outside the image",
                "  recognised: disk H",
                "  track 0: C 0 H 0 R 1 N 3, C 0 H 0 R 2 N 3",
                "  track 79: C 39 H 1 R 5 N 3",
                "note: 100 trailing bytes after the last image, too few for an image header",
            }));
}

// The media type is byte 27 of the header, named as the format names it; byte 26 beside it is
// the write-protect flag. Both are written here by hand, not through the image builder, into the
// second image: a file whose first image has a media type no D88 writer gives is no D88 file.
TEST_F(D88ProbeTest, NamesTheMediaTypeOfByte27) {
  const std::vector<std::pair<unsigned char, std::string>> types = {
      {0x00, "0x00 (2D)"}, {0x10, "0x10 (2DD)"}, {0x20, "0x20 (2HD)"},
      {0x30, "0x30 (1D)"}, {0x40, "0x40 (1DD)"}, {0x99, "0x99 (unknown)"}};
  for (const auto& [type, shown] : types) {
    SCOPED_TRACE(shown);
    const Bytes first = smallImage().bytes();
    Bytes bytes = d88Build::concatenate({first, first});
    bytes[first.size() + 26] = 0x10;
    bytes[first.size() + 27] = type;
    const RunResult result = probe(bytes);
    EXPECT_EQ(result.status, 0);
    expectLine(result, "  media type: 0x10 (2DD)");
    expectLine(result, "  media type: " + shown);
  }
}

TEST_F(D88ProbeTest, TellsForEachImageWhetherItIsRecognised) {
  Image noTrack = d88Build::setDisk(0);
  noTrack.tracks.erase(79);
  Image noSector = d88Build::setDisk(0);
  noSector.tracks[79].back().n = 2;
  Image outside = d88Build::setDisk(0);
  outside.trackOffsetOverrides[79] = 0x7FFFFFF0;
  Image empty = d88Build::setDisk(0);
  empty.tracks[79].back().data.clear();
  // Pointing back at the identification track of the image before: outside its own image, as
  // marlsplit takes it too.
  Image before = d88Build::setDisk(1);
  before.trackOffsetOverrides[79] = -16;
  // A sector count of 0 ends the walk of track 79 at its third record, before sector 5.
  Image zeroCount = d88Build::setDisk(0);
  zeroCount.tracks[79][2].sectorCountField = 0;

  const RunResult result = probe(d88Build::concatenate(
      {d88Build::setDisk(0).bytes(), d88Build::setDisk(6).bytes(), d88Build::setDisk(7).bytes(),
       d88Build::setDisk(9).bytes(), noTrack.bytes(), noSector.bytes(), outside.bytes(),
       empty.bytes(), before.bytes(), zeroCount.bytes()}));
  EXPECT_EQ(result.status, 0);
  const std::vector<std::string> expected = {
      "  recognised: disk A",
      "  recognised: disk G",
      "  recognised: disk H",
      "  recognised: no, disk number 9 is above 7",
      "  recognised: no, no track 79",
      "  recognised: no, no sector C 39 H 1 R 5 N 3 on track 79; it holds: C 39 H 1 R 1 N 3, "
      "C 39 H 1 R 2 N 3, C 39 H 1 R 3 N 3, C 39 H 1 R 4 N 3, C 39 H 1 R 5 N 2",
      "  recognised: no, track 79 lies outside the image (offset 2147483632)",
      "  recognised: no, sector C 39 H 1 R 5 N 3 is on track 79 but gives no data",
      // The entry is an unsigned field: -16 as 32 bits.
      "  recognised: no, track 79 lies outside the image (offset 4294967280)",
      "  recognised: no, the walk of track 79 ends at a sector count of 0 before sector C 39 H 1 "
      "R 5 N 3; it holds: C 39 H 1 R 1 N 3, C 39 H 1 R 2 N 3",
  };
  // In image order, one line each.
  std::string::size_type from = 0;
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    const auto at = result.out.find(linesOf({line}), from);
    ASSERT_NE(at, std::string::npos) << result.out;
    from = at + 1;
  }
  expectLine(result, "  tracks: 80 present, 1 outside the image");
  expectLine(result, "  tracks: 79 present, 0 outside the image");
}

// Behind a first image, as a media type no D88 writer gives makes a first one no D88 image.
TEST_F(D88ProbeTest, ShowsNamesAsPlainAscii) {
  Image image;
  image.name = {0x83, 0x74, 'A', '"', '\\', 0x01, ' ', 'z'};
  image.mediaType = 0x77;
  const RunResult result = probe(d88Build::concatenate({Image{}.bytes(), image.bytes()}));
  expectLine(result, "  name: \"\\x83tA\\\"\\\\\\x01 z\"");
  expectLine(result, "  media type: 0x77 (unknown)");
}

#ifndef _WIN32
TEST_F(D88ProbeTest, ATerminalShowsNamesAsText) {
  Image image;
  // "マール", then a byte that is no character and a half-width "ｱ".
  image.name = {0x83, 0x7D, 0x81, 0x5B, 0x83, 0x8B, 0x01, 0xB1};
  const std::string file = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\x01.d88";  // ディスク
  testSupport::writeFile(temp.work() / file, image.bytes());
  testSupport::RunOptions options;
  options.output = testSupport::RunOptions::Output::terminal;
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"};
  const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, {file}, options);
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("file: \"\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\\x01.d88\""),
            std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("  name: \"\xE3\x83\x9E\xE3\x83\xBC\xE3\x83\xAB\\x01\xEF\xBD\xB1\"\r\n"),
            std::string::npos)
      << shown.out;
  // Into a file or a pipe, or on a terminal of another character set: escaped.
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LANG=C"};
  const RunResult plain = testSupport::runProgram(D88PROBE_EXE, temp, {file}, options);
  EXPECT_NE(plain.out.find("  name: \"\\x83}\\x81[\\x83\\x8B\\x01\\xB1\"\r\n"), std::string::npos)
      << plain.out;
}
#endif

#ifndef _WIN32
// A terminal ends each line in CR LF.
std::string onTerminal(const std::string& text) {
  std::string shown;
  for (const char byte : text) {
    shown += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
  }
  return shown;
}

// On a terminal a person reads the report: the listings come first, as a pipe gets them but for
// why an image is no disk, said in plain words first; then, last, where it stays in view, each
// file's plain verdict under its name, and the verdict on the disks of the run. In English, and
// in Japanese before it where the user reads Japanese.
TEST_F(D88ProbeTest, APersonGetsThePlainVerdictLast) {
  Image damaged = d88Build::setDisk(0);
  damaged.tracks[71][0].r = 9;
  testSupport::writeFile(temp.work() / "set.d88", d88Build::prefix(d88Build::sampleSet(), 1000000));
  testSupport::writeFile(temp.work() / "damaged.d88", damaged.bytes());
  testSupport::writeFile(temp.work() / "short.d88", Bytes(100, 0));
  const std::vector<std::string> files = {"set.d88", "damaged.d88", "missing.d88", "short.d88"};
  const std::string cannotOpen =
      "d88probe: cannot open missing.d88: " + std::string(std::strerror(ENOENT));
  const std::string notRecognised =
      "  recognised: no, no sector C 39 H 1 R 5 N 3 on track 79; it holds: no records\n";
  const std::string cutOff =
      "Image 2 is cut off: 250064 of its 416688 bytes are missing; download or copy the file "
      "again.";
  const std::string cutOffJapanese =
      "イメージ 2 は途中で切れていて、250064 バイト (全 416688 バイト中) が欠けています。"
      "もう一度ダウンロードするかコピーしてください。";
  struct PersonCase {
    const char* what;
    const char* lang;
    std::vector<std::string> recognised;  // in place of the pipe's line on image 2
    std::vector<std::string> closing;
  };
  const std::vector<PersonCase> cases = {
      {"an English reader",
       "LANG=C.UTF-8",
       {"  recognised: no", "    " + cutOff,
        "    no sector C 39 H 1 R 5 N 3 on track 79; it holds: no records"},
       {"\"set.d88\":", "  Disks of the set: A, B.", "  Disk A: all 10 files whole.",
        "  Disk B: all 17 files whole.", "  " + cutOff, "\"damaged.d88\":",
        "  Disks of the set: A.", "  Disk A: 1 of 10 files not whole: MA100.", "\"missing.d88\":",
        "  The file could not be opened: " + std::string(std::strerror(ENOENT)) + ".",
        "\"short.d88\":", "  No D88 image: the file's 100 bytes are too few for one.",
        "Disk A, all its dumps (2) combined: all 10 files whole.",
        "Disk B, one dump: all 17 files whole.", "Disks of the set found: A, B; missing: C to G."}},
      {"a Japanese reader",
       "LANG=ja_JP.UTF-8",
       {"  recognised: no", "    " + cutOffJapanese, "    " + cutOff,
        "    no sector C 39 H 1 R 5 N 3 on track 79; it holds: no records"},
       {"\"set.d88\":",
        "  セットのディスク A, B が入っています。",
        "  Disks of the set: A, B.",
        "  ディスク A: 10 個のファイルはすべて完全です。",
        "  Disk A: all 10 files whole.",
        "  ディスク B: 17 個のファイルはすべて完全です。",
        "  Disk B: all 17 files whole.",
        "  " + cutOffJapanese,
        "  " + cutOff,
        "\"damaged.d88\":",
        "  セットのディスク A が入っています。",
        "  Disks of the set: A.",
        "  ディスク A: 完全ではないファイルが 1 個あります (全 10 個): MA100",
        "  Disk A: 1 of 10 files not whole: MA100.",
        "\"missing.d88\":",
        "  ファイルを開けませんでした (" + std::string(std::strerror(ENOENT)) + ")。",
        "  The file could not be opened: " + std::string(std::strerror(ENOENT)) + ".",
        "\"short.d88\":",
        "  D88 イメージはありません (ファイルは 100 バイトしかありません)。",
        "  No D88 image: the file's 100 bytes are too few for one.",
        "ディスク A（ダンプ 2 個を合わせて）: 10 個のファイルはすべて完全です。",
        "Disk A, all its dumps (2) combined: all 10 files whole.",
        "ディスク B（ダンプ 1 個）: 17 個のファイルはすべて完全です。",
        "Disk B, one dump: all 17 files whole.",
        "ディスク A、B が見つかりました。ディスク C〜G が見つかりません。",
        "Disks of the set found: A, B; missing: C to G."}},
  };
  // A pipe gets the listings, then the verdict on the disks of the run alone.
  const RunResult piped = run(files);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, linesOf({cannotOpen}));
  const std::string onDisks = linesOf({"Disk A, all its dumps (2) combined: all 10 files whole.",
                                       "Disk B, one dump: all 17 files whole."});
  ASSERT_GT(piped.out.size(), onDisks.size());
  EXPECT_EQ(piped.out.substr(piped.out.size() - onDisks.size()), onDisks);
  std::string listings = piped.out.substr(0, piped.out.size() - onDisks.size());
  const std::size_t reason = listings.find(notRecognised);
  ASSERT_NE(reason, std::string::npos) << listings;
  // On a terminal the error comes where it is met, between the listings.
  const std::size_t shortFile = listings.find("file: \"short.d88\"");
  ASSERT_NE(shortFile, std::string::npos) << listings;
  listings.insert(shortFile, cannotOpen + "\n");
  for (const PersonCase& c : cases) {
    SCOPED_TRACE(c.what);
    testSupport::RunOptions options;
    options.output = testSupport::RunOptions::Output::terminal;
    options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", c.lang};
    const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, files, options);
    EXPECT_EQ(shown.status, 1);
    std::string expected = listings;
    expected.replace(reason, notRecognised.size(), linesOf(c.recognised));
    expected += "\n" + linesOf(c.closing);
    EXPECT_EQ(shown.out, onTerminal(expected));
  }
}

// The verdict on the sample set in one file closes the report on a few lines, well within one
// screen of 24, below a listing that scrolls off it.
TEST_F(D88ProbeTest, TheVerdictOnASetStaysInViewOnAScreen) {
  testSupport::writeFile(temp.work() / "set.d88", d88Build::sampleSet());
  const RunResult piped = run({"set.d88"});
  EXPECT_EQ(piped.status, 0);
  const std::vector<std::string> verdict = {"Disks of the set: A, B, C, D, E, F, G.",
                                            "Disk A: all 10 files whole.",
                                            "Disk B: all 17 files whole.",
                                            "Disk C: all 12 files whole.",
                                            "Disk D: all 12 files whole.",
                                            "Disk E: all 6 files whole.",
                                            "Disk F: all 6 files whole.",
                                            "Disk G: all 19 files whole.",
                                            "All seven disks of the set, A to G, are here."};
  testSupport::RunOptions options;
  options.output = testSupport::RunOptions::Output::terminal;
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG=C.UTF-8"};
  const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, {"set.d88"}, options);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, onTerminal(piped.out + "\n" + linesOf(verdict)));
}

// A disk image of a format that cannot hold a disk of the set is named, for a person and in the
// JSON document.
TEST_F(D88ProbeTest, AnImageOfAnotherFormatIsNamed) {
  testSupport::writeFile(temp.work() / "set.hdm", Bytes(1261568, 0xE5));
  testSupport::RunOptions options;
  options.output = testSupport::RunOptions::Output::terminal;
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"};
  const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, {"set.hdm"}, options);
  const std::string ending = onTerminal(linesOf(
      {"PC-98 の 2HD イメージ (1.2 MB) です。このセットのディスクは 2D (1 枚 400 KB) です。",
       "This is a PC-98 2HD image (1.2 MB); the disks of this set are 2D (400 KB a disk)."}));
  ASSERT_GT(shown.out.size(), ending.size());
  EXPECT_EQ(shown.out.substr(shown.out.size() - ending.size()), ending) << shown.out;
  const RunResult json = run({"--json", "set.hdm"});
  EXPECT_NE(json.out.find("\"kind\": \"pc98-2hd\""), std::string::npos) << json.out;
}

// An ImageDisk file and raw images are listed as what they are, and the JSON document gives
// their container as its kind.
TEST_F(D88ProbeTest, OtherContainersAreNamed) {
  const Image a = d88Build::setDisk(0);
  testSupport::writeFile(temp.work() / "a.imd", imdBuild::fileOf(a).bytes());
  testSupport::writeFile(temp.work() / "a.img", imdBuild::rawOf(a));
  testSupport::writeFile(temp.work() / "a.scp", fluxBuild::scpOf(a));
  testSupport::writeFile(temp.work() / "a.hfe", fluxBuild::hfeOf(a));
  struct Case {
    const char* file;
    std::string line;
    const char* kind;
  };
  const Case cases[] = {
      {"a.imd", "an ImageDisk file, 1 image", "\"kind\": \"imd\""},
      {"a.img", "409600 bytes, raw sector images, 1 image", "\"kind\": \"raw\""},
      {"a.scp", "a SuperCard Pro capture of 2 revolutions, each an image", "\"kind\": \"scp\""},
      {"a.hfe", "an HFE capture of 1 revolution, an image", "\"kind\": \"hfe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult listed = run({c.file});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find(c.line), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("recognised: disk A"), std::string::npos) << listed.out;
    EXPECT_NE(run({"--json", c.file}).out.find(c.kind), std::string::npos);
  }
}

// Each disk image of a zip is probed in the zip's place, named set.zip:NAME; a zip that cannot
// be read, and an image of it that cannot be inflated, are said with why, on standard error and
// in the JSON document, each in its place.
TEST_F(D88ProbeTest, AZipsDiskImagesAreProbedInItsPlace) {
  zipBuild::Zip zip = zipBuild::zipOf({{"b.d88", d88Build::setDisk(1).bytes()},
                                       {"a.imd", imdBuild::fileOf(d88Build::setDisk(0)).bytes()},
                                       {"c.d88", d88Build::setDisk(2).bytes()}});
  zipBuild::put(zip.bytes, zip.entries[2] + 16, 0, 4);  // c.d88's checksum
  testSupport::writeFile(temp.work() / "set.zip", zip.bytes);
  testSupport::writeFile(temp.work() / "notes.zip", zipBuild::zipOf({{"notes.txt", {'x'}}}).bytes);
  const std::string damaged = "its compressed data is damaged";
  const std::string noImage = "it holds no .d88, .d77, .imd, .img, .scp or .hfe file";
  const RunResult listed = run({"set.zip", "notes.zip"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.err,
            linesOf({"d88probe: cannot read set.zip:c.d88: " + damaged,
                     "d88probe: notes.zip is a zip archive whose disk images cannot be read: " +
                         noImage}));
  for (const std::string& line :
       std::vector<std::string>{"file: \"set.zip:a.imd\", 410850 bytes, an ImageDisk file, 1 image",
                                "recognised: disk A", "recognised: disk B"}) {
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;
  }
  EXPECT_LT(listed.out.find("set.zip:a.imd"), listed.out.find("set.zip:b.d88"));
  const RunResult json = run({"--json", "set.zip", "notes.zip"});
  EXPECT_EQ(json.status, 1);
  for (const std::string& entry : std::vector<std::string>{
           "\n{\"name\": \"set.zip:a.imd\", \"size\": ",
           ",\n{\"name\": \"set.zip:b.d88\", \"size\": ",
           ",\n{\"name\": \"set.zip:c.d88\", \"error\": \"" + damaged + "\"},\n",
           "{\"name\": \"notes.zip\", \"error\": \"" + noImage + "\"}\n"}) {
    EXPECT_NE(json.out.find(entry), std::string::npos) << entry << "\n" << json.out;
  }
}

// A damaged disk: the verdict ends with the damaged file in plain words and what to do.
TEST_F(D88ProbeTest, TheVerdictEndsWithWhatToDoAboutADamagedDisk) {
  Image g = d88Build::setDisk(6);
  g.tracks[70][3].status = 0xB0;  // MB702's first sector, track 70 sector 4
  testSupport::writeFile(temp.work() / "g.d88", g.bytes());
  testSupport::RunOptions options;
  options.output = testSupport::RunOptions::Output::terminal;
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG=C.UTF-8"};
  const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, {"g.d88"}, options);
  EXPECT_EQ(shown.status, 0);
  const std::string ending = onTerminal(linesOf(
      {"Disks of the set found: G; missing: A to F.",
       "MB702: on disk G, the dumping tool marked track 70 sector 4 bad; the file holds the bytes "
       "as dumped.",
       "Dump disk G again (at least track 70), then give both dumps to marlsplit together: their "
       "good sectors are combined into whole files."}));
  ASSERT_GT(shown.out.size(), ending.size());
  EXPECT_EQ(shown.out.substr(shown.out.size() - ending.size()), ending) << shown.out;
}

// A person sees a path as given, its backslashes as they are; a script gets it escaped, as
// always. Both in the listing and on standard error.
TEST_F(D88ProbeTest, APersonSeesPathsAsGiven) {
  testSupport::writeFile(temp.work() / "dumps\\h.d88", smallImage().bytes());
  const std::vector<std::string> files = {"dumps\\h.d88", "dumps\\missing.d88"};
  const std::string reason = std::strerror(ENOENT);
  const RunResult piped = run(files);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out.rfind("file: \"dumps\\\\h.d88\", ", 0), 0u) << piped.out;
  EXPECT_EQ(piped.err, linesOf({"d88probe: cannot open dumps\\\\missing.d88: " + reason}));
  testSupport::RunOptions options;
  options.output = testSupport::RunOptions::Output::terminal;
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG=C.UTF-8"};
  const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, files, options);
  EXPECT_EQ(shown.status, 1);
  for (const std::string& line :
       {"file: \"dumps\\h.d88\", " + std::to_string(smallImage().bytes().size()) +
            " bytes, 1 image",
        "d88probe: cannot open dumps\\missing.d88: " + reason, std::string("\"dumps\\h.d88\":"),
        std::string("\"dumps\\missing.d88\":")}) {
    EXPECT_NE(shown.out.find(onTerminal(line + "\n")), std::string::npos) << line << " in:\n"
                                                                          << shown.out;
  }
}
#endif

TEST_F(D88ProbeTest, NotesWhatTheScanMet) {
  Image sizeZero = d88Build::setDisk(0);
  sizeZero.imageSizeField = 0;
  const Bytes cutShort = d88Build::setDisk(1).bytes();
  struct NoteCase {
    const char* what;
    Bytes file;
    std::string note;
  };
  // Behind a first image: a first one whose tracks all lie past its size of 0 is no D88 image.
  const std::vector<NoteCase> cases = {
      {"image size 0", d88Build::concatenate({Image{}.bytes(), sizeZero.bytes()}),
       "note: image 1 has an image-size field of 0, so the scan finds it again and again at "
       "offset 688"},
      {"more than 64 images", d88Build::concatenate(std::vector<Bytes>(65, Image{}.bytes())),
       "note: more than 64 images: only the first 64 are read; more start at offset 44032"},
      {"an image cut short", Bytes(cutShort.begin(), cutShort.end() - 500),
       "note: image 0 runs past the end of the file by 500 bytes"},
      {"no image", Bytes(100, 0),
       "note: no image: the file's 100 bytes are too few for an image "
       "header"},
      {"a text file", Bytes(5000, 'x'),
       "note: no image: the file does not begin with a D88 image header"},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = probe(c.file);
    EXPECT_EQ(result.status, 0);
    expectLine(result, c.note);
  }
}

// A run of copies of one empty image, as a file padded after its images lists them, is one line;
// an image with tracks is listed whole however often it repeats.
TEST_F(D88ProbeTest, CollapsesARunOfCopiesOfOneEmptyImage) {
  const Bytes set = d88Build::sampleSet();
  Image named;
  named.name = {'E'};
  struct RunCase {
    const char* what;
    Bytes file;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  };
  const std::vector<RunCase> cases = {
      {"a set padded with zeros",
       d88Build::concatenate({set, Bytes(100000, 0)}),
       {"  recognised: disk G",
        "images 7 to 63: 57 copies of one empty image (size 0, name \"\", no tracks), offsets "
        "2916816 to 2916816",
        "note: image 7 has an image-size field of 0, so the scan finds it again and again at "
        "offset 2916816"},
       {"image 7: offset 2916816, size 0", "image 8: offset 2916816, size 0"}},
      {"more than 64 empty images",
       d88Build::concatenate(std::vector<Bytes>(65, Image{}.bytes())),
       {"file: \"input.d88\", 44720 bytes, 64 images",
        "images 0 to 63: 64 copies of one empty image (size 688, name \"\", no tracks), offsets 0 "
        "to 43344"},
       {"image 0: offset 0, size 688"}},
      {"empty images of two names, and one between two disks",
       d88Build::concatenate({Image{}.bytes(), Image{}.bytes(), named.bytes(), named.bytes(),
                              d88Build::setDisk(0).bytes(), Image{}.bytes(),
                              d88Build::setDisk(0).bytes()}),
       {"images 0 to 1: 2 copies of one empty image (size 688, name \"\", no tracks), offsets 0 "
        "to 688",
        "images 2 to 3: 2 copies of one empty image (size 688, name \"E\", no tracks), offsets "
        "1376 to 2064",
        "image 4: offset 2752, size 416688", "image 5: offset 419440, size 688",
        "image 6: offset 420128, size 416688"},
       {}},
      {"the same disk twice",
       d88Build::concatenate({d88Build::setDisk(1).bytes(), d88Build::setDisk(1).bytes()}),
       {"image 0: offset 0, size 416688", "image 1: offset 416688, size 416688"},
       {"images 0 to 1"}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = probe(c.file);
    EXPECT_EQ(result.status, 0);
    for (const std::string& line : c.shown) {
      expectLine(result, line);
    }
    for (const std::string& line : c.notShown) {
      EXPECT_EQ(result.out.find(line), std::string::npos) << result.out;
    }
  }
}

// Offsets and sizes are unsigned fields of the format: a value with its top bit set is shown as
// the large number it is, never as a negative one, in the listing and in the JSON document. An
// image-size field of 2^31 or more, its header read whole, runs past the end of the file by that
// many bytes less the file's length.
TEST_F(D88ProbeTest, ShowsOffsetsAndSizesAsUnsigned) {
  Image highTrack = d88Build::setDisk(0);
  highTrack.trackOffsetOverrides[79] = static_cast<std::int32_t>(0x9ABCDEF0u);
  struct UnsignedCase {
    std::string what;
    Bytes file;
    std::vector<std::string> lines;
    std::vector<std::string> json;
  };
  std::vector<UnsignedCase> cases = {
      {"a track 79 entry past 2 GiB",
       highTrack.bytes(),
       {"  recognised: no, track 79 lies outside the image (offset 2596069104)"},
       {"\"not_recognised\": \"track 79 lies outside the image (offset 2596069104)\""}},
  };
  for (const std::uint32_t field : {0x80000000u, 0xFFFFFF00u, 0xFFFFFFF0u}) {
    Image highSize = d88Build::setDiskWithTracks(0, {0});
    highSize.imageSizeField = static_cast<std::int32_t>(field);
    const Bytes file = highSize.bytes();
    const std::string size = std::to_string(field);
    const std::string missing = std::to_string(field - file.size());
    cases.push_back(
        {"an image-size field of " + size,
         file,
         {"image 0: offset 0, size " + size,
          "note: image 0 runs past the end of the file by " + missing + " bytes"},
         {"\"offset\": 0, \"size\": " + size + ",", "\"missing_bytes\": " + missing + ","}});
  }
  for (const UnsignedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult listed = probe(c.file);
    EXPECT_EQ(listed.status, 0);
    for (const std::string& line : c.lines) {
      expectLine(listed, line);
    }
    const RunResult json = probe(c.file, {"--json"});
    EXPECT_EQ(json.status, 0);
    for (const std::string& member : c.json) {
      EXPECT_NE(json.out.find(member), std::string::npos) << member << " in:\n" << json.out;
    }
  }
}

// --json and --tracks in either order; the tracks' records join the document.
TEST_F(D88ProbeTest, TakesJsonAndTracksInEitherOrder) {
  testSupport::writeFile(temp.work() / "h.d88", smallImage().bytes());
  const RunResult jsonFirst = run({"--json", "--tracks", "h.d88"});
  const RunResult tracksFirst = run({"--tracks", "--json", "h.d88"});
  EXPECT_EQ(jsonFirst.status, 0);
  EXPECT_EQ(jsonFirst.err, "");
  EXPECT_EQ(jsonFirst.out, tracksFirst.out);
  EXPECT_NE(jsonFirst.out.find("\"tracks\": [{\"track\": 0, \"records\": [{\"c\": 0, \"h\": 0, "
                               "\"r\": 1, \"n\": 3}, {\"c\": 0, \"h\": 0, \"r\": 2, \"n\": 3}]}, "
                               "{\"track\": 79, \"records\": [{\"c\": 39, \"h\": 1, \"r\": 5, "
                               "\"n\": 3}]}]"),
            std::string::npos)
      << jsonFirst.out;
  const RunResult withoutTracks = run({"--json", "h.d88"});
  EXPECT_EQ(withoutTracks.out.find("\"tracks\""), std::string::npos) << withoutTracks.out;
}

// The JSON document, read by python3's own parser: its format, the facts of a set, of a damaged
// disk, of an archive and of a file that cannot be opened, in their places, the enumerations by
// their codes, and the disks of the set the run found, with the status of the normal mode.
TEST_F(D88ProbeTest, WritesOneJsonDocumentForAllFiles) {
  if (!pythonReadsJson()) {
    GTEST_SKIP() << "python3 with its json module is not installed: the JSON document is not "
                    "parsed";
  }
  const Bytes set = d88Build::sampleSet();
  testSupport::writeFile(temp.work() / "set.d88", Bytes(set.begin(), set.end() - 1000));
  Image damaged = d88Build::setDisk(0);
  damaged.tracks[71][0].r = 9;
  damaged.tracks[38][4].status = 0xB0;
  testSupport::writeFile(temp.work() / "damaged.d88", damaged.bytes());
  Bytes lzh = {0x20, 0x00, '-', 'l', 'h', '5', '-'};
  lzh.resize(3000, 0x41);
  testSupport::writeFile(temp.work() / "set.lzh", lzh);
  std::vector<std::string> args = {"--json", "set.d88", "missing.d88", "damaged.d88", "set.lzh"};
#ifndef _WIN32
  // A name that is no UTF-8, with a control character.
  testSupport::writeFile(temp.work() / "\x01\xFF.d88", smallImage().bytes());
  args.push_back("\x01\xFF.d88");
#endif
  const RunResult result = run(args);
  EXPECT_EQ(result.status, 1);
  const std::string reason = std::strerror(ENOENT);
  EXPECT_EQ(result.err, linesOf({"d88probe: cannot open missing.d88: " + reason}));
  // One line of facts for each file.
  const std::string script =
      "import json, sys\n"
      "document = json.load(open(sys.argv[1]))\n"
      "print('format', document['format'])\n"
      "for f in document['files']:\n"
      "    if 'error' in f:\n"
      "        print(ascii(f['name']), 'error', f['error'], sorted(f), sep='|')\n"
      "        continue\n"
      "    images = f['images']\n"
      "    print(ascii(f['name']), f['size'], f['kind'], len(images),\n"
      "          ','.join(d['disk'] + str(d['image']) for d in f['disks']),\n"
      "          ','.join(n for d in f['disks'] for n in d['not_whole']) or '-',\n"
      "          images[-1]['offset'] if images else '-',\n"
      "          images[-1]['missing_bytes'] if images else '-',\n"
      "          ','.join(sorted(set(i['recognition'] for i in images))), sep='|')\n"
      "    for i in images:\n"
      "        for b in i['files']:\n"
      "            for s in b['sectors']:\n"
      "                print(' ', b['name'], s['track'], s['c'], s['h'], s['r'], s['state'],\n"
      "                      s.get('mark', '-'), s['words'], sep='|')\n"
      "    print(' ', f['notes'])\n"
      "print(document['disks_found'], document['disks_missing'], document['complete'])\n";
  const std::string printed = printedByPython(result.out, script);
  std::vector<std::string> facts = {
      "format 2",
      "'set.d88'|2915816|d88|7|A0,B1,C2,D3,E4,F5,G6|-|2500128|1000|recognised",
      "  ['image 6 runs past the end of the file by 1000 bytes']",
      "'missing.d88'|error|" + reason + "|['error', 'name']",
      "'damaged.d88'|416688|d88|1|A0|MA100,MB102|0|0|recognised",
      " |MA100|71|35|1|1|missing|-|track 71 sector 1 missing",
      " |MB102|38|19|0|5|marked-bad|data-crc|track 38 sector 5 has a data CRC error in the dump",
      "  []",
      // Its first bytes are no D88 image header.
      "'set.lzh'|3000|lzh|0||-|-|-|",
      "  ['no image: the file does not begin with a D88 image header']",
  };
#ifndef _WIN32
  facts.push_back("'\\x01\\udcff.d88'|" + std::to_string(smallImage().bytes().size()) +
                  "|d88|1|H0|-|0|0|recognised");
  facts.push_back("  []");
#endif
  // Disk H is no part of the set's completeness.
  facts.push_back("['A', 'B', 'C', 'D', 'E', 'F', 'G'] [] True");
  EXPECT_EQ(printed, linesOf(facts));
}

// A file that cannot be opened, wherever it is named, has an entry in its place holding its name
// and why: the other entries are those the files opened have alone, the first with no comma
// before it.
TEST_F(D88ProbeTest, AFileThatCannotBeOpenedHasAnEntryInItsPlace) {
  testSupport::writeFile(temp.work() / "a.d88", d88Build::setDisk(0).bytes());
  testSupport::writeFile(temp.work() / "h.d88", smallImage().bytes());
  const std::string reason = std::strerror(ENOENT);
  // The lines of a document, each without its line end.
  const auto linesIn = [](const std::string& document) {
    std::vector<std::string> lines;
    std::string::size_type from = 0;
    for (std::string::size_type end; (end = document.find('\n', from)) != std::string::npos;
         from = end + 1) {
      const std::string line = document.substr(from, end - from);
      lines.push_back(!line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1)
                                                           : line);
    }
    return lines;
  };
  struct MissingCase {
    const char* what;
    std::vector<std::string> named;
    std::vector<std::string> opened;
    std::string closing;
  };
  const std::string noDisk =
      "], \"combined\": [], \"disks_found\": [], \"disks_missing\": [\"A\", \"B\", \"C\", \"D\", "
      "\"E\", \"F\", \"G\"], \"complete\": false}";
  const std::vector<MissingCase> cases = {
      {"named first", {"missing.d88", "a.d88"}, {"a.d88"}, ""},
      {"two named first", {"missing.d88", "gone.d88", "a.d88", "h.d88"}, {"a.d88", "h.d88"}, ""},
      {"named between", {"a.d88", "missing.d88", "h.d88"}, {"a.d88", "h.d88"}, ""},
      {"named last", {"a.d88", "h.d88", "missing.d88"}, {"a.d88", "h.d88"}, ""},
      {"the only file named", {"missing.d88"}, {}, noDisk},
  };
  const bool parsed = pythonReadsJson();
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.named.begin(), c.named.end());
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> openedAlone = {"--json"};
    openedAlone.insert(openedAlone.end(), c.opened.begin(), c.opened.end());
    const std::vector<std::string> alone = linesIn(run(openedAlone).out);
    std::vector<std::string> entries, namesAndErrors;
    for (const std::string& name : c.named) {
      const auto opened = std::find(c.opened.begin(), c.opened.end(), name);
      namesAndErrors.push_back(name + " " + (opened == c.opened.end() ? reason : "-"));
      std::string entry = opened == c.opened.end()
                              ? "{\"name\": \"" + name + "\", \"error\": \"" + reason + "\"}"
                              : alone.at(static_cast<std::size_t>(opened - c.opened.begin()) + 1);
      if (entry.back() == ',') {
        entry.pop_back();
      }
      entries.push_back(entry);
    }
    std::vector<std::string> expected = {"{\"format\": 2, \"files\": ["};
    for (std::size_t i = 0; i < entries.size(); ++i) {
      expected.push_back(entries[i] + (i + 1 < entries.size() ? "," : ""));
    }
    expected.push_back(c.closing.empty() ? alone.back() : c.closing);
    EXPECT_EQ(result.out, linesOf(expected));
    if (parsed) {
      EXPECT_EQ(printedByPython(result.out,
                                "import json, sys\n"
                                "for f in json.load(open(sys.argv[1]))['files']:\n"
                                "    print(f['name'], f.get('error', '-'))\n"),
                linesOf(namesAndErrors));
    }
  }
}

TEST_F(D88ProbeTest, VersionAndHelp) {
  const RunResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, linesOf({"d88probe " PROJECT_VERSION}));
  for (const char* asked : {"--help", "-h", "--he"}) {
    SCOPED_TRACE(asked);
    const RunResult help = run({asked, "a.d88"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(linesOf({"Usage: d88probe [--tracks] [--json] FILE..."}), 0), 0u);
    for (const char* option : {"--tracks", "--json", "-h, --help", "-V, --version", "./-FILE"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
  }
  EXPECT_EQ(run({"-V"}).out, version.out);
  // A file named like an option is reached after "--".
  testSupport::writeFile(temp.work() / "--json", smallImage().bytes());
  const RunResult file = run({"--", "--json"});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out.rfind("file: \"--json\"", 0), 0u) << file.out;
}

// Options are read as getopt_long reads them, as marlsplit reads its own; a mistake is named
// and nothing is probed.
TEST_F(D88ProbeTest, WrongArgumentsAndUnreadableFiles) {
  const std::string usage = linesOf({"Usage: d88probe [--tracks] [--json] FILE..."});
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{}, ""},
      {{"--tracks"}, "missing file operand"},
      {{"--list", "a.d88"}, "unrecognized option '--list'"},
      {{"a.d88", "-x"}, "invalid option -- 'x'"},
      {{"--json=yes", "a.d88"}, "option '--json' doesn't allow an argument"},
      {{"--json", "--tracks"}, "missing file operand"},
      {{"--tracks", "--list", "a.d88"}, "unrecognized option '--list'"}};
  for (const auto& [args, mistake] : wrong) {
    SCOPED_TRACE(args.empty() ? "" : args[0]);
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, (mistake.empty() ? "" : linesOf({"d88probe: " + mistake})) + usage);
  }
  const RunResult missing = run({"missing.d88"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            linesOf({"d88probe: cannot open missing.d88: " + std::string(std::strerror(ENOENT))}));
}

TEST_F(D88ProbeTest, SeveralFilesAreProbedInTurn) {
  testSupport::writeFile(temp.work() / "h.d88", smallImage().bytes());
  const RunResult one = run({"h.d88"});
  ASSERT_EQ(one.status, 0);
  const RunResult several = run({"--tracks", "h.d88", "missing.d88", "h.d88"});
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.err,
            linesOf({"d88probe: cannot open missing.d88: " + std::string(std::strerror(ENOENT))}));
  const RunResult tracks = run({"--tracks", "h.d88"});
  EXPECT_EQ(several.out, tracks.out + tracks.out);
}

TEST_F(D88ProbeTest, NamesTheFilesADiskDoesNotHoldWhole) {
  Image a = d88Build::setDisk(0);
  a.tracks[71][0].r = 9;
  a.tracks[38][4].data.resize(300);
  const RunResult result = probe(d88Build::concatenate({d88Build::setDisk(6).bytes(), a.bytes()}));
  EXPECT_EQ(result.status, 0);
  expectLine(result, "  files: 19, all whole");
  expectLine(result,
             "  files: 10, 2 not whole: MA100 (track 71 sector 1 missing), MB102 (track 38 "
             "sector 5 short (300 of 1024 bytes))");
}

// A verdict names every sector no dump gave, however long its line: disk G dumped twice with
// every sector but its number's marked bad, each of its files names all its sectors.
TEST_F(D88ProbeTest, ALongVerdictIsWhole) {
  Image g = d88Build::setDisk(6);
  for (auto& [track, records] : g.tracks) {
    for (d88Build::SectorRecord& record : records) {
      record.status = track == diskSet::idTrack && record.r == diskSet::idSector ? 0x00 : 0xB0;
    }
  }
  std::string files;
  int count = 0;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk != 6) {
      continue;
    }
    std::string sectors;
    diskSet::SectorAddress at = diskSet::sectorAt(entry.track, entry.startSector);
    for (int i = 0; i < entry.sectorCount; ++i, at = diskSet::nextSector(at)) {
      sectors += (sectors.empty() ? "" : ", ") + std::string("track ") + std::to_string(at.track) +
                 " sector " + std::to_string(at.r) + " has a data CRC error in the dump";
    }
    files += (files.empty() ? "" : ", ") + std::string(entry.name) + " (" + sectors + ")";
    ++count;
  }
  const std::string verdict = "Disk G, all its dumps (2) combined: " + std::to_string(count) +
                              " of " + std::to_string(count) + " files not whole: " + files + ".";
  ASSERT_GT(verdict.size(), 4096u);
  const RunResult result = probe(d88Build::concatenate({g.bytes(), g.bytes()}));
  EXPECT_EQ(result.status, 0);
  ASSERT_GE(result.out.size(), verdict.size() + 1);
  EXPECT_EQ(result.out.substr(result.out.size() - linesOf({verdict}).size()), linesOf({verdict}));
}

// Good reads of a sector that differ are named image by image with the version that stands and
// how many good reads give it, in the listing and in the JSON document: the latest of two that
// differ, then the one two of three give, whether the later image's or an earlier one's.
TEST_F(D88ProbeTest, NamesTheSectorsWhoseGoodReadsDiffer) {
  const Image a = d88Build::setDisk(0);
  Image changed = a;
  changed.tracks[71][0].data[100] ^= 0xFF;
  const auto differ = [](int image, const std::string& reads) {
    return "  good reads differ: MA100 (track 71 sector 1 as image " + std::to_string(image) +
           " of input.d88 gives it (" + reads + " good reads))";
  };
  struct Case {
    const char* what;
    std::vector<const Image*> images;
    std::vector<std::string> lines;  // the lines that name them, in order
  };
  const Case cases[] = {
      {"the last agrees with the first",
       {&a, &changed, &a},
       {differ(1, "1 of 2"), differ(2, "2 of 3")}},
      {"the last is outvoted", {&a, &a, &changed}, {differ(1, "2 of 3")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bytes> images;
    for (const Image* image : c.images) {
      images.push_back(image->bytes());
    }
    const RunResult result = probe(d88Build::concatenate(images));
    EXPECT_EQ(result.status, 0);
    std::size_t named = 0;
    for (std::size_t at = result.out.find("  good reads differ: "); at != std::string::npos;
         at = result.out.find("  good reads differ: ", at + 1)) {
      ++named;
    }
    EXPECT_EQ(named, c.lines.size()) << result.out;
    for (const std::string& line : c.lines) {
      expectLine(result, line);
    }
  }
  if (!pythonReadsJson()) {
    GTEST_SKIP() << "no python3 to read the JSON document with";
  }
  const RunResult json =
      probe(d88Build::concatenate({a.bytes(), a.bytes(), changed.bytes()}), {"--json"});
  const std::string script =
      "import json, sys\n"
      "document = json.load(open(sys.argv[1]))\n"
      "for i in document['files'][0]['images']:\n"
      "    for f in i['files']:\n"
      "        for d in f['good_reads_differ']:\n"
      "            print(i['index'], f['name'], d['track'], d['r'], d['input'], d['image'],\n"
      "                  d['agreeing'], d['good_reads'], d['words'], sep='|')\n";
  EXPECT_EQ(printedByPython(json.out, script),
            linesOf({"2|MA100|71|1|input.d88|1|2|3|track 71 sector 1 as image 1 of input.d88 "
                     "gives it (2 of 3 good reads)"}));
}

#ifndef _WIN32
// The dump's marks: a sector marked bad names its file, deleted data is shown as no damage, and
// a disk-number sector marked bad is why an image is not recognised.
TEST_F(D88ProbeTest, NamesTheSectorsTheDumpMarks) {
  Image a = d88Build::setDisk(0);
  a.tracks[71][0].status = 0xB0;
  a.tracks[72][2].status = 0x10;
  a.tracks[72][3].status = 0x10;
  Image b = d88Build::setDisk(1);
  b.tracks[79][4].status = 0xF0;
  const RunResult result = probe(d88Build::concatenate({a.bytes(), b.bytes()}));
  EXPECT_EQ(result.status, 0);
  expectLine(result,
             "  files: 10, 1 not whole: MA100 (track 71 sector 1 has a data CRC error in "
             "the dump)");
  expectLine(result, "  deleted data, no damage: MB100 (track 72 sector 3, track 72 sector 4)");
  expectLine(result,
             "  recognised: no, the disk-number sector has no data mark in the dump (it "
             "reads 1)");
}

// An LZH archive of the set is said to be one on the first line, before what a scan makes of it.
TEST_F(D88ProbeTest, SaysAnArchiveIsOneFirst) {
  Bytes lzh = {0x20, 0x00, '-', 'l', 'h', '5', '-'};
  lzh.resize(3000, 0x41);
  const RunResult result = probe(lzh);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "file: \"input.d88\", 3000 bytes, an LZH archive: extract the .d88 files from it "
            "first" +
                std::string(linesOf({""}).size() > 1 ? "\r" : ""));
}

TEST_F(D88ProbeTest, AFailedStandardOutputIsReported) {
  testSupport::writeFile(temp.work() / "input.d88", smallImage().bytes());
  const RunResult result =
      testSupport::runProgram(D88PROBE_EXE, temp, {"input.d88"},
                              {testSupport::RunOptions::Output::closedPipe, -1, {}, {}, false});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "d88probe: cannot write standard output: " + std::string(std::strerror(EPIPE)) + "\n");
}
#endif

// The block a capture's listing gives after its images: the "capture:" line and the indented
// lines under it.
std::string captureBlock(const std::string& listing) {
  const std::size_t start = listing.find("capture:");
  if (start == std::string::npos) {
    return "";
  }
  std::size_t end = listing.find('\n', start);
  while (end != std::string::npos && listing.compare(end + 1, 2, "  ") == 0) {
    end = listing.find('\n', end + 1);
  }
  return listing.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// A capture is listed after its revolutions: the data rate and speed found, how many sectors
// every revolution read good, and each sector not every revolution read good, with the
// revolutions that read it good and bad, as a weak bit gives it, and the capture tracks that hold
// none, as a drive of 80 tracks leaves between cylinders; with --tracks, every revolution of
// every capture track, and the JSON document says the same.
TEST_F(D88ProbeTest, ACapturesRevolutionsAreListed) {
  fluxBuild::Capture worn;
  worn.revolutions = 3;
  worn.badReads = {{71, 1, 0, false}, {72, 2, -1, false}, {10, 3, 1, true}};
  fluxBuild::Capture fastDrive;
  fastDrive.captureRpm = 360;
  fastDrive.doubleStep = true;
  fastDrive.badReads = {{3, 5, 1, false}};
  std::string oddTracks;
  for (int entry = 2; entry < 160; entry += 4) {
    oddTracks +=
        (oddTracks.empty() ? "" : ", ") + std::to_string(entry) + ", " + std::to_string(entry + 1);
  }
  fluxBuild::Capture weakBytes;
  weakBytes.badReads = {{71, 1, 0, false}};
  // Flux times in ticks of 50 ns: the same rate and speed; and the table after an extended
  // header: the same capture tracks.
  fluxBuild::Capture coarse;
  coarse.resolution = 1;
  coarse.extended = true;
  const Image a = d88Build::setDisk(0);
  const struct {
    const char* file;
    Bytes bytes;
    std::vector<std::string> block;
    std::vector<std::string> revolutionLines;  // some of the --tracks lines
  } cases[] = {
      {"a.scp",
       fluxBuild::scpOf(a, worn),
       {"capture: 80 tracks with sectors, read at 250.0 kbit/s, revolutions of 200.0 ms (300 rpm)",
        "  sectors: 400; 397 good in every revolution, 2 in some, 1 in none",
        "  track 10 sector 3: good in revolutions 1 and 3; not found in revolution 2",
        "  track 71 sector 1: good in revolutions 2 and 3; a data CRC error in revolution 1",
        "  track 72 sector 2: good in no revolution; a data CRC error in revolutions 1, 2 and 3; "
        "its bad reads differ, as a weak bit makes them"},
       {"  capture track 10, revolution 2: 250.0 kbit/s, 200.0 ms: C 5 H 0 R 1 N 3, C 5 H 0 R 2 "
        "N 3, C 5 H 0 R 4 N 3, C 5 H 0 R 5 N 3",
        "  capture track 71, revolution 1: 250.0 kbit/s, 200.0 ms: C 35 H 1 R 1 N 3 (a data CRC "
        "error), C 35 H 1 R 2 N 3, C 35 H 1 R 3 N 3, C 35 H 1 R 4 N 3, C 35 H 1 R 5 N 3"}},
      {"fast.scp",  // double-stepped at 360 rpm
       fluxBuild::scpOf(a, fastDrive),
       {"capture: 80 tracks with sectors, read at 300.0 kbit/s, revolutions of 166.7 ms (360 rpm)",
        "  sectors: 400; 399 good in every revolution, 1 in some, 0 in none",
        "  track 3 sector 5 (capture track 5): good in revolution 1; a data CRC error in "
        "revolution 2",
        "  capture tracks with no sector: " + oddTracks},
       {"  capture track 5, revolution 2: 300.0 kbit/s, 166.7 ms: C 1 H 1 R 1 N 3, C 1 H 1 R 2 N "
        "3, C 1 H 1 R 3 N 3, C 1 H 1 R 4 N 3, C 1 H 1 R 5 N 3 (a data CRC error)"}},
      {"coarse.scp",
       fluxBuild::scpOf(a, coarse),
       {"capture: 80 tracks with sectors, read at 250.0 kbit/s, revolutions of 200.0 ms (300 rpm)",
        "  sectors: 400, good in every revolution"},
       {"  capture track 71, revolution 2: 250.0 kbit/s, 200.0 ms: C 35 H 1 R 1 N 3, C 35 H 1 R 2 "
        "N 3, C 35 H 1 R 3 N 3, C 35 H 1 R 4 N 3, C 35 H 1 R 5 N 3"}},
      {"a.hfe",  // version 3, with weak bytes
       fluxBuild::hfeOf(a, weakBytes, 3),
       {"capture: 80 tracks with sectors, read at 250.0 kbit/s, revolutions of 200.0 ms (300 rpm)",
        "  sectors: 400; 399 good in every revolution, 0 in some, 1 in none",
        "  track 71 sector 1: good in no revolution; a data CRC error in revolution 1"},
       {"  capture track 71, revolution 1: 250.0 kbit/s, 200.0 ms: C 35 H 1 R 1 N 3 (a data CRC "
        "error), C 35 H 1 R 2 N 3, C 35 H 1 R 3 N 3, C 35 H 1 R 4 N 3, C 35 H 1 R 5 N 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testSupport::writeFile(temp.work() / c.file, c.bytes);
    const RunResult listed = run({c.file});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(captureBlock(listed.out), linesOf(c.block)) << listed.out;
    const RunResult tracks = run({"--tracks", c.file});
    for (const std::string& line : c.revolutionLines) {
      expectLine(tracks, line);
    }
    // The revolutions' own tracks are not listed image by image as well.
    EXPECT_EQ(tracks.out.find("\n  track 0: "), std::string::npos);
  }

#ifndef _WIN32
  // A person, on a terminal.
  testSupport::RunOptions options;
  options.output = testSupport::RunOptions::Output::terminal;
  options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG=en_US.UTF-8"};
  const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, {"a.scp"}, options);
  const std::string verdict = onTerminal(linesOf(
      {"", "Disks of the set: A.",
       "Only some revolutions read these sectors good: track 10 sector 3, track 71 sector 1. The "
       "disk is wearing there, but each is taken from a revolution that read it good.",
       "Disk A, all its dumps (3) combined: 1 of 10 files not whole: MB100 (track 72 sector 2 has "
       "a data CRC error in the dump).",
       "Disks of the set found: A; missing: B to G."}));
  EXPECT_NE(shown.out.find(verdict), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Capture disk A again with more revolutions (at least track 72)"),
            std::string::npos);
#endif

  if (!pythonReadsJson()) {
    GTEST_SKIP() << "no python3 to read the JSON document with";
  }
  const RunResult json = run({"--json", "--tracks", "a.scp"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(printedByPython(
                json.out,
                "import json, sys\n"
                "capture = json.load(open(sys.argv[1]))['files'][0]['capture']\n"
                "print(capture['revolutions'], round(capture['highest_bit_rate'], -3),\n"
                "      capture['sectors_good_in_some'], capture['sectors_good_in_none'])\n"
                "for s in capture['unsteady_sectors']:\n"
                "    print(s['capture_track'], s['c'], s['h'], s['r'], s['good_in'],\n"
                "          s['bad_in'], s['not_found_in'], s['mark'], s['bad_reads_differ'])\n"
                "read = capture['tracks'][71]['revolutions'][0]\n"
                "print(read['revolution'], round(read['bit_rate'], -3), read['milliseconds'],\n"
                "      [s['state'] for s in read['sectors']])\n"),
            "3 250000.0 2 1\n"
            "10 5 0 3 [1, 3] [] [2] None False\n"
            "71 35 1 1 [2, 3] [1] [] data-crc False\n"
            "72 36 0 2 [] [1, 2, 3] [] data-crc True\n"
            "1 250000.0 200.0 ['data-crc', 'good', 'good', 'good', 'good']\n");
}

// The revolutions `first` to `last`, counted from 1, as the listing words them ("33, 34 and 35")
// or as the JSON document lists them ("33, 34, 35").
std::string revolutionRange(std::int32_t first, std::int32_t last, const char* beforeLast) {
  std::string text;
  for (std::int32_t revolution = first; revolution <= last; ++revolution) {
    text += (revolution == first  ? ""
             : revolution == last ? beforeLast
                                  : ", ") +
            std::to_string(revolution);
  }
  return text;
}

// A capture of 40 revolutions whose track 71 reads its first sector good only in revolutions 33
// to 40 is listed revolution by revolution past the 32nd, and the JSON document counts every
// revolution from 1, as the words beside its numbers do: its lists of revolutions, and each
// revolution of a capture track, the 32nd of track 71 with its first sector bad and the 33rd
// good.
TEST_F(D88ProbeTest, EveryRevolutionIsListedCountedFromOne) {
  fluxBuild::Capture capture;
  capture.revolutions = 40;
  for (std::int32_t revolution = 0; revolution < 32; ++revolution) {
    capture.badReads.push_back(fluxBuild::BadRead{71, 1, revolution, false});
  }
  testSupport::writeFile(
      temp.work() / "a.scp",
      fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {71, diskSet::idTrack}), capture));
  const std::string words = "track 71 sector 1: good in revolutions " +
                            revolutionRange(33, 40, " and ") +
                            "; a data CRC error in revolutions " + revolutionRange(1, 32, " and ") +
                            "; its bad reads differ, as a weak bit makes them";
  const RunResult listed = run({"a.scp"});
  EXPECT_EQ(listed.status, 0);
  expectLine(listed, "  sectors: 10; 9 good in every revolution, 1 in some, 0 in none");
  expectLine(listed, "  " + words);

  const RunResult json = run({"--json", "--tracks", "a.scp"});
  EXPECT_EQ(json.status, 0);
  const std::string& out = json.out;
  EXPECT_NE(out.find("\"revolutions\": 40, "), std::string::npos);
  EXPECT_NE(out.find("\"good_in\": [" + revolutionRange(33, 40, ", ") + "], \"bad_in\": [" +
                     revolutionRange(1, 32, ", ") + "], \"not_found_in\": []"),
            std::string::npos);
  EXPECT_NE(out.find("\"words\": \"" + words + "\""), std::string::npos);
  // The state of sector 1 in each revolution of capture track 71, in the order listed.
  const std::size_t track = out.find("{\"capture_track\": 71, \"revolutions\": [");
  ASSERT_NE(track, std::string::npos);
  std::size_t at = track;
  for (std::int32_t revolution = 1; revolution <= 40; ++revolution) {
    SCOPED_TRACE(revolution);
    const std::string opening = "{\"revolution\": " + std::to_string(revolution) + ", ";
    at = out.find("{\"revolution\": ", at + 1);
    ASSERT_EQ(out.compare(at, opening.size(), opening), 0);
    const std::string first = "\"sectors\": [{\"c\": 35, \"h\": 1, \"r\": 1, \"n\": 3, \"state\": ";
    const std::size_t sectors = out.find("\"sectors\": [", at);
    EXPECT_EQ(out.compare(sectors, first.size(), first), 0);
    EXPECT_EQ(out.substr(sectors + first.size(), 6), revolution <= 32 ? "\"data-" : "\"good\"");
  }
  // No 41st: the next revolution is track 79's first.
  EXPECT_GT(out.find("{\"revolution\": ", at + 1), out.find("{\"capture_track\": 79, "));
}

// A capture whose every table entry points at the same track is read only so far as a file of
// its size may take: the listing says so, and the JSON document too.
TEST_F(D88ProbeTest, ACaptureThatRepeatsOneTrackIsReadInPart) {
  Bytes scp = fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {diskSet::idTrack}));
  const std::uint32_t track = std::uint32_t{scp[16 + 4 * diskSet::idTrack]} |
                              (std::uint32_t{scp[16 + 4 * diskSet::idTrack + 1]} << 8) |
                              (std::uint32_t{scp[16 + 4 * diskSet::idTrack + 2]} << 16);
  for (std::size_t entry = 0; entry < 168; ++entry) {
    d88Build::putLe32(scp, 16 + 4 * entry, track);
  }
  testSupport::writeFile(temp.work() / "a.scp", scp);
  const RunResult listed = run({"a.scp"});
  EXPECT_EQ(listed.status, 0);
  expectLine(listed,
             "note: not every revolution of the capture is read: its tracks point at the same "
             "flux again and again");
  EXPECT_NE(run({"--json", "a.scp"}).out.find("\"read_in_part\": true"), std::string::npos);
}

// A capture whose bytes no longer sum to the checksum its header keeps was damaged after it was
// written, and the notes say so; a file that keeps no checksum (0), or was written to since, is
// not checked.
TEST_F(D88ProbeTest, ACaptureThatFailsItsChecksumIsSaidToBeDamaged) {
  const Bytes intact = fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {diskSet::idTrack}));
  Bytes changed = intact;
  changed[changed.size() / 2] ^= 0x01;
  Bytes noChecksum = changed;
  d88Build::putLe32(noChecksum, 12, 0);
  Bytes writable = changed;
  writable[8] |= 0x10;
  const std::string note =
      "the capture's checksum does not match its bytes: the file was damaged after it was written";
  const struct {
    const char* what;
    const Bytes& bytes;
    bool damaged;
  } cases[] = {{"intact", intact, false},
               {"a byte changed", changed, true},
               {"no checksum kept", noChecksum, false},
               {"written to since", writable, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testSupport::writeFile(temp.work() / "a.scp", c.bytes);
    const RunResult listed = run({"a.scp"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out.find("note: " + note) != std::string::npos, c.damaged) << listed.out;
    EXPECT_EQ(run({"--json", "a.scp"}).out.find(note) != std::string::npos, c.damaged);
  }
}

// A capture cut short, as a download that stopped leaves it, is said to be cut off, with the
// tracks it holds: in the notes, in the JSON document, and in plain words in place of why its
// revolutions are no disk, which is never asked of it. A revolution cut short gives no speed.
TEST_F(D88ProbeTest, ACaptureCutShortIsSaidToBeCutOff) {
  const Image a = d88Build::setDisk(0);
  const Bytes scp = fluxBuild::scpOf(a);
  const Bytes hfe = fluxBuild::hfeOf(a);
  // HFE cylinders start at the block their two-byte table entry at block 1 names; cut inside
  // cylinder 20, each of its sides is a revolution cut short.
  const std::size_t cylinder20 =
      512 * (std::size_t{hfe[512 + 80]} | std::size_t{hfe[512 + 81]} << 8);
  const std::size_t track40 = std::size_t{scp[16 + 160]} | std::size_t{scp[16 + 161]} << 8 |
                              std::size_t{scp[16 + 162]} << 16;
  testSupport::writeFile(temp.work() / "a.scp", d88Build::prefix(scp, track40));
  testSupport::writeFile(temp.work() / "a.hfe", d88Build::prefix(hfe, cylinder20 + 3000));
  const std::string note =
      "note: the capture is cut off: it holds tracks 0 to 39 of the 80 its table lists";
  const std::string english =
      "The capture is cut off: it holds tracks 0 to 39 of the 80 its table lists; download or "
      "copy the file again.";
  const std::string japanese =
      "キャプチャは途中で切れていて、トラック 0〜39 しかありません (トラック表には 80 "
      "トラックあります)。もう一度ダウンロードするかコピーしてください。";
  for (const char* file : {"a.scp", "a.hfe"}) {
    SCOPED_TRACE(file);
    const RunResult listed = run({file});
    EXPECT_EQ(listed.status, 0);
    expectLine(listed, note);
    const std::string json = run({"--json", file}).out;
    for (const char* member :
         {"\"tracks_listed\": 80", "\"tracks_held\": 40", "\"cut_off\": true"}) {
      EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
    }
    EXPECT_NE(json.find(note.substr(6)), std::string::npos) << json;
#ifndef _WIN32
    for (const bool readsJapanese : {false, true}) {
      testSupport::RunOptions options;
      options.output = testSupport::RunOptions::Output::terminal;
      options.environment = {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=",
                             readsJapanese ? "LANG=ja_JP.UTF-8" : "LANG=C.UTF-8"};
      const RunResult shown = testSupport::runProgram(D88PROBE_EXE, temp, {file}, options);
      EXPECT_EQ(shown.status, 0);
      const std::string verdict = readsJapanese ? linesOf({japanese, english}) : linesOf({english});
      // Said of each revolution, indented, and last, as the verdict on the file.
      EXPECT_NE(shown.out.find(onTerminal(
                    linesOf({"  recognised: no", "    " + (readsJapanese ? japanese : english)}))),
                std::string::npos)
          << shown.out;
      ASSERT_GT(shown.out.size(), verdict.size());
      EXPECT_EQ(shown.out.substr(shown.out.size() - onTerminal(verdict).size()),
                onTerminal(verdict));
      EXPECT_EQ(shown.out.find("another program"), std::string::npos) << shown.out;
      EXPECT_EQ(shown.out.find("別のソフト"), std::string::npos) << shown.out;
    }
#endif
  }
  // The HFE file's sides of cylinder 20 read in part, and give no length: the revolutions
  // whole give 300 rpm alone.
  expectLine(run({"a.hfe"}),
             "capture: 42 tracks with sectors, read at 250.0 kbit/s, revolutions of 200.0 ms (300 "
             "rpm)");
}

}  // namespace
