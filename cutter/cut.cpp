#include "cut.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue.h"
#include "messages.h"

namespace {

// Zeros for what the image does not give, when sectors are stored where the input holds them.
const unsigned char zeroSector[diskSet::sectorSize] = {};

// A piece of a file stored from where the input holds it: at most this many sectors, each a
// span of the input and, where the image gives less than a sector, a span of zeros.
constexpr std::int32_t inPlacePieceSectors = 32;
using PieceSpans = ByteSpan[2 * inPlacePieceSectors];

// Reads `length` bytes of the run from sector (track, c, h, r) on, with zeros where the image
// gives less, notes those sectors in `damage` and moves the address past them. The bytes are
// copied into `into`, or, when `spans` is given, left where the input holds them and listed
// there: returns the count of spans then.
std::int32_t readRunPart(D88File& reader, std::int32_t& track, std::int32_t& c, std::int32_t& h,
                         std::int32_t& r, std::int32_t length, unsigned char* into, ByteSpan* spans,
                         CutDamage& damage) {
  std::int32_t count = 0;
  for (std::int32_t done = 0; done < length; done += diskSet::sectorSize) {
    const std::int32_t step =
        length - done < diskSet::sectorSize ? length - done : diskSet::sectorSize;
    const unsigned char* data = nullptr;
    const std::int32_t got =
        spans != nullptr ? reader.sectorInPlace(track, c, h, r, diskSet::sizeCode, step, data)
                         : reader.readSector(track, c, h, r, diskSet::sizeCode, into + done, step);
    if (spans != nullptr && got > 0) {
      spans[count++] = {data, got};
    }
    if (got < step) {
      // Only what the image did not give is zeroed: the rest of the run is written once.
      if (spans != nullptr) {
        spans[count++] = {zeroSector, step - got};
      } else {
        std::memset(into + done + got, 0, static_cast<std::size_t>(step - got));
      }
      if (damage.gapCount < CutDamage::maxGaps) {
        damage.gaps[damage.gapCount++] = {track, r, got, step};
        damage.zeroBytes += step - got;
      }
    }
    reader.stepToNextSector(track, c, h, r);
  }
  return count;
}

bool cut(D88File& reader, CutBuffer& buffer, CutOutput& output, const char* name,
         std::int32_t track, std::int32_t startSector, std::int32_t length) {
  CutDamage damage;
  std::int32_t piece = output.pieceBytes() / diskSet::sectorSize * diskSet::sectorSize;
  if (piece <= 0 || piece > diskSet::diskBytes) {
    readCutRun(reader, track, startSector, length, buffer, damage);
    char line[64];
    std::snprintf(line, sizeof line, messages::cutting, name);
    output.printLine(line);
    return output.storeFile(name, buffer, length, damage);
  }
  // The file goes out as it is read, one piece at a time: from where the input holds it when
  // the reader reads it in place, so that no byte is copied on the way, or else through the
  // start of the buffer, so that no more memory is touched than one piece. Every sector is read
  // even when the file cannot be stored, so that a read error there is still noticed.
  char line[64];
  std::snprintf(line, sizeof line, messages::cutting, name);
  output.printLine(line);
  const bool begun = output.beginFile(name, length);
  PieceSpans spans;
  const bool inPlace = reader.readsInPlace();
  if (inPlace && piece > inPlacePieceSectors * diskSet::sectorSize) {
    piece = inPlacePieceSectors * diskSet::sectorSize;
  }
  damage.gapCount = 0;
  damage.zeroBytes = 0;
  std::int32_t c = track / 2, h = track % 2, r = startSector;
  for (std::int32_t done = 0; done < length; done += piece) {
    const std::int32_t part = length - done < piece ? length - done : piece;
    std::int32_t count =
        readRunPart(reader, track, c, h, r, part, buffer, inPlace ? spans : nullptr, damage);
    if (!inPlace) {
      spans[0] = {buffer, part};
      count = 1;
    }
    if (begun) {
      output.storePiece(spans, count);
    }
  }
  return begun && output.finishFile(damage);
}

// Whether gap `next` is the sector right after gap `gap` in a run of the set's numbering.
bool isNextInRun(const SectorGap& gap, const SectorGap& next) {
  return gap.sector == diskSet::lastSector
             ? next.track == gap.track + 1 && next.sector == diskSet::firstSector
             : next.track == gap.track && next.sector == gap.sector + 1;
}

// "track 7 sector 1", as the damage is described.
std::string sectorName(const SectorGap& gap) {
  return "track " + std::to_string(gap.track) + " sector " + std::to_string(gap.sector);
}

}  // namespace

std::string describeDamage(const CutDamage& damage) {
  std::string text;
  for (std::int32_t i = 0; i < damage.gapCount; ++i) {
    const SectorGap& gap = damage.gaps[i];
    text += text.empty() ? "" : ", ";
    if (gap.bytesRead > 0) {
      text += sectorName(gap) + " short (" + std::to_string(gap.bytesRead) + " of " +
              std::to_string(gap.bytesAsked) + " bytes)";
      continue;
    }
    // Missing sectors that follow one another in the run are named as one stretch.
    std::int32_t last = i;
    while (last + 1 < damage.gapCount && damage.gaps[last + 1].bytesRead == 0 &&
           isNextInRun(damage.gaps[last], damage.gaps[last + 1])) {
      ++last;
    }
    text += sectorName(gap);
    if (last > i) {
      text += " to " + sectorName(damage.gaps[last]);
      i = last;
    }
    text += " missing";
  }
  return text;
}

void readCutRun(D88File& reader, std::int32_t track, std::int32_t startSector, std::int32_t length,
                CutBuffer& buffer, CutDamage& damage) {
  damage.gapCount = 0;
  damage.zeroBytes = 0;
  std::int32_t c = track / 2, h = track % 2;
  readRunPart(reader, track, c, h, startSector, length, buffer, nullptr, damage);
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
  output.diskRecognised(diskNumber);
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
