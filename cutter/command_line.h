#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "cut.h"

// What a run of the command line did, for the closing lines of a window of its own.
struct RunSummary {
  std::string disks;  // the letters of the disks recognised, each once, in the order first met
  std::int32_t filesWritten = 0;
  std::int32_t filesNotWhole = 0;  // written with bytes the image did not give
  std::int32_t filesNotWritten = 0;
  std::string firstFailure;  // why the first file that could not be written was not
  std::vector<std::string> inputsWithoutDisk;
  std::vector<std::string> inputsNotOpened;
};

// Cuts `input`, the file named `path` on the command line, into the current directory: every
// disk of the set in it, each file replaced whole. Says on standard error what went wrong: a
// file that could not be written or is not whole, an input that could not be read in places,
// images past the 2 GiB the reader addresses. Adds what it did to `summary`. True when all
// went well.
bool cutInputFile(const char* path, ByteSource& input, CutBuffer& buffer, RunSummary& summary);

// The closing lines of a window of its own, in Japanese then English, as UTF-8: what was
// recognised and written where, which inputs held no disk, and what could not be done.
std::string closingLines(const RunSummary& summary, const std::string& folder);
