#include <cstdio>

#include "cut.h"
#include "disk_set.h"
#include "messages.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs(messages::usage, stderr);
    return 1;
  }
  if (!reader.open(argv[1])) {
    std::fputs(messages::cannotOpen, stderr);
    return 1;
  }
  protectInputFile(argv[1]);
  const std::int32_t imageCount = reader.imageCount();
  reader.setSectorRange(diskSet::firstSector, diskSet::lastSector);
  bool allWritten = true;
  for (std::int32_t index = 0; index < imageCount; ++index) {
    // A failed selection leaves no image selected, so the read below finds nothing.
    reader.selectImage(index);
    if (reader.readSector(diskSet::idTrack, diskSet::idCylinder, diskSet::idHead, diskSet::idSector,
                          diskSet::sizeCode, cutBuffer, 1) == 0) {
      continue;
    }
    const std::int32_t diskNumber = cutBuffer[0];
    if (diskNumber > diskSet::highestDiskNumber) {
      continue;
    }
    std::printf(messages::diskRecognised, 'A' + diskNumber);
    allWritten = cutDisk(diskNumber) && allWritten;
  }
  // A file that could not be written makes the run fail, so that a script notices.
  return allWritten ? 0 : 1;
}
