// The command line's work on one input, with read errors injected through the reader's source,
// and the closing lines of a window of its own.
#include "commandline/cut_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commandline/cut_folder.h"
#include "commandline/folder_output.h"
#include "cutter/catalogue.h"
#include "cutter/cut.h"
#include "testimages/d88_builder.h"
#include "testimages/flux_builder.h"
#include "testimages/zip_builder.h"
#include "tests/support/scarce_memory.h"
#include "tests/support/test_support.h"
#include "texts/formatted.h"
#include "texts/japanese.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using d88Build::Bytes;

using testSupport::FailingSource;
using testSupport::ShrinkingSource;

// Hands `bytes` to `output` as the cut hands over a whole file: begun, in pieces (from the
// start again, once, when the output asks), finished; calls `afterPiece` after each piece.
bool storeWhole(
    CutOutput& output, const char* name, const Bytes& bytes,
    const std::function<void()>& afterPiece = [] {}) {
  if (!output.beginFile(cutCatalogue[catalogueRowOf(name)])) {
    return false;
  }
  constexpr std::size_t pieceBytes = sizeof(CutBuffers::piece);
  bool again = false;
  for (std::size_t done = 0; done < bytes.size();) {
    const ByteSpan span{bytes.data() + done,
                        static_cast<std::int32_t>(std::min(pieceBytes, bytes.size() - done))};
    SectorState states[pieceSectors] = {};
    const NextPiece next = output.storePiece(
        {&span, 1, states, (span.length + diskSet::sectorSize - 1) / diskSet::sectorSize});
    afterPiece();
    if (next == NextPiece::fromTheStart) {
      EXPECT_FALSE(again) << "asked for the file again twice";
      again = true;
    }
    done = next == NextPiece::fromTheStart ? 0 : done + pieceBytes;
  }
  return output.finishFile(CutDamage{});
}

// Runs in a fresh folder of its own.
class CommandLineTest : public testSupport::InTempDir {
 protected:
  // Cuts `source` as the input "input.d88"; what it says on standard error goes to `err`.
  bool cut(ByteSource& source, std::string& err) {
    RunSummary summary;
    RunMemory memory;
    testing::internal::CaptureStderr();
    const bool allWell = cutInputFile("input.d88", source, {}, summary, memory);
    err = testing::internal::GetCapturedStderr();
    return allWell;
  }

  // The files of `set` cut without fault, by name, the folder left empty again.
  std::map<std::string, Bytes> exactFilesOf(const Bytes& set) {
    MemorySource whole(set.data(), static_cast<std::int64_t>(set.size()));
    std::string err;
    EXPECT_TRUE(cut(whole, err));
    EXPECT_EQ(err, "");
    const std::map<std::string, Bytes> exact = testSupport::filesIn(".");
    for (const auto& [name, bytes] : exact) {
      fs::remove(name);
    }
    return exact;
  }

  FileStates states;
  MemorySource noInput;  // the input of outputs handed bytes directly
};

TEST_F(CommandLineTest, AReadErrorIsReportedOnceAndWhatItDoesNotTouchIsCutExactly) {
  const Bytes set = d88Build::sampleSet();
  const std::int64_t disk = static_cast<std::int64_t>(d88Build::setDisk(0).bytes().size());
  const std::map<std::string, Bytes> exact = exactFilesOf(set);
  ASSERT_EQ(exact.size(), 82u);
  const std::int64_t never = std::numeric_limits<std::int64_t>::max();
  // Track 71, sector 1 of disk A: its records are 16 bytes and 1024 of data each.
  const std::int64_t inMa100 = 688 + 71 * 5 * (16 + 1024) + 16 + 10;
  const std::string message =
      "marlsplit: cannot read input.d88: " + std::make_error_code(std::errc::io_error).message() +
      "\n";
  struct ErrorCase {
    const char* what;
    std::int64_t from, to;
    bool lasting;
    int disksCut;  // the disks before the error: each cut exactly
    bool upToTheError;
  };
  const ErrorCase cases[] = {
      {"an error a retry gets past, in the first sector of MA100", inMa100, inMa100 + 1, false, 7,
       false},
      {"a lasting error from inside disk C on", 2 * disk + 100000, never, true, 2, false},
      {"a lasting error from inside disk F on", 5 * disk + 300000, never, true, 5, false},
      {"a lasting error in the header of disk G on", 6 * disk + 40, never, true, 6, false},
      {"a lasting error inside MA100, read up to it", inMa100, inMa100 + 1, true, 0, true},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : exact) {
      fs::remove(name);
    }
    FailingSource source(set, c.from, c.to, c.lasting, -1, c.upToTheError);
    std::string err;
    const bool allWell = cut(source, err);
    EXPECT_EQ(allWell, !c.lasting);
    const std::map<std::string, Bytes> files = testSupport::filesIn(".");
    for (const CutEntry& entry : cutCatalogue) {
      if (entry.disk < c.disksCut) {
        EXPECT_EQ(files.count(entry.name), 1u) << entry.name;
        if (files.count(entry.name) != 0) {
          EXPECT_EQ(files.at(entry.name), exact.at(entry.name)) << entry.name;
        }
      }
    }
    if (!c.lasting) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(files, exact);
    } else {
      // Once, after the lines of the files the error made incomplete, if any.
      ASSERT_GE(err.size(), message.size()) << err;
      EXPECT_EQ(err.substr(err.size() - message.size()), message);
      EXPECT_EQ(err.find("cannot read"), err.rfind("cannot read"));
    }
    if (c.upToTheError) {
      // The ten bytes of MA100's first sector before the error stay, the rest of it is zeros.
      EXPECT_EQ(err,
                "marlsplit: MA100: track 71 sector 1 short (10 of 1024 bytes); 1014 of 5120 "
                "bytes are zeros\n" +
                    message);
      Bytes ma100 = exact.at("MA100");
      std::fill(ma100.begin() + 10, ma100.begin() + 1024, 0);
      EXPECT_EQ(files.at("MA100"), ma100);
      std::map<std::string, Bytes> others = files;
      others.erase("MA100");
      std::map<std::string, Bytes> exactOthers = exact;
      exactOthers.erase("MA100");
      EXPECT_EQ(others, exactOthers);
    }
  }
}

// A file written a second time in one run is compared with the one the run left under its
// name: kept when that holds the bytes already, otherwise written anew whole, whatever was done
// to it in between (bytes changed past the first piece, added or cut off).
TEST_F(CommandLineTest, AFileWrittenAgainKeepsTheEarlierOneOnlyWhenItHoldsTheSameBytes) {
  Bytes adpcm(235 * 1024);
  for (std::size_t i = 0; i < adpcm.size(); ++i) {
    adpcm[i] = static_cast<unsigned char>(i * 7 % 251);
  }
  Bytes later = adpcm;
  later[200000] ^= 0xFF;
  struct Case {
    const char* what;
    void (*change)(const fs::path& file);
    const Bytes* stored;
    bool keepsTheFile;
  };
  const Case cases[] = {
      {"left as it was", [](const fs::path&) {}, &adpcm, true},
      {"left as it was, other bytes stored", [](const fs::path&) {}, &later, false},
      {"a byte changed past the first piece",
       [](const fs::path& file) {
         Bytes bytes = testSupport::readFile(file);
         bytes[100000] ^= 1;
         testSupport::writeFile(file, bytes);
       },
       &adpcm, false},
      {"a byte added",
       [](const fs::path& file) {
         Bytes bytes = testSupport::readFile(file);
         bytes.push_back(0);
         testSupport::writeFile(file, bytes);
       },
       &adpcm, false},
      {"cut short", [](const fs::path& file) { fs::resize_file(file, 50000); }, &adpcm, false},
      {"another file of the same bytes renamed over it",
       [](const fs::path& file) {
         testSupport::writeFile("other", testSupport::readFile(file));
         fs::rename("other", file);
       },
       &adpcm, false},
#ifndef _WIN32
      {"a FIFO put in its place",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(mkfifo(file.string().c_str(), 0644), 0);
       },
       &adpcm, false},
#endif
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove("ADPCM");
    FolderOutput output("input.d88", noInput, {}, states);
    ASSERT_TRUE(storeWhole(output, "ADPCM", adpcm));
    test.change("ADPCM");
    const platform::FileId before = platform::idOfEntry("ADPCM");
    EXPECT_TRUE(storeWhole(output, "ADPCM", *test.stored));
    EXPECT_EQ(testSupport::readFile("ADPCM"), *test.stored);
    EXPECT_EQ(platform::idOfEntry("ADPCM").sameAs(before), test.keepsTheFile);
    EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"ADPCM"});
  }
}

// A file that differs part-way from the one the run left is written anew all from the input,
// whatever a program writing that earlier file in place does to it meanwhile.
TEST_F(CommandLineTest, AFileWrittenAnewTakesNoByteOfTheEarlierOne) {
  Bytes adpcm(235 * 1024, 0x11), later = adpcm;
  later[200000] = 0x22;
  FolderOutput output("input.d88", noInput, {}, states);
  ASSERT_TRUE(storeWhole(output, "ADPCM", adpcm));
  bool written = false;
  EXPECT_TRUE(storeWhole(output, "ADPCM", later, [&written] {
    if (!written) {
      // After the first piece matched: another program writes the start of the earlier file.
      Bytes bytes = testSupport::readFile("ADPCM");
      std::fill(bytes.begin(), bytes.begin() + 100, 0x33);
      testSupport::writeFile("ADPCM", bytes);
      written = true;
    }
  }));
  EXPECT_EQ(testSupport::readFile("ADPCM"), later);
}

// An earlier file cut short where a piece ends, under bytes that repeat from piece to piece:
// what it lacks is not taken from what the compare read before.
TEST_F(CommandLineTest, AnEarlierFileCutShortIsNotKept) {
  const Bytes adpcm(235 * 1024, 0x5A);
  FolderOutput output("input.d88", noInput, {}, states);
  ASSERT_TRUE(storeWhole(output, "ADPCM", adpcm));
  fs::resize_file("ADPCM", sizeof(CutBuffers::piece) * 2);
  EXPECT_TRUE(storeWhole(output, "ADPCM", adpcm));
  EXPECT_EQ(testSupport::readFile("ADPCM"), adpcm);
}

// Only a file this run wrote is compared and kept: one that stood there before is replaced as
// any file is, and one its owner may not write is refused, though it holds the same bytes.
TEST_F(CommandLineTest, AFileThatStoodThereBeforeTheRunIsNeverKept) {
  const Bytes ma100(5120, 0x33);
  testSupport::writeFile("MA100", ma100);
  fs::permissions("MA100", fs::perms{0444});
  FolderOutput output("input.d88", noInput, {}, states);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(storeWhole(output, "MA100", ma100));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "marlsplit: cannot write MA100: " +
                std::make_error_code(std::errc::permission_denied).message() + "\n");
  EXPECT_EQ(output.summary().filesNotWritten, 1);
  fs::permissions("MA100", fs::perms{0644});
}

#ifndef _WIN32
// A realloc that never gives memory.
void* noMemory(void*, std::size_t) {
  return nullptr;
}

// Inputs that cannot be opened or held are each said once, in their own words, and the inputs
// after them are cut all the same.
TEST_F(CommandLineTest, InputsThatCannotBeOpenedOrHeldStopNothingElse) {
  const d88Build::Image a = d88Build::setDisk(0);
  testSupport::writeFile("input.d88", a.bytes());
  const std::string cannotOpen =
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82"
      "\xAB\x82\xDC\x82\xB9\x82\xF1.\n";
  struct Case {
    const char* what;
    platform::SourceOptions options;
    std::string err;
  };
  const Case cases[] = {
      {"a stream past the limit",
       {1000, std::realloc, true},
       "marlsplit: STREAM: the stream goes on past 2 GiB; nothing of it is cut\n"},
      {"no memory for the stream",
       {platform::addressableBytes, noMemory, true},
       "marlsplit: STREAM: not enough memory to hold the stream\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A pipe that holds 2,000 bytes and is closed behind them.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Bytes zeros(2000, 0);
    ASSERT_EQ(write(ends[1], zeros.data(), zeros.size()), 2000);
    close(ends[1]);
    const std::string stream = "/dev/fd/" + std::to_string(ends[0]);
    platform::FileSource source(c.options);
    RunSummary summary;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool allWell = cutInputs({stream.c_str(), "missing.d88", "input.d88"}, source, summary);
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    close(ends[0]);
    EXPECT_FALSE(allWell);
    std::string expected = c.err;
    expected.replace(expected.find("STREAM"), 6, stream);
    EXPECT_EQ(err, expected + cannotOpen + "marlsplit: missing.d88: " +
                       std::make_error_code(std::errc::no_such_file_or_directory).message() + "\n");
    EXPECT_EQ(summary.inputsNotOpened, (std::vector<std::string>{stream, "missing.d88"}));
    EXPECT_EQ(summary.filesWritten, 10);
  }
}

// A flux capture there is not enough memory to decode is said to be so, once, and the inputs
// after it are cut all the same: the memory is asked for again for the next capture.
TEST_F(CommandLineTest, ACaptureThereIsNoMemoryForStopsNothingElse) {
  // Disk H, which has no files: its two revolutions are recognised, and nothing is cut.
  const Bytes capture =
      fluxBuild::scpOf(d88Build::setDiskWithTracks(diskSet::highestDiskNumber, {diskSet::idTrack}));
  testSupport::writeFile("a.scp", capture);
  testSupport::writeFile("b.scp", capture);
  testSupport::writeFile("input.d88", d88Build::setDisk(0).bytes());
  platform::FileSource source;
  RunSummary summary;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The tables a capture is decoded in take more than this; nothing else here does.
  scarceMemory::refuse(256 * 1024, 1);
  const bool allWell = cutInputs({"a.scp", "input.d88", "b.scp"}, source, summary);
  const int refused = scarceMemory::refused();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(out.find("Disk A "), 0u) << out;
  EXPECT_NE(out.find("Disk H ", out.find("cutting")), std::string::npos) << out;
  EXPECT_FALSE(allWell);
  EXPECT_EQ(err, "marlsplit: a.scp: not enough memory to hold the capture\n");
  EXPECT_EQ(summary.inputsNotOpened, std::vector<std::string>{"a.scp"});
  EXPECT_TRUE(summary.inputsWithoutDisk.empty());
  EXPECT_EQ(summary.filesWritten, 10);
}

// A capture whose later revolution lacks a sector an earlier one read good reads the earlier one
// again in a reader of its own: without the memory for it, the sector cannot be taken from there,
// and the capture is said to be one there was not enough memory to hold.
TEST_F(CommandLineTest, ACaptureReadAgainWithoutMemoryIsSaidSo) {
  fluxBuild::Capture capture;
  capture.badReads = {fluxBuild::BadRead{71, 1, 1, false}};
  testSupport::writeFile("a.scp", fluxBuild::scpOf(d88Build::setDisk(0), capture));
  platform::FileSource source;
  RunSummary summary;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  scarceMemory::refuse(256 * 1024, 1, 1);
  const bool allWell = cutInputs({"a.scp"}, source, summary);
  const int refused = scarceMemory::refused();
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused, 1);
  EXPECT_FALSE(allWell);
  EXPECT_EQ(err,
            "marlsplit: MA100: track 71 sector 1 has a data CRC error in the dump\n"
            "marlsplit: a.scp: not enough memory to hold the capture\n");
  EXPECT_TRUE(summary.inputsNotOpened.empty());
  EXPECT_EQ(summary.filesWritten, 10);
}

// An input read in place that another program cuts short while a file is written from it has
// given zeros for what it lost: that file is not written, and the output says nothing of it.
TEST_F(CommandLineTest, AFileWrittenFromAnInputThatShrankIsNotWritten) {
  Bytes bytes(300 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i % 251 + 1);
  }
  testSupport::writeFile(temp.root() / "input.d88", bytes);
  platform::FileSource input;
  ASSERT_FALSE(input.open((temp.root() / "input.d88").string().c_str()));
  ASSERT_NE(input.bytesInMemory(), nullptr);
  FolderOutput output("input.d88", input, {input.id()}, states);
  ASSERT_TRUE(output.beginFile(cutCatalogue[catalogueRowOf("ADPCM")]));
  fs::resize_file(temp.root() / "input.d88", 4096);
  const ByteSpan span{input.bytesInMemory() + 65536, 235 * 1024};
  SectorState states[pieceSectors] = {};
  output.storePiece({&span, 1, states, pieceSectors});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(output.finishFile(CutDamage{}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{});
}
#endif

// An input cut short while it is read, inside disk B, is named once, as the input's fault: the
// files cut before stay, exact, no file is written from it after, and no output file is blamed.
TEST_F(CommandLineTest, AnInputThatShrinksWhileReadIsSaidToHaveChanged) {
  const Bytes set = d88Build::sampleSet();
  const std::int64_t disk = static_cast<std::int64_t>(d88Build::setDisk(0).bytes().size());
  const std::map<std::string, Bytes> exact = exactFilesOf(set);
  ShrinkingSource source(set, disk + disk / 2);
  std::string err;
  EXPECT_FALSE(cut(source, err));
  EXPECT_EQ(err, "marlsplit: cannot read input.d88: it changed while being read\n");
  const std::map<std::string, Bytes> files = testSupport::filesIn(".");
  for (const CutEntry& entry : cutCatalogue) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(files.count(entry.name), entry.disk == 0 ? 1u : files.count(entry.name));
    EXPECT_TRUE(entry.disk <= 1 || files.count(entry.name) == 0);
    if (files.count(entry.name) != 0) {
      EXPECT_EQ(files.at(entry.name), exact.at(entry.name));
    }
  }
  EXPECT_LT(files.size(), 10u + 17u) << "some of disk B's files come after the cut";
}

// An input cut short before any disk of it is recognised is said to have changed, and only that:
// what it held past the cut is unknown, so it is not said to hold no disk of the set.
TEST_F(CommandLineTest, AnInputThatShrinksBeforeItsFirstDiskIsNotSaidToHoldNoDisk) {
  const Bytes set = d88Build::sampleSet();
  const std::int64_t disk = static_cast<std::int64_t>(d88Build::setDisk(0).bytes().size());
  struct ShrinkCase {
    const char* what;
    std::int64_t cutAt;
  };
  const ShrinkCase cases[] = {
      {"inside disk A's header", 10},
      {"at the disk number, the first byte of disk A's last sector", disk - 1024},
  };
  for (const ShrinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShrinkingSource source(set, c.cutAt);
    std::string err;
    EXPECT_FALSE(cut(source, err));
    EXPECT_EQ(err, "marlsplit: cannot read input.d88: it changed while being read\n");
    EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{});
  }
}

// A zip that lies whole in the end its directory is sought in, 16 bytes of which cannot be read:
// the image they lie in is named, the other cut exactly; bytes that lie in no image name the zip,
// once, after its images are cut.
TEST_F(CommandLineTest, AZipWithUnreadableBytesCutsTheImagesTheyMiss) {
  const Bytes a = d88Build::setDisk(0).bytes(), b = d88Build::setDisk(1).bytes();
  std::map<std::string, Bytes> exactA = exactFilesOf(a), exactAAndB = exactA;
  const std::map<std::string, Bytes> exactB = exactFilesOf(b);
  exactAAndB.insert(exactB.begin(), exactB.end());
  const zipBuild::Zip zip = zipBuild::zipOf(
      {{"readme.txt", Bytes(2000, 'r'), false}, {"disk-A.d88", a}, {"disk-B.d88", b}});
  ASSERT_LT(zip.bytes.size(), 65535u);
  const std::string reason = std::make_error_code(std::errc::io_error).message();
  struct Case {
    const char* what;
    std::size_t failAt;
    std::string err;
    std::map<std::string, Bytes> files;
  };
  const Case cases[] = {
      {"in disk B's data", zip.locals[2] + 30 + 10 + 300,
       "marlsplit: cannot read set.zip:disk-B.d88: " + reason + "\n", exactA},
      {"in the readme", zip.locals[0] + 30 + 10 + 1000,
       "marlsplit: cannot read set.zip: " + reason + "\n", exactAAndB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) {
      fs::remove_all(entry.path());
    }
    const auto failAt = static_cast<std::int64_t>(c.failAt);
    FailingSource source(zip.bytes, failAt, failAt + 16, true);
    RunSummary summary;
    RunMemory memory;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cutInput("set.zip", source, {}, summary, memory));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(testSupport::filesIn("."), c.files);
  }
}

// A zip cut short while it is read is named once, as having changed, as any input is: the
// images cut before stay, exact, and no later image is read or called damaged. Cut short in its
// directory, while it is opened, it is named so before any image is read.
TEST_F(CommandLineTest, AZipThatShrinksWhileReadIsSaidToHaveChanged) {
  const Bytes a = d88Build::setDisk(0).bytes();
  const std::map<std::string, Bytes> exactA = exactFilesOf(a);
  // A readme after the images keeps them out of the end the directory is sought in.
  const zipBuild::Zip zip = zipBuild::zipOf({{"disk-A.d88", a},
                                             {"disk-B.d88", d88Build::setDisk(1).bytes()},
                                             {"disk-C.d88", d88Build::setDisk(2).bytes()},
                                             {"readme.txt", Bytes(70000, 'r'), false}});
  struct Case {
    const char* what;
    std::size_t cutAt;
    std::map<std::string, Bytes> files;
  };
  const Case cases[] = {
      {"inside disk B's data", zip.locals[1] + 30 + 10 + 500, exactA},
      {"inside the directory", zip.entries[1], {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) {
      fs::remove_all(entry.path());
    }
    ShrinkingSource source(zip.bytes, static_cast<std::int64_t>(c.cutAt));
    RunSummary summary;
    RunMemory memory;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cutInput("set.zip", source, {}, summary, memory));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "marlsplit: cannot read set.zip: it changed while being read\n");
    EXPECT_EQ(summary.inputsChanged, std::vector<std::string>{"set.zip"});
    EXPECT_EQ(summary.inputsNotOpened, std::vector<std::string>{});
    EXPECT_EQ(testSupport::filesIn("."), c.files);
  }
}

// A disk image of a zip too large for the memory the run can have is named, and the zip's other
// images and the inputs after it are cut, exactly.
TEST_F(CommandLineTest, AZipsImageThatCannotBeHeldIsNamedAndTheRestCut) {
  const Bytes b = d88Build::setDisk(1).bytes(), c = d88Build::setDisk(2).bytes();
  std::map<std::string, Bytes> exact = exactFilesOf(b);
  const std::map<std::string, Bytes> exactC = exactFilesOf(c);
  exact.insert(exactC.begin(), exactC.end());
  const Bytes zip =
      zipBuild::zipOf({{"a-set.d88", d88Build::sampleSet()}, {"disk-B.d88", b}}).bytes;
  RunSummary summary;
  RunMemory memory;
  // Room for one disk, as a machine short of memory has, not for the set.
  memory.zip = zip::Archive(static_cast<std::int64_t>(b.size()) + 1);
  MemorySource zipSource(zip.data(), static_cast<std::int64_t>(zip.size()));
  MemorySource cSource(c.data(), static_cast<std::int64_t>(c.size()));
  testing::internal::CaptureStderr();
  memory.othersFollow = true;
  EXPECT_FALSE(cutInput("set.zip", zipSource, {}, summary, memory));
  memory.othersFollow = false;
  EXPECT_TRUE(cutInput("c.d88", cSource, {}, summary, memory));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "marlsplit: set.zip:a-set.d88: not enough memory to hold it\n");
  EXPECT_EQ(summary.inputsNotOpened, std::vector<std::string>{"set.zip:a-set.d88"});
  EXPECT_EQ(testSupport::filesIn("."), exact);
}

// A file written again, by a later image or input, counts once.
// The window's closing lines count each file as the run leaves it: one a later dump of its disk
// made whole counts as made whole, not as damaged.
TEST_F(CommandLineTest, FilesAreCountedAsTheRunLeavesThem) {
  const d88Build::Image a = d88Build::setDisk(0);
  d88Build::Image withoutFirst = a, withoutThird = a;
  withoutFirst.tracks[71][0].r = 9;  // MA100's first sector is missing
  withoutThird.tracks[71][2].r = 9;  // and in the other dump its third
  d88Build::Image withoutBoth = withoutFirst;
  withoutBoth.tracks[71][2].r = 8;
  struct CountCase {
    const char* what;
    std::vector<d88Build::Image> dumps;
    std::int32_t completed, notWhole;
  };
  const CountCase cases[] = {
      {"each dump lacks another sector", {withoutFirst, withoutThird}, 1, 0},
      {"a whole dump after a damaged one", {withoutFirst, a}, 0, 0},
      {"a sector no dump holds", {withoutBoth, withoutThird}, 0, 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run into an empty folder: a whole file left by the case before would be kept.
    for (const auto& entry : fs::directory_iterator(".")) {
      fs::remove_all(entry.path());
    }
    std::vector<InputName> names;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.dumps.size(); ++i) {
      paths.push_back("a" + std::to_string(i) + ".d88");
      testSupport::writeFile(paths.back(), c.dumps[i].bytes());
    }
    for (const std::string& path : paths) {
      names.emplace_back(path.c_str());
    }
    platform::FileSource source;
    RunSummary summary;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool allWell = cutInputs(names, source, summary);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(allWell, c.notWhole == 0);
    EXPECT_EQ(summary.filesCompleted, c.completed);
    EXPECT_EQ(summary.filesNotWhole, c.notWhole);
    EXPECT_EQ(summary.filesWritten, 10);
  }
}

#ifndef _WIN32
// A drop is cut into a folder beside the first file, named after it without its extension; a
// folder of that name is used, and where anything else holds it the name gets a number.
TEST_F(CommandLineTest, ADropIsCutIntoAFolderNamedAfterTheFirstFile) {
  struct DropCase {
    const char* what;
    const char* dropped;
    std::vector<std::string> folders, files, links;  // what stands beside it
    const char* expected;
  };
  const DropCase cases[] = {
      {"nothing of that name", "set.d88", {}, {}, {}, "set"},
      {"a folder of that name", "set.d88", {"set"}, {}, {}, "set"},
      {"a file of that name", "set.d88", {}, {"set"}, {}, "set (2)"},
      {"files of that name and the next", "set.d88", {}, {"set", "set (2)"}, {}, "set (3)"},
      {"a file, then a folder", "set.d88", {"set (2)"}, {"set"}, {}, "set (2)"},
      {"a link that leads nowhere", "set.d88", {}, {}, {"set"}, "set (2)"},
      {"only the last extension goes", "a.b.d88", {}, {}, {}, "a.b"},
      {"a name that starts with its dot", ".d88", {}, {}, {}, ".d88 (2)"},
      {"no extension", "noext", {}, {}, {}, "noext (2)"},
      {"a path into a folder", "sub/set.d88", {"sub"}, {}, {}, "sub/set"},
  };
  const std::string here = fs::current_path().string();
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) {
      fs::remove_all(entry.path());
    }
    for (const std::string& folder : c.folders) {
      fs::create_directories(folder);
    }
    for (const std::string& file : c.files) {
      testSupport::writeFile(file, Bytes{'x'});
    }
    for (const std::string& link : c.links) {
      fs::create_symlink("nowhere", link);
    }
    testSupport::writeFile(c.dropped, Bytes{'d'});
    EXPECT_EQ(cutFolder::besideDroppedFile(c.dropped), here + "/" + c.expected);
  }
}
#endif

TEST(ClosingLinesTest, CountDistinctFiles) {
  RunSummary first, later;
  first.disks = "A";
  first.noteWritten(catalogueRowOf("MA100"));
  first.noteWritten(catalogueRowOf("MA100"));
  later.noteWritten(catalogueRowOf("MA100"));
  later.noteWritten(catalogueRowOf("MB100"));
  first.add(later);
  EXPECT_EQ(first.filesWritten, 2);
  EXPECT_NE(closingLines(first, "C:\\sets").find("Disks recognised: A; 2 files written."),
            std::string::npos);
}

TEST(ClosingLinesTest, SayWhatWasCutAndWhatWasNot) {
  RunSummary all;
  all.disks = "ABCDEFG";
  all.filesWritten = 82;
  EXPECT_EQ(closingLines(all, "C:\\sets"),
            "\nディスク A, B, C, D, E, F, G を認識し、82 個のファイルを書き出しました。\n"
            "Disks recognised: A, B, C, D, E, F, G; 82 files written.\n"
            "出力先 / files written to: C:\\sets\n");

  RunSummary nothing;
  nothing.inputsWithoutDisk = {"noise.d88"};
  const std::string none = closingLines(nothing, "C:\\sets");
  EXPECT_NE(none.find("noise.d88 holds no disk of the set: nothing was cut from it. Drop it "
                      "onto d88probe.exe the same way to see why."),
            std::string::npos)
      << none;
  EXPECT_NE(none.find("noise.d88 にはこのセットのディスクがないため"), std::string::npos);
  EXPECT_EQ(none.find("files written to"), std::string::npos) << "nothing was written";

  RunSummary denied;
  denied.disks = "A";
  denied.filesNotWritten = 10;
  denied.firstFailure = "Permission denied";
  const std::string lines = closingLines(denied, "C:\\sets");
  EXPECT_NE(lines.find("10 個のファイルを書き出せませんでした (Permission denied)。\n"
                       "10 files could not be written: Permission denied.\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("files written to"), std::string::npos);

  RunSummary combined;
  combined.disks = "A";
  combined.filesWritten = 10;
  combined.filesCompleted = 2;
  const std::string completed = closingLines(combined, "C:\\sets");
  EXPECT_NE(completed.find("2 個のファイルは、別のダンプのセクターで補って完全にしました。\n"
                           "2 files were made whole with sectors of another dump.\n"),
            std::string::npos)
      << completed;
}

// Each input nothing was cut from is named in its own lines, Japanese then English, in this order
// among the counts of files.
TEST(ClosingLinesTest, NameEachInputNothingWasCutFromInItsOwnWords) {
  RunSummary summary;
  summary.inputsWithoutDisk = {"noise.d88"};
  summary.filesKept = 1;
  summary.inputsArchived = {"set.lzh"};
  summary.inputsCutOff = {"short.d88"};
  summary.inputsChanged = {"grown.d88"};
  summary.inputsNotOpened = {"gone.d88", "locked.d88"};
  using texts::formatted;
  EXPECT_EQ(
      closingLines(summary, "C:\\sets"),
      "\n" + formatted(japanese::inputWithoutDisk, "noise.d88") +
          "noise.d88 holds no disk of the set: nothing was cut from it. Drop it onto "
          "d88probe.exe the same way to see why.\n" +
          formatted(japanese::filesKept, 1) +
          "1 file already in the folder was kept: it agrees with these dumps everywhere the "
          "dumps are good.\n" +
          formatted(japanese::inputArchived, "set.lzh") +
          "set.lzh is an archive or a compressed file: extract the .d88 files from it "
          "first.\n" +
          formatted(japanese::inputCutOff, "short.d88") +
          "short.d88 is cut off: download or copy it again.\n" +
          formatted(japanese::inputChanged, "grown.d88") +
          "grown.d88 changed while it was read: drop it again once it is complete.\n" +
          formatted(japanese::inputNotOpened, "gone.d88") + "gone.d88 could not be opened.\n" +
          formatted(japanese::inputNotOpened, "locked.d88") + "locked.d88 could not be opened.\n");
}

}  // namespace
