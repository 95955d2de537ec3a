#include <cstdio>

#include "d88_file.h"
#include "disk_set.h"
#include "messages.h"

namespace {

// The reader of the input file, for the whole life of the process; its destruction at exit
// closes the file.
D88File disk;

// Target of every read: the identification byte, and later each file's sectors.
unsigned char cutBuffer[diskSet::diskBytes];

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs(messages::usage, stderr);
    return 1;
  }
  if (!disk.open(argv[1])) {
    std::fputs(messages::cannotOpen, stderr);
    return 1;
  }
  const std::int32_t imageCount = disk.imageCount();
  disk.setSectorRange(diskSet::firstSector, diskSet::lastSector);
  for (std::int32_t index = 0; index < imageCount; ++index) {
    // A failed selection leaves no image selected, so the read below finds nothing.
    disk.selectImage(index);
    if (disk.readSector(diskSet::idTrack, diskSet::idCylinder, diskSet::idHead, diskSet::idSector,
                        diskSet::sizeCode, cutBuffer, 1) == 0) {
      continue;
    }
    const std::int32_t diskNumber = cutBuffer[0];
    if (diskNumber > diskSet::highestDiskNumber) {
      continue;
    }
    std::printf(messages::diskRecognised, 'A' + diskNumber);
  }
  return 0;
}
