// d88probe: shows what a D88 file holds, image by image, and whether marlsplit would recognise
// each image or why not. Every figure comes from the reader's own calls.
#include <cstring>

#include "console.h"
#include "listing.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "version.h"

namespace {

constexpr char usage[] = "Usage: d88probe [--tracks] FILE...\n";
constexpr char help[] =
    "Shows what each D88 file holds, image by image, whether marlsplit recognises each image\n"
    "as a disk of the set, or why not, and which of its files the image does not hold whole.\n"
    "--tracks adds the sector IDs of every track.\n"
    "Options: --help, --version.\n";

// Probes one file; false when it cannot be opened or read in full.
bool probeFile(const char* path, bool listTracks) {
  platform::FileSource input;
  if (input.open(path)) {
    console::errf("d88probe: cannot open %s\n", escaped(path).c_str());
    return false;
  }
  return listInput(path, input, listTracks);
}

int probe(int argc, char* argv[]) {
  // Only these exact arguments are options; any other is a file name, "./--help" included.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    console::out(usage);
    console::out(help);
    return console::finish("d88probe") ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    console::outf("d88probe %s\n", marlsplitVersion);
    return console::finish("d88probe") ? 0 : 1;
  }
  // An option other than --tracks, or no file after it, is a mistake.
  const bool listTracks = argc >= 2 && std::strcmp(argv[1], "--tracks") == 0;
  const int first = listTracks ? 2 : 1;
  if (argc <= first || (!listTracks && std::strncmp(argv[1], "--", 2) == 0)) {
    console::err(usage);
    return 1;
  }
  bool allWell = true;
  for (int i = first; i < argc; ++i) {
    allWell = probeFile(argv[i], listTracks) && allWell;
  }
  return console::finish("d88probe") && allWell ? 0 : 1;
}

// The whole run, with the arguments as UTF-8. Started from Explorer, the window waits for
// Enter before it closes.
int run(int argc, char* argv[]) {
  console::prepare();
  const bool ownWindow = launch::startedFromExplorer();
  const int status = probe(argc, argv);
  if (ownWindow) {
    launch::waitForEnter();
  }
  return status;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(run)
