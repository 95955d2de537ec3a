// Faults and races: no input is ever written, no file is left partial or stray, whatever fails
// (writes, closes, reads of the medium, signals, another run at once).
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
#include "testimages/flux_builder.h"
#include "testimages/zip_builder.h"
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
  // The user's own dump of disk A, other than the set's in MB100, whose good reads then differ.
  Image mine = a;
  for (d88Build::SectorRecord& record : mine.tracks[72]) {
    record.data[100] ^= 0xFF;
  }
  enum class Layout { dumpNamedMa100, ma100LinksToDump, linkToMa100 };
  struct InputCase {
    const char* what;
    Layout layout;
    const char* given;  // the name the dump is given by
  };
  const InputCase cases[] = {
      {"MA100 a dump", Layout::dumpNamedMa100, "MA100"},
#ifndef _WIN32  // symbolic links: Windows rarely has them, and wine none
      {"MA100 -> mine.d88", Layout::ma100LinksToDump, "MA100"},
      {"MA100 a dump, given as dump.d88 -> MA100", Layout::linkToMa100, "dump.d88"},
#endif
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
      std::vector<std::string> err = {refused, refused};
      if (c.layout == Layout::ma100LinksToDump) {
        err.push_back(
            "marlsplit: MB100: good reads differ; the file holds track 72 sector 1 to "
            "track 72 sector 5 as image 0 of " +
            std::string(setFirst ? c.given : "set.d88") + " gives them (1 of 2 good reads each)");
      }
      EXPECT_EQ(result.err, linesOf(err));
      EXPECT_EQ(fs::is_symlink(temp.work() / "MA100"), c.layout == Layout::ma100LinksToDump);
      Files files = outputs();
      EXPECT_EQ(files["MA100"], dump.bytes());
      EXPECT_EQ(files["MB100"], filesOfDisk(setFirst ? dump : a, 0).at("MB100"));
      EXPECT_EQ(files["MA200"], filesOfDisk(b, 1).at("MA200"));
    }
  }
}

#ifndef _WIN32

// A link that leads nowhere, given as an input under an output name, cannot be opened, yet it is
// the user's entry all the same: the cut of MA100 refuses it, before or after, and leaves it.
TEST_F(CutTest, ADanglingLinkGivenAsAnInputIsNotReplaced) {
  namespace fs = std::filesystem;
  const Image a = d88Build::setDisk(0);
  const std::vector<std::string> refused = {cannotWriteLine("MA100", "it is the input file")},
                                 unopened = cannotOpenLines("MA100", ENOENT);
  for (const bool setFirst : {true, false}) {
    SCOPED_TRACE(setFirst ? "set.d88 first" : "set.d88 last");
    for (const auto& entry : fs::directory_iterator(temp.work())) {
      fs::remove(entry.path());
    }
    testSupport::writeFile(temp.work() / "set.d88", a.bytes());
    fs::create_symlink("nowhere", temp.work() / "MA100");
    const RunResult result = run(setFirst ? std::vector<std::string>{"set.d88", "MA100"}
                                          : std::vector<std::string>{"MA100", "set.d88"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(linesOfDisk(0)));
    EXPECT_EQ(result.err,
              linesOf(setFirst ? joined({refused, unopened}) : joined({unopened, refused})));
    ASSERT_TRUE(fs::is_symlink(temp.work() / "MA100"));
    EXPECT_EQ(fs::read_symlink(temp.work() / "MA100"), "nowhere");
    Files files = testSupport::filesIn(temp.work());
    EXPECT_EQ(files["set.d88"], a.bytes());
    files.erase("set.d88");
    expectAllButMa100(files, a);
    std::set<std::string> names = {"set.d88", "MA100"};
    for (const auto& [name, bytes] : files) {
      names.insert(name);
    }
    EXPECT_EQ(testSupport::entriesIn(temp.work()), names);
  }
}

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

// A zip on a medium that fails to read a page of it is said to be unreadable for the medium's
// reason, not for damaged data or a missing directory. A page inside a deflated image's
// compressed bytes alone is first read by the inflate, in place from the mapped file: that image
// alone is named, and the others are cut. A zip of less than 64 KiB is read whole when it is
// opened, as the end its directory is sought in; where that read fails, it is read again in
// pieces, and the page passed over: the image it lies in is named as before, and a page that
// lies in no image names the zip, once, after its images are cut.
TEST_F(CutTest, AZipOnAMediumThatFailsToReadSaysSo) {
  const Image a = d88Build::setDisk(0), b = d88Build::setDisk(1);
  const std::vector<zipBuild::Member> images = {{"a-set.d88", d88Build::sampleSet()},
                                                {"disk-A.d88", a.bytes()}};
  std::vector<zipBuild::Member> withReadme = images;
  // A readme after the images keeps them out of the end the directory is sought in.
  withReadme.push_back({"readme.txt", Bytes(70000, 'r'), false});
  const std::vector<zipBuild::Member> readmeFirst = {{"readme.txt", Bytes(10000, 'r'), false},
                                                     {"disk-A.d88", a.bytes()},
                                                     {"disk-B.d88", b.bytes()}};
  Files ofAAndB = filesOfDisk(a, 0);
  const Files ofB = filesOfDisk(b, 1);
  ofAAndB.insert(ofB.begin(), ofB.end());
  const std::string reason = std::strerror(EIO);
  struct Case {
    const char* what;
    zipBuild::Zip zip;
    bool withinTheEnd;  // the zip lies within the end its directory is sought in
    std::vector<std::string> out;
    std::string whatCannotBeRead;  // the end of the line that says so, after the program's name
    Files files;
  };
  const Case cases[] = {
      {"in an image, read in place", zipBuild::zipOf(withReadme), false, linesOfDisk(0),
       "cannot read ../mnt/set.zip:a-set.d88: " + reason, filesOfDisk(a, 0)},
      {"in an image of a zip read whole when opened", zipBuild::zipOf(images), true, linesOfDisk(0),
       "cannot read ../mnt/set.zip:a-set.d88: " + reason, filesOfDisk(a, 0)},
      {"in a readme of a zip read whole when opened", zipBuild::zipOf(readmeFirst), true,
       joined({linesOfDisk(0), linesOfDisk(1)}), "cannot read ../mnt/set.zip: " + reason, ofAAndB},
  };
  const std::filesystem::path media = temp.root() / "media", mounted = temp.root() / "mnt";
  std::filesystem::create_directories(media);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A page of the first member's bytes, clear of the next member's.
    const std::size_t failing = 4096;
    ASSERT_LT(c.zip.locals[0] + 30 + 10, failing);
    ASSERT_LT(failing + 4096, c.zip.locals[1]);
    ASSERT_EQ(c.zip.bytes.size() <= 22 + 65535, c.withinTheEnd);
    testSupport::writeFile(media / "set.zip", c.zip.bytes);
    const FaultFsMount mount(
        media, mounted,
        {"--read-error=set.zip:" + std::to_string(failing) + ":" + std::to_string(failing + 1)});
    if (!mount.mounted()) {
      SKIP_WITHOUT(mount.why());
    }
    const RunResult result = run({"../mnt/set.zip"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(c.out));
    EXPECT_EQ(result.err, linesOf({"marlsplit: " + c.whatCannotBeRead}));
    EXPECT_EQ(outputs(), c.files);
    const RunResult probe = testSupport::runProgram(D88PROBE_EXE, temp, {"../mnt/set.zip"});
    EXPECT_EQ(probe.status, 1);
    EXPECT_EQ(probe.err, linesOf({"d88probe: " + c.whatCannotBeRead}));
    for (const auto& [name, bytes] : c.files) {
      std::filesystem::remove(temp.work() / name);
    }
  }
}

// A capture on a medium that fails to read is said to be unreadable, not damaged: the sum of its
// bytes is not checked against its header's when they cannot all be read.
TEST_F(CutTest, ACaptureOnAMediumThatFailsToReadIsNotCalledDamaged) {
  const Bytes scp = fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {diskSet::idTrack}));
  constexpr std::size_t failing = 16 * 4096;
  ASSERT_GT(scp.size(), failing + 4096);
  const std::filesystem::path media = temp.root() / "media", mounted = temp.root() / "mnt";
  std::filesystem::create_directories(media);
  testSupport::writeFile(media / "a.scp", scp);
  const FaultFsMount mount(
      media, mounted,
      {"--read-error=a.scp:" + std::to_string(failing) + ":" + std::to_string(failing + 1)});
  if (!mount.mounted()) {
    SKIP_WITHOUT(mount.why());
  }
  const RunResult probe = testSupport::runProgram(D88PROBE_EXE, temp, {"../mnt/a.scp"});
  EXPECT_EQ(probe.status, 1);
  EXPECT_EQ(probe.err,
            linesOf({"d88probe: cannot read ../mnt/a.scp: " + std::string(std::strerror(EIO))}));
  EXPECT_EQ(probe.out.find("checksum"), std::string::npos) << probe.out;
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
