#pragma once

#include <string>
#include <vector>

#include "console/console.h"

// What the command line asks of a run: its options and files, read as getopt_long reads them.
struct RunOptions {
  bool help = false;
  bool version = false;
  bool dryRun = false;
  const char* directory = nullptr;  // where to cut, or null for the current directory
  console::Encoding encoding = console::Encoding::shiftJis;
  std::vector<const char*> inputs;
  // Empty, or the lines that say what is wrong with the options, the usage last: nothing is
  // cut then.
  std::string mistake;
};

// Reads the `argc` arguments of `argv`, argv[0] the program.
RunOptions readRunOptions(int argc, char* argv[]);
