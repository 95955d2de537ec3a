#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "run/outcome.h"

// What a run of the command line did, for the closing lines of a window of its own.
struct RunSummary {
  std::string disks;  // the letters of the disks recognised, each once, in the order first met
  std::int32_t filesWritten = 0;  // distinct names: a file written again counts once
  bool rowsWritten[std::size(cutCatalogue)] = {};  // by catalogue row
  std::int32_t filesNotWhole = 0;                  // left with bytes no image gave
  std::int32_t filesCompleted = 0;  // left whole with sectors taken from another image
  std::int32_t filesNotWritten = 0;
  std::int32_t filesKept = 0;  // not whole, so the file already under the name that agrees stays
  std::string firstFailure;    // why the first file that could not be written was not
  std::vector<std::string> inputsWithoutDisk;
  std::vector<std::string> inputsNotOpened;
  std::vector<std::string> inputsCutOff;    // holding an image that runs past their end
  std::vector<std::string> inputsArchived;  // archives or compressed files, holding no disk
  std::vector<std::string> inputsChanged;   // cut short by another program while read
  run::Outcome outcome;  // the disks found and the files left not whole, over the whole run

  // Adds the letter of disk `diskNumber` unless it is there.
  void noteDisk(std::int32_t diskNumber);
  // Counts the file of catalogue row `row` as written, once whatever the times.
  void noteWritten(std::int32_t row);
  // Adds what `other` did, for the inputs after this summary's.
  void add(const RunSummary& other);
};

// The closing lines of a window of its own, in Japanese then English, as UTF-8: what was
// recognised and written where, which inputs held no disk, and what could not be done; last,
// whether the set is all there, each file not whole and what to do about it, so that these stay
// in view.
std::string closingLines(const RunSummary& summary, const std::string& folder);
