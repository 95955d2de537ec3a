// Writes a sample file of seven disks A to G laid end to end, made from scratch: every sector
// holds the disk number, its track index and sector number, then a pattern of its own.
#include <cstdio>
#include <cstring>

#include "testimages/d88_builder.h"

int main(int argc, char* argv[]) {
  constexpr char usage[] = "Usage: make-sample-set OUTPUT.d88\n";
  // Only this exact argument is an option; any other is the name of the file to write.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    std::fputs(
        "Writes the project's own sample set of the seven disks A to G, laid end to end, to\n"
        "OUTPUT.d88: every sector holds its disk number, track index and sector number, then a\n"
        "pattern of its own. A file named --help is written as ./--help.\n",
        stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 2) {
    std::fputs(usage, stderr);
    return 1;
  }
  if (!d88Build::writeFile(argv[1], d88Build::sampleSet())) {
    std::fprintf(stderr, "make-sample-set: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
