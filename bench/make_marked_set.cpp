// Writes the sample set as a second, damaged dump of it: sector 1 of every track of every disk
// marked by the dump with a data CRC error, so that a run over both dumps makes every file of the
// second whole with sectors the first gave.
#include <cstdio>
#include <vector>

#include "testimages/d88_builder.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-marked-set OUTPUT.d88\n", stderr);
    return 1;
  }
  std::vector<d88Build::Bytes> disks;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    d88Build::Image disk = d88Build::setDisk(number);
    for (auto& [track, records] : disk.tracks) {
      records.front().status = 0xB0;
    }
    disks.push_back(disk.bytes());
  }
  if (!d88Build::writeFile(argv[1], d88Build::concatenate(disks))) {
    std::fprintf(stderr, "make-marked-set: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
