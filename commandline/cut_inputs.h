#pragma once

#include <string>
#include <utility>
#include <vector>

#include "commandline/folder_output.h"
#include "commandline/run_summary.h"
#include "io/byte_source.h"
#include "platform/files.h"
#include "run/input_run.h"

// What a run carries from one input to the next: the run itself, which combines the dumps of a
// disk, and what it has said of each file; and whether other inputs follow the one being cut.
struct RunMemory {
  run::Run run;
  FileStates files;
  bool othersFollow = false;
};

// An input as the command line names it, and the path that opens it from the current directory.
struct InputName {
  InputName(const char* given) : shown(given), path(given) {}  // NOLINT: a name is its own path
  InputName(const char* given, std::string opened) : shown(given), path(std::move(opened)) {}
  const char* shown;
  std::string path;
};

// Cuts `input`, the file named `path` on the command line, into the current directory: every
// disk of the set in it, each file replaced whole, none of the files `inputIds` (the run's
// inputs) ever written, whatever name or link reaches them; in a dry run, nothing written. A sector
// an image lacks is taken from an earlier image the run keeps in `memory`, which keeps this input's
// for those after. Says on standard error what went wrong: a file that could not be written or is
// not whole, an input that could not be read in places, images past the 2 GiB the reader addresses.
// Adds what it did to `summary`. True when all went well, whatever the files' states
// (memory.files).
bool cutInputFile(const char* path, ByteSource& input,
                  const std::vector<platform::FileId>& inputIds, RunSummary& summary,
                  RunMemory& memory, const CutSettings& settings = {});

// Cuts every input in turn into the current directory, each opened through `source`, as runs of
// the program one after another on each of them would, but that no input is ever written (an
// output name that is one of them is refused) and that the dumps of a disk combine: a sector
// the last image of a disk lacks is taken from the nearest earlier one that gave it good. Says
// on standard error which could not be opened or held. False when anything went wrong or a
// file the run leaves is not whole.
bool cutInputs(const std::vector<InputName>& inputs, platform::FileSource& source,
               RunSummary& summary, const CutSettings& settings = {});
