// Writes a sample file of seven disks A to G laid end to end, made from scratch: every sector
// holds the disk number, its track index and sector number, then a pattern of its own.
#include <cstdio>

#include "d88_builder.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-sample-set OUTPUT.d88\n", stderr);
    return 1;
  }
  if (!d88Build::writeFile(argv[1], d88Build::sampleSet())) {
    std::fprintf(stderr, "make-sample-set: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
