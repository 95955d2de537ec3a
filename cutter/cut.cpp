#include "cutter/cut.h"
#include "disks/disk_images.h"

#include <cstdio>
#include <cstring>

#include "cutter/cut_lines.h"

namespace {

// Zeros for what the image does not give.
const unsigned char zeroSector[diskSet::sectorSize] = {};

// A piece being read: at most two spans a sector, its bytes and zeros. Sectors copied one
// after another into the buffer make one span, so that a piece read by copies goes out whole.
struct PieceReading {
  ByteSpan spans[2 * pieceSectors];
  SectorState states[pieceSectors];
  std::int32_t spanCount = 0;
  std::int32_t sectorCount = 0;

  void add(const unsigned char* bytes, std::int32_t length) {
    const ByteSpan* last = spanCount > 0 ? &spans[spanCount - 1] : nullptr;
    const bool follows = last != nullptr && last->bytes != zeroSector && bytes != zeroSector &&
                         last->bytes + last->length == bytes;
    if (follows) {
      spans[spanCount - 1].length += length;
    } else {
      spans[spanCount++] = {bytes, length};
    }
  }
  CutPiece piece() const { return {spans, spanCount, states, sectorCount}; }
};

SectorState stateOf(std::int32_t got, std::int32_t asked, bool readFailed, std::int32_t status) {
  if (sectorStatus::isMarkedBad(status)) {
    return SectorState::markedBad;
  }
  if (got == asked) {
    return status == sectorStatus::deletedData ? SectorState::deletedData : SectorState::whole;
  }
  // A sector the input gave part of before a read error holds that part: it is short.
  if (got > 0) {
    return SectorState::shortData;
  }
  return readFailed ? SectorState::unreadable : SectorState::missing;
}

// Reads one sector of the run: where the input holds it while the reader reads in place, into
// `into` otherwise, and so also when the input can no longer be read in place. Returns the
// bytes it gives, with `data` pointed at them.
std::int32_t readRunSector(DiskImages& reader, const diskSet::SectorAddress& at, std::int32_t asked,
                           unsigned char* into, const unsigned char*& data) {
  data = into;
  if (reader.readsInPlace()) {
    const std::int32_t got =
        reader.sectorInPlace(at.track, at.c, at.h, at.r, diskSet::sizeCode, asked, data);
    if (reader.readsInPlace()) {
      return got;
    }
    data = into;
  }
  return reader.readSector(at.track, at.c, at.h, at.r, diskSet::sizeCode, into, asked);
}

bool isGood(SectorState state) {
  return state == SectorState::whole || state == SectorState::deletedData;
}

// The good copy of sector `at`, `asked` bytes, that an earlier image gave: its bytes kept, or
// read again from the image of this input that gave it, the reader then back on the image
// being cut, and copied into `into` (the sector's place in the piece buffer) when it reads
// good. Null when there is none, or it no longer reads good.
const unsigned char* earlierCopy(DiskImages& reader, const EarlierCopies& copies,
                                 const diskSet::SectorAddress& at, std::int32_t asked,
                                 unsigned char* into, CopySource& from) {
  const EarlierCopy copy = copies.copyOf(at, asked);
  from = copy.from;
  if (copy.bytes != nullptr || copy.imageOfThisInput < 0) {
    return copy.bytes;
  }
  // Read apart, so that the image's own bytes in `into` stay as they are when it fails.
  static unsigned char readAgain[diskSet::sectorSize];
  reader.selectImage(copy.imageOfThisInput);
  const std::int32_t got =
      reader.readSector(at.track, at.c, at.h, at.r, diskSet::sizeCode, readAgain, asked);
  const bool good = isGood(stateOf(got, asked, reader.lastReadFailed(), reader.lastSectorStatus()));
  reader.selectImage(copies.currentImage());
  if (!good) {
    return nullptr;
  }
  std::memcpy(into, readAgain, static_cast<std::size_t>(asked));
  return into;
}

// Reads `length` bytes of the run from sector `at` on; notes what the image lacks in `damage`
// and moves `at` past the sectors read. With `copies`, a sector the image lacks is taken from
// an earlier image that gave it good, and one it gives good is noted for the images after.
void readPiece(DiskImages& reader, diskSet::SectorAddress& at, std::int32_t length,
               PieceBuffer& buffer, EarlierCopies* copies, PieceReading& piece, CutDamage& damage) {
  for (std::int32_t done = 0; done < length; done += diskSet::sectorSize) {
    const std::int32_t asked =
        length - done < diskSet::sectorSize ? length - done : diskSet::sectorSize;
    const unsigned char* data = nullptr;
    const std::int32_t got = readRunSector(reader, at, asked, buffer + done, data);
    const std::int32_t status = reader.lastSectorStatus();
    const SectorState state = stateOf(got, asked, reader.lastReadFailed(), status);
    CopySource from{};
    const unsigned char* copy = copies != nullptr && !isGood(state)
                                    ? earlierCopy(reader, *copies, at, asked, buffer + done, from)
                                    : nullptr;
    piece.states[piece.sectorCount++] = copy != nullptr ? SectorState::taken : state;
    if (copy != nullptr) {
      piece.add(copy, asked);
      damage.noteTaken({at.track, at.r, from});
    } else {
      if (got > 0) {
        piece.add(data, got);
      }
      if (got < asked) {
        piece.add(zeroSector, asked - got);
      }
      if (!isGood(state)) {
        damage.note({at.track, at.r, got, asked, state, status});
      } else if (copies != nullptr) {
        copies->keep(at, data, got);
      }
    }
    at = diskSet::nextSector(at);
  }
}

// Reads the run of `entry` a piece at a time and, when the file was begun, hands each piece
// over, until the output asks for the file again from its start.
NextPiece handPieces(DiskImages& reader, const CutEntry& entry, PieceBuffer& buffer,
                     EarlierCopies* copies, bool begun, CutOutput& output, CutDamage& damage) {
  const std::int32_t length = cutLength(entry);
  diskSet::SectorAddress at = diskSet::sectorAt(entry.track, entry.startSector);
  constexpr std::int32_t pieceBytes = sizeof(PieceBuffer);
  for (std::int32_t done = 0; done < length; done += pieceBytes) {
    PieceReading piece;
    readPiece(reader, at, length - done < pieceBytes ? length - done : pieceBytes, buffer, copies,
              piece, damage);
    if (begun && output.storePiece(piece.piece()) == NextPiece::fromTheStart) {
      return NextPiece::fromTheStart;
    }
  }
  return NextPiece::following;
}

}  // namespace

bool cutFile(DiskImages& reader, const CutEntry& entry, PieceBuffer& buffer, CutOutput& output,
             EarlierCopies* copies) {
  char line[64];
  std::snprintf(line, sizeof line, cutLines::cutting, entry.name);
  output.printLine(line);
  const bool begun = output.beginFile(entry.name, cutLength(entry));
  CutDamage damage;
  if (handPieces(reader, entry, buffer, copies, begun, output, damage) == NextPiece::fromTheStart) {
    // Once: the output stores the file anew from the pieces that come now.
    damage = CutDamage{};
    handPieces(reader, entry, buffer, copies, begun, output, damage);
  }
  return begun && output.finishFile(damage);
}

bool cutDisk(DiskImages& reader, std::int32_t diskNumber, PieceBuffer& buffer, CutOutput& output,
             EarlierCopies* copies) {
  bool allStored = true;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk == diskNumber) {
      allStored = cutFile(reader, entry, buffer, output, copies) && allStored;
    }
  }
  return allStored;
}

bool cutImage(DiskImages& reader, std::int32_t index, PieceBuffer& buffer, CutOutput& output,
              EarlierCopies* copies) {
  // A failed selection leaves no image selected, so the read below finds nothing.
  reader.selectImage(index);
  const std::int32_t diskNumber = diskSet::readDiskNumber(reader);
  // A number the drive could not read right may name any disk, and its files would replace
  // those of that disk: the image is not cut.
  if (diskNumber >= 0 && sectorStatus::isMarkedBad(reader.lastSectorStatus())) {
    output.diskNumberMarkedBad(index, diskNumber, reader.lastSectorStatus());
    return false;
  }
  if (!diskSet::isDiskOfSet(diskNumber)) {
    return true;
  }
  output.diskRecognised(diskNumber, index);
  char line[64];
  std::snprintf(line, sizeof line, cutLines::diskRecognised, diskSet::diskLetter(diskNumber));
  output.printLine(line);
  const bool hasFiles = diskNumber <= diskSet::highestCutDisk;
  if (copies != nullptr && hasFiles) {
    copies->beginImage(diskNumber, index);
  }
  return cutDisk(reader, diskNumber, buffer, output, copies);
}

bool cutEveryImage(DiskImages& reader, PieceBuffer& buffer, CutOutput& output,
                   EarlierCopies* copies) {
  bool allStored = true;
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    allStored = cutImage(reader, index, buffer, output, copies) && allStored;
  }
  return allStored;
}
