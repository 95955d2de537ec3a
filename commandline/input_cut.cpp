#include "input_cut.h"

#include "console.h"
#include "d88_file.h"
#include "messages.h"
#include "output_directory.h"

bool cutInputFile(const char* path, ByteSource& input, const platform::FileId& inputId,
                  PieceBuffer& buffer, RunSummary& summary) {
  D88File reader;
  reader.open(input);
  OutputDirectory output(inputId);
  const bool allStored = cutEveryImage(reader, buffer, output);
  // These lines name the input as it was given, in UTF-8.
  if (reader.readError()) {
    console::errUtf8f(messages::cannotRead, path,
                      reader.readErrorReason().default_error_condition().message().c_str());
  }
  if (reader.imagesPastReach()) {
    console::errUtf8f(messages::pastReach, path);
  }
  const RunSummary& done = output.summary();
  if (done.disks.empty()) {
    summary.inputsWithoutDisk.push_back(path);
  }
  summary.add(done);
  return allStored && done.filesNotWhole == 0 && !reader.readError();
}
