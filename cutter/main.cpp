#include <cstdio>

#include "cut.h"
#include "file_output.h"
#include "messages.h"

namespace {

// The reader and the buffer of the cuts live for the whole process; the input file is closed
// by the reader's destruction at exit.
D88File reader;
CutBuffer cutBuffer;

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs(messages::usage, stderr);
    return 1;
  }
  if (!reader.open(argv[1])) {
    std::fputs(messages::cannotOpen, stderr);
    return 1;
  }
  FileOutput output(argv[1]);
  // A file that could not be written makes the run fail, so that a script notices.
  return cutEveryImage(reader, cutBuffer, output) ? 0 : 1;
}
