/*
 * Cuts the run's inputs one after another, sharing one source and one piece buffer. Each input
 * gets its own reader and output, whose summary is then added to the run's. An input that fails to
 * open is recorded and skipped, and the ones after it are still cut.
 */
#include "input_cut.h"

#include "console.h"
#include "d88_file.h"
#include "messages.h"
#include "output_directory.h"

bool cutInputFile(const char* path, ByteSource& input,
                  const std::vector<platform::FileId>& inputIds, PieceBuffer& buffer,
                  RunSummary& summary) {
  D88File reader;
  reader.open(input);
  OutputDirectory output(inputIds);
  const bool allStored = cutEveryImage(reader, buffer, output);
  // These lines name the input as it was given, in UTF-8.
  if (reader.readError()) {
    console::errUtf8f(messages::cannotRead, path,
                      reader.readErrorReason().default_error_condition().message().c_str());
  }
  if (reader.imagesPastReach()) {
    console::errUtf8f(messages::pastReach, path);
  }
  // Counts for this input alone, since `output` was made for it: an earlier input's disks cannot
  // hide that this one had none.
  const RunSummary& done = output.summary();
  if (done.disks.empty()) {
    summary.inputsWithoutDisk.push_back(path);
  }
  summary.add(done);
  return allStored && done.filesNotWhole == 0 && !reader.readError();
}

bool cutInputs(const std::vector<const char*>& paths, platform::FileSource& source,
               PieceBuffer& buffer, RunSummary& summary) {
  // Taken before any is cut, so that none is written over before its turn.
  std::vector<platform::FileId> inputIds;
  for (const char* path : paths) {
    inputIds.push_back(platform::idOfFile(path));
  }
  bool allWell = true;
  for (const char* path : paths) {
    const std::error_code error = source.open(path);
    if (error) {
      if (error == std::errc::file_too_large) {
        console::errUtf8f(messages::streamTooLong, path);
      } else if (error == std::errc::not_enough_memory) {
        console::errUtf8f(messages::streamWithoutMemory, path);
      } else {
        console::err(messages::cannotOpen);
      }
      summary.inputsNotOpened.push_back(path);
      allWell = false;
      continue;
    }
    // The file opened, whatever its path named before.
    inputIds.push_back(source.id());
    // The cut stands left of `&&`, so it runs even when `allWell` is already false.
    allWell = cutInputFile(path, source, inputIds, buffer, summary) && allWell;
    // Leaves only the identities taken up front, so the list does not grow with each input.
    inputIds.pop_back();
  }
  return allWell;
}
