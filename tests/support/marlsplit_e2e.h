// What the end-to-end tests of marlsplit share: the fixtures that run the built program in a
// fresh folder, and the lines and files a run of it gives.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "testimages/d88_builder.h"
#include "tests/support/test_support.h"

namespace marlsplitE2e {

using d88Build::Bytes;
using d88Build::Image;
using d88Build::prefix;
using Files = std::map<std::string, Bytes>;
using testSupport::linesOf;
using testSupport::RunResult;
using testSupport::sectorsOf;
using testSupport::TempDir;

// The system's own line for an input that cannot be opened, Shift_JIS bytes.
extern const std::string cannotOpenLine;

// The lines of an input that cannot be opened: the system's own, then which and why.
std::vector<std::string> cannotOpenLines(const std::string& path, int error);

// The line that recognises disk `letter`.
std::string recognisedLine(char letter);

// The lines a recognised disk prints.
std::vector<std::string> linesOfDisk(int diskNumber);

// The rows of the catalogue of disk `diskNumber`, in order.
std::vector<const CutEntry*> rowsOf(int diskNumber);

// What a row of the catalogue must hold when cut from a well-formed disk.
Bytes expectedCut(const Image& disk, const CutEntry& entry);

// The files a well-formed disk gives, each by its catalogue row.
Files filesOfDisk(const Image& disk, int diskNumber);

Bytes zeros(std::size_t count);

// "416,688": a count of bytes as the lines for people show it.
std::string grouped(std::size_t number);

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts);

std::string cannotWriteLine(const std::string& name, const std::string& reason);

// "marlsplit: MA100: SECTORS; ZEROS of LENGTH bytes are zeros".
std::string notWholeLine(const std::string& name, const std::string& sectors, int zeros,
                         int length);

// The same disk with byte `at` of every sector of the tracks from `fromTrack` on changed.
Image withSectorsChanged(Image disk, std::size_t at, int fromTrack = 0);

// The same disk with one byte of every sector changed: another image of it.
Image withEverySectorChanged(Image disk);

// Disk A without the listed sectors of MA100's run on track 71.
Image withoutSectors(Image disk, const std::set<int>& sectors);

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

class CutTest : public MarlsplitTest {
 protected:
  // The files left in the directory, less the input.
  Files outputs() {
    Files files = testSupport::filesIn(temp.work());
    files.erase("input.d88");
    return files;
  }
};

}  // namespace marlsplitE2e
