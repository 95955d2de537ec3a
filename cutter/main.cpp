#include "console.h"
#include "cut.h"
#include "file_output.h"
#include "messages.h"
#include "output_file.h"

namespace {

// The reader and the buffer of the cuts live for the whole process; the input file is closed
// by the reader's destruction at exit.
D88File reader;
CutBuffer cutBuffer;

}  // namespace

int main(int argc, char* argv[]) {
  console::prepare();
  if (argc != 2) {
    console::err(messages::usage);
    return 1;
  }
  if (!reader.open(argv[1])) {
    console::err(messages::cannotOpen);
    return 1;
  }
  OutputFile::cleanupOnInterrupt();
  FileOutput output(argv[1]);
  // A file that could not be written, or lines that could not be shown, make the run fail, so
  // that a script notices; every file is cut all the same.
  const bool allStored = cutEveryImage(reader, cutBuffer, output);
  const bool allShown = console::finish("marlsplit");
  return allStored && allShown ? 0 : 1;
}
