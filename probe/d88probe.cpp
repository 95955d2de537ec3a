// d88probe: shows what a D88 file holds, image by image, and whether marlsplit would recognise
// each image or why not. Every figure comes from the reader's own calls.
#include <cstring>

#include "console.h"
#include "file_facts.h"
#include "json_report.h"
#include "listing.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "version.h"

namespace {

constexpr char usage[] = "Usage: d88probe [--tracks] [--json] FILE...\n";
constexpr char help[] =
    "Shows what each D88 file holds, image by image, whether marlsplit recognises each image\n"
    "as a disk of the set, or why not, and which of its files the image does not hold whole.\n"
    "--tracks adds the sector IDs of every track; --json writes the same facts as one JSON\n"
    "document for all the files.\n"
    "Options: --help, --version.\n";

// What the arguments ask for: the files from `firstFile` on, shown as asked.
struct Arguments {
  enum class Action { probe, help, version, wrong };
  Action action = Action::wrong;
  bool tracks = false;
  bool json = false;
  int firstFile = 1;
};

// Only these exact arguments are options: --help or --version alone, or --tracks and --json,
// each at most once and in either order, before the files. Any other argument is a file name,
// "./--help" included, but one that starts with "--" right after the options is a mistake.
Arguments argumentsOf(int argc, char* argv[]) {
  Arguments arguments;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    arguments.action = Arguments::Action::help;
    return arguments;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    arguments.action = Arguments::Action::version;
    return arguments;
  }
  int next = 1;
  for (; next < argc; ++next) {
    if (!arguments.tracks && std::strcmp(argv[next], "--tracks") == 0) {
      arguments.tracks = true;
    } else if (!arguments.json && std::strcmp(argv[next], "--json") == 0) {
      arguments.json = true;
    } else {
      break;
    }
  }
  arguments.firstFile = next;
  const bool filesFollow = next < argc && std::strncmp(argv[next], "--", 2) != 0;
  arguments.action = filesFollow ? Arguments::Action::probe : Arguments::Action::wrong;
  return arguments;
}

// Who reads the report: a person where the output shows text (a terminal, a console window),
// in Japanese too in a window of its own or where the user reads Japanese; a script otherwise.
Reader readerOf(bool ownWindow) {
  if (!console::showsUnicode()) {
    return Reader::script;
  }
  return ownWindow || platform::console::userReadsJapanese() ? Reader::japanesePerson
                                                             : Reader::person;
}

// Probes each file in turn, as a listing or as entries of the JSON document; false when any
// cannot be opened or read in full.
bool probeFiles(const Arguments& arguments, int argc, char* argv[], Reader reader) {
  if (arguments.json) {
    console::outUtf8(jsonReport::opening);
  }
  bool allWell = true;
  bool first = true;
  for (int i = arguments.firstFile; i < argc; ++i) {
    platform::FileSource input;
    if (input.open(argv[i])) {
      console::errf("d88probe: cannot open %s\n", escaped(argv[i]).c_str());
      allWell = false;
      continue;
    }
    const FileFacts facts = factsOf(argv[i], input, arguments.tracks);
    if (arguments.json) {
      console::outUtf8(jsonReport::entryOf(facts, first).c_str());
      first = false;
    } else {
      printListing(facts, reader);
    }
    allWell = checkReadInFull(facts) && allWell;
  }
  if (arguments.json) {
    console::outUtf8(jsonReport::closing);
  }
  return allWell;
}

int probe(int argc, char* argv[], bool ownWindow) {
  const Arguments arguments = argumentsOf(argc, argv);
  switch (arguments.action) {
    case Arguments::Action::help:
      console::out(usage);
      console::out(help);
      break;
    case Arguments::Action::version:
      console::outf("d88probe %s\n", marlsplitVersion);
      break;
    case Arguments::Action::wrong:
      console::err(usage);
      // A double-click without a file: what to do instead.
      if (ownWindow && argc < 2) {
        launch::hintToDropAFile(argv[0]);
      }
      return 1;
    case Arguments::Action::probe: {
      const bool allWell = probeFiles(arguments, argc, argv, readerOf(ownWindow));
      return console::finish("d88probe") && allWell ? 0 : 1;
    }
  }
  return console::finish("d88probe") ? 0 : 1;
}

// The whole run, with the arguments as UTF-8. Started from Explorer, the window waits for
// Enter before it closes.
int run(int argc, char* argv[]) {
  console::prepare();
  const bool ownWindow = launch::startedFromExplorer();
  const int status = probe(argc, argv, ownWindow);
  if (ownWindow) {
    launch::waitForEnter();
  }
  return status;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(run)
