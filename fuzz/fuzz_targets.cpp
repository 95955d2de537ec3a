#include "fuzz_targets.h"

#include <cstdlib>
#include <cstring>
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
unsigned char otherBuffer[diskSet::sectorSize + 4];

// What no read may leave where it did not write.
constexpr unsigned char untouched = 0xA5;

// Ends the run at once when something that must hold does not, so that the fuzzer, and every
// replay of its inputs, reports it.
void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// A sector's worth of marks and more, to compare with in one call: a loop over the bytes would
// have the fuzzer's instrumentation count every comparison, at a cost far above the reads'.
struct Marks {
  unsigned char bytes[diskSet::sectorSize + 4];
  Marks() { std::memset(bytes, untouched, sizeof bytes); }
};

bool allUntouched(const unsigned char* bytes, std::size_t count) {
  static const Marks marks;
  return count <= sizeof marks.bytes && std::memcmp(bytes, marks.bytes, count) == 0;
}

// Keeps no file, but checks each: it is one of the catalogue's lengths, the cut wrote nothing
// in the sector's worth of bytes past it, and its damage adds up. What the cut wrote is marked
// again for the next one, so that the whole buffer is marked between cuts at the cost of one
// file's bytes.
class CheckingOutput : public CutOutput {
 public:
  CheckingOutput() {
    static const bool marked = (std::memset(cutBuffer, untouched, sizeof cutBuffer), true);
    static_cast<void>(marked);
  }

  void printLine(const char*) override {}
  bool storeFile(const char*, const unsigned char* bytes, std::int32_t length,
                 const CutDamage& damage) override {
    check(bytes == cutBuffer && length > 0 && length + diskSet::sectorSize <= diskSet::diskBytes);
    check(allUntouched(cutBuffer + length, diskSet::sectorSize));
    check(damage.gapCount >= 0 && damage.gapCount <= CutDamage::maxGaps);
    std::int32_t zeros = 0;
    for (std::int32_t i = 0; i < damage.gapCount; ++i) {
      const SectorGap& gap = damage.gaps[i];
      check(gap.bytesRead >= 0 && gap.bytesRead < gap.bytesAsked);
      zeros += gap.bytesAsked - gap.bytesRead;
    }
    check(zeros == damage.zeroBytes && zeros <= length);
    std::memset(cutBuffer, untouched, static_cast<std::size_t>(length));
    return true;
  }
};

// Reads a sector twice, with another read between: never more than asked, nothing written
// past what it returns, and both reads the same.
void readTwice(std::int32_t track, std::int32_t r, std::int32_t maxLength) {
  const std::int32_t c = track / 2, h = track % 2, n = diskSet::sizeCode;
  std::memset(smallBuffer, untouched, sizeof smallBuffer);
  const std::int32_t got = reader.readSector(track, c, h, r, n, smallBuffer, maxLength);
  check(got >= 0 && got <= maxLength);
  check(allUntouched(smallBuffer + got, sizeof smallBuffer - static_cast<std::size_t>(got)));
  reader.readSector(diskSet::idTrack, diskSet::idCylinder, diskSet::idHead, diskSet::idSector, n,
                    otherBuffer, diskSet::sectorSize);
  std::memset(otherBuffer, untouched, sizeof otherBuffer);
  check(reader.readSector(track, c, h, r, n, otherBuffer, maxLength) == got);
  check(std::memcmp(smallBuffer, otherBuffer, static_cast<std::size_t>(got)) == 0);
}

void openInput(const std::uint8_t* data, std::size_t size) {
  reader.openBytes(data, static_cast<std::int64_t>(size));
  reader.setSectorRange(diskSet::firstSector, diskSet::lastSector);
}

}  // namespace

int scanAndRecognise(const std::uint8_t* data, std::size_t size) {
  openInput(data, size);
  check(reader.imageCount() >= 0 && reader.imageCount() <= d88::maxImages);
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
  CheckingOutput output;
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
    const std::int32_t listed = reader.readSectorIds(track, smallBuffer, diskSet::sectorSize);
    check(listed >= 0 && listed % 4 == 0 && listed <= diskSet::sectorSize + 3);
  }
  for (std::int32_t track : {0, diskSet::idTrack}) {
    for (std::int32_t maxLength : {0, 6, 64}) {
      std::memset(smallBuffer, untouched, sizeof smallBuffer);
      const std::int32_t listed = reader.readSectorIds(track, smallBuffer, maxLength);
      check(listed >= 0 && listed % 4 == 0 && listed < maxLength + 4);
      check(allUntouched(smallBuffer + listed,
                         sizeof smallBuffer - static_cast<std::size_t>(listed)));
    }
  }
  for (std::int32_t track : {0, 1, diskSet::idTrack, d88::trackCount - 1}) {
    for (std::int32_t maxLength : {1, 17, diskSet::sectorSize}) {
      readTwice(track, diskSet::firstSector, maxLength);
    }
  }
  // A run with a sector number above the range, and one with a size code too large to step.
  reader.readSectors(0, 0, 0, diskSet::lastSector + 1, diskSet::sizeCode, cutBuffer, 4096);
  reader.readSectors(0, 0, 0, diskSet::firstSector, 30, cutBuffer, 4096);
  reader.close();
  return 0;
}

}  // namespace fuzzTargets
