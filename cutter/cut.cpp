#include "cut.h"

#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "messages.h"

namespace {

bool cut(D88File& reader, CutBuffer& buffer, CutOutput& output, const char* name,
         std::int32_t track, std::int32_t startSector, std::int32_t length) {
  readCutRun(reader, track, startSector, length, buffer);
  char line[64];
  std::snprintf(line, sizeof line, messages::cutting, name);
  output.printLine(line);
  return output.storeFile(name, buffer, length);
}

}  // namespace

std::int32_t readCutRun(D88File& reader, std::int32_t track, std::int32_t startSector,
                        std::int32_t length, CutBuffer& buffer) {
  std::memset(buffer, 0, static_cast<std::size_t>(length));
  return reader.readSectors(track, track / 2, track % 2, startSector, diskSet::sizeCode, buffer,
                            length);
}

bool cutSectors(D88File& reader, CutBuffer& buffer, CutOutput& output, const char* name,
                std::int32_t track, std::int32_t startSector, std::int32_t count) {
  return cut(reader, buffer, output, name, track, startSector, count * diskSet::sectorSize);
}

bool cutHalfSector(D88File& reader, CutBuffer& buffer, CutOutput& output, const char* name,
                   std::int32_t track, std::int32_t sector) {
  return cut(reader, buffer, output, name, track, sector, diskSet::sectorSize / 2);
}

bool cutDisk(D88File& reader, std::int32_t diskNumber, CutBuffer& buffer, CutOutput& output) {
  bool allStored = true;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk != diskNumber) {
      continue;
    }
    const bool stored =
        entry.kind == CutKind::halfSector
            ? cutHalfSector(reader, buffer, output, entry.name, entry.track, entry.startSector)
            : cutSectors(reader, buffer, output, entry.name, entry.track, entry.startSector,
                         entry.sectorCount);
    allStored = stored && allStored;
  }
  return allStored;
}

bool cutImage(D88File& reader, std::int32_t index, CutBuffer& buffer, CutOutput& output) {
  // A failed selection leaves no image selected, so the read below finds nothing.
  reader.selectImage(index);
  const std::int32_t diskNumber = diskSet::readDiskNumber(reader, buffer);
  if (diskNumber < 0 || diskNumber > diskSet::highestDiskNumber) {
    return true;
  }
  char line[64];
  std::snprintf(line, sizeof line, messages::diskRecognised, diskSet::diskLetter(diskNumber));
  output.printLine(line);
  return cutDisk(reader, diskNumber, buffer, output);
}

bool cutEveryImage(D88File& reader, CutBuffer& buffer, CutOutput& output) {
  const std::int32_t imageCount = reader.imageCount();
  reader.setSectorRange(diskSet::firstSector, diskSet::lastSector);
  bool allStored = true;
  for (std::int32_t index = 0; index < imageCount; ++index) {
    allStored = cutImage(reader, index, buffer, output) && allStored;
  }
  return allStored;
}
