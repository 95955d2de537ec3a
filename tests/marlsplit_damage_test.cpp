// Damaged dumps: every byte that is there, a line for every file that is not whole, and the
// dump's own marks.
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

// A folder cut into again only gets better: a file cut not whole leaves the file already under
// its name when that one agrees with it in every sector the dump gave good, deleted data among
// them, and replaces it when a good sector differs or its length does; a dry run says the same
// and changes nothing.
TEST_F(CutTest, AFileCutNotWholeKeepsTheFileAlreadyThereThatAgreesWithIt) {
  Image a = d88Build::setDisk(0);
  a.tracks[71][2].status = 0x10;  // deleted data, read good
  Image damaged = a;
  damaged.tracks[71][0].status = 0xB0;
  std::fill(damaged.tracks[71][0].data.begin(), damaged.tracks[71][0].data.end(), 0xEE);
  Image otherDump = a, otherDeleted = a;
  otherDump.tracks[71][1].data[5] ^= 0xFF;
  otherDeleted.tracks[71][2].data[5] ^= 0xFF;
  const Files wholeFiles = filesOfDisk(a, 0);
  const Files damagedFiles = filesOfDisk(damaged, 0);
  const Bytes whole = wholeFiles.at("MA100");
  const std::string markLine =
      "marlsplit: MA100: track 71 sector 1 has a data CRC error in the dump";
  const std::string keptLine =
      "marlsplit: MA100: kept the MA100 already here; it agrees with "
      "this dump everywhere the dump is good";
  struct Case {
    const char* what;
    Bytes standing;  // the MA100 already in the folder
    bool dryRun;
    bool kept;
  };
  const Case cases[] = {
      {"a whole MA100 of the same disk", whole, false, true},
      {"the same, in a dry run", whole, true, true},
      {"an MA100 whose good sector differs", filesOfDisk(otherDump, 0).at("MA100"), false, false},
      {"an MA100 whose deleted-data sector differs", filesOfDisk(otherDeleted, 0).at("MA100"),
       false, false},
      {"an MA100 one byte short", d88Build::prefix(whole, whole.size() - 1), false, false},
      {"an MA100 one byte longer", d88Build::concatenate({whole, Bytes{0}}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : testSupport::entriesIn(temp.work())) {
      std::filesystem::remove(temp.work() / name);
    }
    testSupport::writeFile(temp.work() / "MA100", c.standing);
    testSupport::writeFile(temp.work() / "input.d88", damaged.bytes());
    const RunResult result = c.dryRun ? run({"-n", "input.d88"}) : run({"input.d88"});
    EXPECT_EQ(result.status, 1) << "the dump's damage is reported all the same";
    EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
    EXPECT_EQ(result.err, linesOf(c.kept ? std::vector<std::string>{markLine, keptLine}
                                         : std::vector<std::string>{markLine}));
    Files expected = c.dryRun ? Files{{"MA100", c.standing}} : damagedFiles;
    if (c.kept) {
      expected["MA100"] = c.standing;
    }
    expected["input.d88"] = damaged.bytes();
    EXPECT_EQ(testSupport::filesIn(temp.work()), expected);
  }
}

// The file already under the name is looked at only from the piece of the file that holds the
// first sector cut not good on, or from the first write that fails, and compared there with
// what was written before: ADPCM, marked bad past its fifth piece, keeps the ADPCM already there
// only when that agrees with it in its first piece too and past it, also where a write failed
// before the damage; a dry run says the same.
TEST_F(CutTest, AFileDamagedPastItsFirstPieceKeepsTheFileAlreadyThereOnlyWhereItAgreesThroughout) {
  const Image g = d88Build::setDisk(6);
  Image damaged = g;
  damaged.tracks[40][0].status = 0xB0;  // the 166th sector of ADPCM
  std::fill(damaged.tracks[40][0].data.begin(), damaged.tracks[40][0].data.end(), 0xEE);
  const Bytes whole = filesOfDisk(g, 6).at("ADPCM");
  const Bytes cut = filesOfDisk(damaged, 6).at("ADPCM");
  const std::string markLine =
      "marlsplit: ADPCM: track 40 sector 1 has a data CRC error in the dump";
  const std::string keptLine =
      "marlsplit: ADPCM: kept the ADPCM already here; it agrees with "
      "this dump everywhere the dump is good";
  const std::string tooLargeLine = cannotWriteLine("ADPCM", std::strerror(EFBIG));
  const auto changedAt = [&whole](std::size_t at) {
    Bytes bytes = whole;
    bytes[at] ^= 0xFF;
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes standing;  // the ADPCM already in the folder
    long long fileSizeLimit;
    bool dryRun;
    bool kept;
  };
  std::vector<Case> cases = {
      {"a whole ADPCM of the same disk", whole, -1, false, true},
      {"the same, in a dry run", whole, -1, true, true},
      {"one that differs in the first piece", changedAt(100), -1, false, false},
      {"one that differs in the third piece", changedAt(70000), -1, false, false},
      {"one that differs past the damage", changedAt(200000), -1, false, false},
  };
#ifndef _WIN32  // Windows sets no limit of the size of the files a process writes
  // A limit of 40 KiB fails ADPCM's second write, before the damage, and no other file of G.
  constexpr long long sizeLimit = 40 * 1024;
  cases.push_back({"a whole ADPCM, the second write failing", whole, sizeLimit, false, true});
  cases.push_back({"one that differs in the first piece, the second write failing", changedAt(100),
                   sizeLimit, false, false});
  cases.push_back(
      {"one that differs past the failed write", changedAt(70000), sizeLimit, false, false});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : testSupport::entriesIn(temp.work())) {
      std::filesystem::remove(temp.work() / name);
    }
    testSupport::writeFile(temp.work() / "ADPCM", c.standing);
    testSupport::writeFile(temp.work() / "input.d88", damaged.bytes());
    testSupport::RunOptions options;
    options.fileSizeLimit = c.fileSizeLimit;
    const RunResult result = run(c.dryRun ? std::vector<std::string>{"-n", "input.d88"}
                                          : std::vector<std::string>{"input.d88"},
                                 options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(linesOfDisk(6)));
    const bool failed = c.fileSizeLimit >= 0 && !c.kept;
    EXPECT_EQ(result.err, linesOf(c.kept   ? std::vector<std::string>{markLine, keptLine}
                                  : failed ? std::vector<std::string>{tooLargeLine}
                                           : std::vector<std::string>{markLine}));
    Files expected = c.dryRun ? Files{} : filesOfDisk(damaged, 6);
    expected["ADPCM"] = c.kept || c.dryRun || failed ? c.standing : cut;
    expected["input.d88"] = damaged.bytes();
    EXPECT_EQ(testSupport::filesIn(temp.work()), expected);
  }
}

// A sector a later dump takes from an earlier one is good, and the file already under the name
// is compared there too. A dry run, which writes nothing, compares the later dump's MA100 with
// the file already there rather than with one the run wrote: it says the same as the cut, which
// writes the earlier dump's MA100 and leaves it for the later, and keeps no file that differs.
TEST_F(CutTest, ASectorTakenFromAnEarlierDumpIsComparedWithTheFileAlreadyThere) {
  const Image a = d88Build::setDisk(0);
  Image first = a;
  first.tracks[71][0].status = 0xB0;
  Image second = first;
  second.tracks[71][3].r = 9;  // track 71 sector 4 is missing: taken from the first dump
  Image other = a;
  other.tracks[71][3].data[5] ^= 0xFF;
  const Bytes standing = filesOfDisk(other, 0).at("MA100");
  const std::string markLine =
      "marlsplit: MA100: track 71 sector 1 has a data CRC error in the dump";
  for (const bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun ? "a dry run" : "a cut");
    for (const auto& name : testSupport::entriesIn(temp.work())) {
      std::filesystem::remove(temp.work() / name);
    }
    testSupport::writeFile(temp.work() / "MA100", standing);
    testSupport::writeFile(temp.work() / "first.d88", first.bytes());
    testSupport::writeFile(temp.work() / "second.d88", second.bytes());
    const RunResult result =
        dryRun ? run({"-n", "first.d88", "second.d88"}) : run({"first.d88", "second.d88"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(joined({linesOfDisk(0), linesOfDisk(0)})));
    EXPECT_EQ(result.err, linesOf({markLine, markLine}));
    Files expected = dryRun ? Files{{"MA100", standing}} : filesOfDisk(first, 0);
    expected["first.d88"] = first.bytes();
    expected["second.d88"] = second.bytes();
    EXPECT_EQ(testSupport::filesIn(temp.work()), expected);
  }
}

}  // namespace
