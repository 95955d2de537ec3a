#pragma once

#include <string>
#include <utility>
#include <vector>

#include "commandline/folder_output.h"
#include "commandline/run_summary.h"
#include "io/byte_source.h"
#include "platform/files.h"
#include "run/input_run.h"
#include "zip/zip_archive.h"

// What a run carries from one input to the next: the run itself, which combines the dumps of a
// disk, and what it has said of each file; whether other inputs follow the one being cut; and
// the zip whose disk images are cut, which holds the one cut last.
struct RunMemory {
  run::Run run;
  FileStates files;
  bool othersFollow = false;
  zip::Archive zip;
};

// An input as the command line names it, and the path that opens it from the current directory.
struct InputName {
  InputName(const char* given) : shown(given), path(given) {}  // NOLINT: a name is its own path
  InputName(const char* given, std::string opened) : shown(given), path(std::move(opened)) {}
  const char* shown;
  std::string path;
};

// Cuts `input`, named `path` on the command line, into the current directory through the run in
// `memory`, never writing over the run's inputs (`inputIds`), and says on standard error what
// went wrong with the input or its files. Adds what it did to `summary`. True when all went
// well; whether its files are whole is counted in memory.files.
bool cutInputFile(const char* path, ByteSource& input,
                  const std::vector<platform::FileId>& inputIds, RunSummary& summary,
                  RunMemory& memory, const CutSettings& settings = {});

// Cuts `input`, named `name`, as cutInputFile does; a zip's disk images in turn, each named
// set.zip:disk1.d88, saying on standard error which cannot be read, and why.
bool cutInput(const char* name, ByteSource& input, const std::vector<platform::FileId>& inputIds,
              RunSummary& summary, RunMemory& memory, const CutSettings& settings = {});

// Cuts every input in turn into the current directory, each opened through `source`, and each
// disk image of a zip among them in the zip's place, named set.zip:disk1.d88, as runs of
// the program one after another on each of them would, but that no input is ever written (an
// output name that is one of them is refused) and that the dumps of a disk combine: a sector
// the last image of a disk lacks is taken from the nearest earlier one that gave it good. Says
// on standard error which could not be opened or held. False when anything went wrong or a
// file the run leaves is not whole.
bool cutInputs(const std::vector<InputName>& inputs, platform::FileSource& source,
               RunSummary& summary, const CutSettings& settings = {});
