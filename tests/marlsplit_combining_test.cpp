// Several dumps of one disk combine into whole files, and each file's last line tells how the
// run left it.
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

// Several dumps of one disk, in several files or one, combine: each file is cut from the last
// image of the disk, with a sector it lacks taken from the nearest earlier image that gave it
// good, and a sector whose good reads differ taken as most of them give it (the latest of those
// with as many), named; the last line said of each file tells how it was left, and the status is
// that of the files left.
TEST_F(CutTest, DumpsOfOneDiskCombineIntoWholeFiles) {
  const Image a = d88Build::setDisk(0);
  // Another read of disk A, good but other in MA100's first sector.
  Image changed = a;
  changed.tracks[71][0].data[100] ^= 0xFF;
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
  const auto differ = [](const std::string& source, const std::string& reads) {
    return "marlsplit: MA100: good reads differ; the file holds track 71 sector 1 as " + source +
           " gives it (" + reads + " good reads)";
  };
  const Bytes ma100 = filesOfDisk(a, 0).at("MA100");
  // Disk A's files with MA100's first sector as `changed` gives it.
  const Files firstFromChanged = filesOfDisk(changed, 0);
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
       {differ("image 0 of a2.d88", "1 of 2")},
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
       {differ("image 0 of a2.d88", "1 of 2"),
        whole("track 71 sector 1 taken from image 0 of a2.d88"),
        differ("image 0 of a2.d88", "1 of 2")},
       firstFromChanged,
       0},
      {"the same in one file",
       {{"all.d88", {a, changed, withoutSectors(a, {1})}}},
       {differ("image 1 of all.d88", "1 of 2"),
        whole("track 71 sector 1 taken from image 1 of all.d88"),
        differ("image 1 of all.d88", "1 of 2")},
       firstFromChanged,
       0},
      {"a whole dump after one made whole: the last line says so",
       {{"a1.d88", {a}}, {"a2.d88", {withoutSectors(a, {3})}}, {"a3.d88", {a}}},
       {whole("track 71 sector 3 taken from image 0 of a1.d88"),
        "marlsplit: MA100: whole, cut again from image 0 of a3.d88"},
       filesOfDisk(a, 0),
       0},
      {"the same in one file",
       {{"all.d88", {a, withoutSectors(a, {3}), a}}},
       {whole("track 71 sector 3 taken from image 0 of all.d88"),
        "marlsplit: MA100: whole, cut again from image 2 of all.d88"},
       filesOfDisk(a, 0),
       0},
      {"two good copies that differ: the later one stands",
       {{"a1.d88", {a}}, {"a2.d88", {changed}}},
       {differ("image 0 of a2.d88", "1 of 2")},
       firstFromChanged,
       0},
      {"a good copy that two earlier ones outvote: theirs stands",
       {{"a1.d88", {a}}, {"a2.d88", {a}}, {"a3.d88", {changed}}},
       {differ("image 0 of a2.d88", "2 of 3")},
       filesOfDisk(a, 0),
       0},
      {"the same in one file, the earlier copy read again",
       {{"all.d88", {a, a, changed}}},
       {differ("image 1 of all.d88", "2 of 3")},
       filesOfDisk(a, 0),
       0},
      {"a copy that two later ones agree on stands",
       {{"a1.d88", {changed}}, {"a2.d88", {a}}, {"a3.d88", {a}}},
       {differ("image 0 of a2.d88", "1 of 2"), differ("image 0 of a3.d88", "2 of 3")},
       filesOfDisk(a, 0),
       0},
      {"outvoted after a line that named a taken sector: nothing says it is cut again",
       {{"a1.d88", {a}}, {"a2.d88", {withoutSectors(a, {3})}}, {"a3.d88", {changed}}},
       {whole("track 71 sector 3 taken from image 0 of a1.d88"),
        differ("image 0 of a2.d88", "2 of 3")},
       filesOfDisk(a, 0),
       0},
      {"a sector lacking after good reads that differ: the one most give is taken",
       {{"a1.d88", {a}},
        {"a2.d88", {a}},
        {"a3.d88", {changed}},
        {"a4.d88", {withoutSectors(a, {1})}}},
       {differ("image 0 of a2.d88", "2 of 3"),
        whole("track 71 sector 1 taken from image 0 of a2.d88"),
        differ("image 0 of a2.d88", "2 of 3")},
       filesOfDisk(a, 0),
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
// gives it good, as the dumps' good reads all differ, and each file's last line on standard
// error tells how the run left it, followed by the line that names its sectors' differing good
// reads where any has two.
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
    std::map<int, std::map<int, std::map<int, bool>>> good;
    std::vector<std::string> args, out;
    for (int k = 0; k < dumps; ++k) {
      Image dump = withSectorsChanged(a, static_cast<std::size_t>(100 + k));
      for (int track : {71, 72}) {
        for (d88Build::SectorRecord& record : dump.tracks[track]) {
          // From no bad sector at all to mostly bad ones, missing or marked.
          const auto fate = random() % 100;
          const bool bad =
              fate < std::array<unsigned, 4>{0, 20, 40, 80}[static_cast<std::size_t>(run % 4)];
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
      bool said = false, whole = true, readsDiffer = false;
      std::set<int> takenFrom;
      Bytes expected;
      for (int k = 0; k < dumps; ++k) {
        whole = true;
        takenFrom.clear();
        expected.clear();
        for (int r = 1; r <= 5; ++r) {
          int source = -1, goodReads = 0;
          for (int j = k; j >= 0; --j) {
            source = source < 0 && good[j][row->track][r] ? j : source;
            goodReads += good[j][row->track][r] ? 1 : 0;
          }
          readsDiffer = readsDiffer || goodReads > 1;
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
      const std::string differ = "good reads differ; ";
      std::string last;
      bool lastDiffers = false;
      std::istringstream lines(result.err);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(about, 0) == 0) {
          lastDiffers = line.rfind(about + differ, 0) == 0;
          last = lastDiffers ? last : line.substr(about.size());
        }
      }
      EXPECT_EQ(lastDiffers, readsDiffer);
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

}  // namespace
