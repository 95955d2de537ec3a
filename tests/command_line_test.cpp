// The command line's work on one input, with read errors injected through the reader's source,
// and the closing lines of a window of its own.
#include "input_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_builder.h"
#include "output_directory.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using d88Build::Bytes;

using testSupport::FailingSource;

// Hands `bytes` to `output` as the cut hands over a whole file: begun, in pieces, finished.
bool storeWhole(CutOutput& output, const char* name, const Bytes& bytes) {
  if (!output.beginFile(name, static_cast<std::int32_t>(bytes.size()))) {
    return false;
  }
  constexpr std::size_t pieceBytes = sizeof(PieceBuffer);
  for (std::size_t done = 0; done < bytes.size(); done += pieceBytes) {
    const ByteSpan span{bytes.data() + done,
                        static_cast<std::int32_t>(std::min(pieceBytes, bytes.size() - done))};
    SectorState states[pieceSectors] = {};
    output.storePiece({&span, 1, states, (span.length + diskSet::sectorSize - 1) / diskSet::sectorSize});
  }
  return output.finishFile(CutDamage{});
}

// Runs in a fresh folder of its own.
class CommandLineTest : public testSupport::InTempDir {
 protected:
  // Cuts `source` as the input "input.d88"; what it says on standard error goes to `err`.
  bool cut(ByteSource& source, std::string& err) {
    RunSummary summary;
    testing::internal::CaptureStderr();
    const bool allWell = cutInputFile("input.d88", source, platform::FileId{}, buffer, summary);
    err = testing::internal::GetCapturedStderr();
    return allWell;
  }

  PieceBuffer buffer;
};

TEST_F(CommandLineTest, AReadErrorIsReportedOnceAndWhatItDoesNotTouchIsCutExactly) {
  const Bytes set = d88Build::sampleSet();
  const std::int64_t disk = static_cast<std::int64_t>(d88Build::setDisk(0).bytes().size());
  // The files of the whole set, cut without fault.
  {
    MemorySource whole(set.data(), static_cast<std::int64_t>(set.size()));
    std::string err;
    ASSERT_TRUE(cut(whole, err));
    EXPECT_EQ(err, "");
  }
  const std::map<std::string, Bytes> exact = testSupport::filesIn(".");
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
  };
  const ErrorCase cases[] = {
      {"an error a retry gets past, in the first sector of MA100", inMa100, inMa100 + 1, false, 7},
      {"a lasting error from inside disk C on", 2 * disk + 100000, never, true, 2},
      {"a lasting error from inside disk F on", 5 * disk + 300000, never, true, 5},
      {"a lasting error in the header of disk G on", 6 * disk + 40, never, true, 6},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : exact) {
      fs::remove(name);
    }
    FailingSource source(set, c.from, c.to, c.lasting);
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
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove("ADPCM");
    OutputDirectory output(platform::FileId{});
    ASSERT_TRUE(storeWhole(output, "ADPCM", adpcm));
    test.change("ADPCM");
    const platform::FileId before = platform::idOfEntry("ADPCM");
    EXPECT_TRUE(storeWhole(output, "ADPCM", *test.stored));
    EXPECT_EQ(testSupport::readFile("ADPCM"), *test.stored);
    EXPECT_EQ(platform::idOfEntry("ADPCM").sameAs(before), test.keepsTheFile);
    EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"ADPCM"});
  }
}

TEST(ClosingLinesTest, SayWhatWasCutAndWhatWasNot) {
  RunSummary all;
  all.disks = "ABCDEFG";
  all.filesWritten = 82;
  EXPECT_EQ(closingLines(all, "C:\\sets"),
            "\nディスク A, B, C, D, E, F, G を認識し、82 個のファイルを書き出しました。\n"
            "Disks A, B, C, D, E, F, G recognised; 82 files written.\n"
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
}

}  // namespace
