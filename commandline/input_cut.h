#pragma once

#include <vector>

#include "byte_source.h"
#include "cut.h"
#include "platform/files.h"
#include "run_summary.h"

// Cuts `input`, the file named `path` on the command line, into the current directory: every
// disk of the set in it, each file replaced whole, none of the files `inputIds` (the run's
// inputs) ever written. Says on standard error what went wrong: a file that could not be written or
// is not whole, an input that could not be read in places, images past the 2 GiB the reader
// addresses. Adds what it did to `summary`. True when all went well.
bool cutInputFile(const char* path, ByteSource& input,
                  const std::vector<platform::FileId>& inputIds, PieceBuffer& buffer,
                  RunSummary& summary);

// Cuts every input in turn into the current directory, each opened through `source`, exactly as
// runs of the program one after another on each of them would, but that no input is ever
// written: an output name that is one of them is refused. Says on standard error which could
// not be opened or held. False when anything went wrong.
bool cutInputs(const std::vector<const char*>& paths, platform::FileSource& source,
               PieceBuffer& buffer, RunSummary& summary);
