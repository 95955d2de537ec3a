#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The options of a command line, read as GNU getopt_long reads them, the same on every system:
// options and file names in any order; "--" ends the options; "-" alone is a name; short options
// may be grouped ("-nC out", "-Cout"); a long option may be abbreviated to any prefix that names
// it alone, and takes its value as "--name=VALUE" or "--name VALUE".
namespace options {

struct Option {
  char shortName;        // 0 when it has none
  const char* longName;  // null when it has none
  bool takesValue;
};

// One option as it was met: its row in the table and, when it takes one, its value.
struct Given {
  std::size_t row;
  const char* value;
};

struct CommandLine {
  std::vector<Given> given;           // in the order given
  std::vector<const char*> operands;  // the other arguments, in the order given
  // Empty, or what is wrong, as getopt_long words it ("invalid option -- 'x'").
  std::string mistake;
};

// Reads `arguments` (argv[1] on) against the `count` options of `table`. On the first mistake it
// stops, `mistake` said.
CommandLine read(char* const* arguments, std::size_t argumentCount, const Option* table,
                 std::size_t count);

}  // namespace options
