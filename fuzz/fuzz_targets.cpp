#include "fuzz_targets.h"

#include <initializer_list>

#include "catalogue.h"
#include "cut.h"
#include "d88_file.h"
#include "disk_set.h"

namespace fuzzTargets {

namespace {

D88File reader;
CutBuffer cutBuffer;
unsigned char smallBuffer[diskSet::sectorSize + 4];

// Keeps nothing: the fuzzer looks for faults, not for results.
class DiscardingOutput : public CutOutput {
 public:
  void printLine(const char*) override {}
  bool storeFile(const char*, const unsigned char*, std::int32_t, const CutDamage&) override {
    return true;
  }
};

void openInput(const std::uint8_t* data, std::size_t size) {
  reader.openBytes(data, static_cast<std::int64_t>(size));
  reader.setSectorRange(diskSet::firstSector, diskSet::lastSector);
}

}  // namespace

int scanAndRecognise(const std::uint8_t* data, std::size_t size) {
  openInput(data, size);
  for (std::int32_t index = -1; index <= reader.imageCount(); ++index) {
    reader.selectImage(index);
    diskSet::readDiskNumber(reader, cutBuffer);
  }
  reader.selectImage(d88::maxImages);
  diskSet::readDiskNumber(reader, cutBuffer);
  reader.close();
  return 0;
}

int cutOneImage(const std::uint8_t* data, std::size_t size) {
  openInput(data, size);
  DiscardingOutput output;
  cutImage(reader, 0, cutBuffer, output);
  const std::int32_t number = diskSet::readDiskNumber(reader, cutBuffer);
  if (number > diskSet::highestDiskNumber) {
    cutDisk(reader, number % (diskSet::highestCutDisk + 1), cutBuffer, output);
  }
  reader.close();
  return 0;
}

int listSectors(const std::uint8_t* data, std::size_t size) {
  openInput(data, size);
  reader.selectImage(0);
  // Every track as d88probe lists it, and the limits of a listing on two of them.
  for (std::int32_t track = -1; track <= d88::trackCount; ++track) {
    reader.readSectorIds(track, smallBuffer, diskSet::sectorSize);
  }
  for (std::int32_t track : {0, diskSet::idTrack}) {
    for (std::int32_t maxLength : {0, 6, 64}) {
      reader.readSectorIds(track, smallBuffer, maxLength);
    }
  }
  for (std::int32_t track : {0, 1, diskSet::idTrack, d88::trackCount - 1}) {
    for (std::int32_t maxLength : {1, 17, diskSet::sectorSize}) {
      reader.readSector(track, track / 2, track % 2, diskSet::firstSector, diskSet::sizeCode,
                        smallBuffer, maxLength);
    }
  }
  // A run with a sector number above the range, and one with a size code too large to step.
  reader.readSectors(0, 0, 0, diskSet::lastSector + 1, diskSet::sizeCode, cutBuffer, 4096);
  reader.readSectors(0, 0, 0, diskSet::firstSector, 30, cutBuffer, 4096);
  reader.close();
  return 0;
}

}  // namespace fuzzTargets
