#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "console.h"
#include "input_cut.h"
#include "messages.h"
#include "platform/files.h"
#include "platform/interruption.h"
#include "platform/launch.h"
#include "version.h"

namespace {

// The buffer of the cuts lives for the whole process, kept out of the stack.
PieceBuffer pieceBuffer;

// The inputs in the order they are cut. Started from Explorer, they are taken in name order,
// so that the result does not depend on which of several dropped files was clicked.
std::vector<const char*> inputsOf(int argc, char* argv[], bool ownWindow) {
  std::vector<const char*> inputs(argv + 1, argv + argc);
  if (ownWindow) {
    std::sort(inputs.begin(), inputs.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  }
  return inputs;
}

// The source every input is read through, each in turn. It is never destroyed: the last input
// stays open until the process ends and goes with it, as a mapping of it goes at no cost of its
// own then, where unmapping it first is a measurable part of a whole run.
platform::FileSource& inputSource() {
  static platform::FileSource* const source = new platform::FileSource;
  return *source;
}

// The whole run, with the arguments as UTF-8. Started from Explorer, the files go beside the
// first input, and the window says what happened and waits for Enter before it closes.
int run(int argc, char* argv[]) {
  console::prepare();
  // Only these exact arguments are options; any other is a file name, "./--help" included.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    console::out(messages::help);
    return console::finish("marlsplit") ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    console::outf(messages::version, marlsplitVersion);
    return console::finish("marlsplit") ? 0 : 1;
  }
  const bool ownWindow = launch::startedFromExplorer();
  if (argc < 2) {
    console::err(messages::usage);
    if (ownWindow) {
      launch::hintToDropAFile(argv[0]);
      launch::waitForEnter();
    }
    return 1;
  }
  const std::vector<const char*> inputs = inputsOf(argc, argv, ownWindow);
  if (ownWindow && !launch::enterFolderOf(inputs.front())) {
    console::err(messages::cannotOpen);
    launch::waitForEnter();
    return 1;
  }
  // Before any input is opened, so that even a run waiting on a pipe ends cleanly.
  platform::interruption::install();
  RunSummary summary;
  // A file that could not be written or is not whole, an input that could not be opened or
  // read in places, or lines that could not be shown make the run fail, so that a script
  // notices; every file is cut all the same.
  const bool allWell = cutInputs(inputs, inputSource(), pieceBuffer, summary);
  const bool allShown = console::finish("marlsplit");
  if (ownWindow) {
    launch::sayInWindow(closingLines(summary, launch::workingFolder()));
    launch::waitForEnter();
  }
  return allWell && allShown ? 0 : 1;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(run)
