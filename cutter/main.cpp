#include <cstring>

#include "console.h"
#include "cut.h"
#include "messages.h"
#include "output_directory.h"
#include "platform/files.h"
#include "platform/interruption.h"
#include "platform/launch.h"
#include "version.h"

namespace {

// The buffer of the cuts lives for the whole process: one disk's worth, kept out of the stack.
CutBuffer cutBuffer;

// The whole run, with the arguments as UTF-8. Started from Explorer, the files go beside the
// input, and the window waits for Enter before it closes.
int run(int argc, char* argv[]) {
  console::prepare();
  // Only these exact arguments are options; any other is a file name, "./--help" included.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    console::out(messages::usage);
    console::out(messages::help);
    return console::finish("marlsplit") ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    console::outf(messages::version, marlsplitVersion);
    return console::finish("marlsplit") ? 0 : 1;
  }
  const bool ownWindow = launch::startedFromExplorer();
  if (argc != 2) {
    console::err(messages::usage);
    if (ownWindow) {
      launch::hintToDropAFile(argv[0]);
      launch::waitForEnter();
    }
    return 1;
  }
  platform::FileSource input;
  if ((ownWindow && !launch::enterFolderOf(argv[1])) || input.open(argv[1])) {
    console::err(messages::cannotOpen);
    if (ownWindow) {
      launch::waitForEnter();
    }
    return 1;
  }
  D88File reader;
  reader.open(input);
  platform::interruption::install();
  OutputDirectory output(argv[1]);
  // A file that could not be written or is not whole, an input that could not be read in
  // places, or lines that could not be shown make the run fail, so that a script notices;
  // every file is cut all the same.
  const bool allStored = cutEveryImage(reader, cutBuffer, output);
  if (reader.readError()) {
    console::errf(messages::cannotRead, argv[1],
                  reader.readErrorReason().default_error_condition().message().c_str());
  }
  const bool allShown = console::finish("marlsplit");
  if (ownWindow) {
    launch::sayWhereFilesWent();
    launch::waitForEnter();
  }
  return allStored && output.allWhole() && !reader.readError() && allShown ? 0 : 1;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(run)
