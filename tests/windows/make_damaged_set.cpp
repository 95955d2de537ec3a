// Writes the sample set as a damaged dump of it, for the drops under wine: on disk G, the first
// sector of MB702 and of ADPCM marked by the dump with a data CRC error, their bytes misread.
#include <cstdio>
#include <vector>

#include "cutter/catalogue.h"
#include "testimages/d88_builder.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-damaged-set OUTPUT.d88\n", stderr);
    return 1;
  }
  std::vector<d88Build::Bytes> disks;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    d88Build::Image disk = d88Build::setDisk(number);
    for (const char* name : {"MB702", "ADPCM"}) {
      const CutEntry& entry = cutCatalogue[catalogueRowOf(name)];
      for (d88Build::SectorRecord& record : disk.tracks[entry.track]) {
        if (entry.disk == number && record.r == entry.startSector) {
          record.status = 0xB0;
          record.data.assign(record.data.size(), 0xEE);
        }
      }
    }
    disks.push_back(disk.bytes());
  }
  if (!d88Build::writeFile(argv[1], d88Build::concatenate(disks))) {
    std::fprintf(stderr, "make-damaged-set: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
