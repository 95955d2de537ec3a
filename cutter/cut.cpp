#include "cutter/cut.h"

#include <cstdio>
#include <cstring>

#include "images/disk_images.h"
#include "texts/english.h"
#include "texts/japanese.h"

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

bool isGood(SectorState state) {
  return state == SectorState::whole || state == SectorState::deletedData;
}

// The good copy of sector `at`, `asked` bytes, that an earlier image gave: its bytes kept, or
// read again, apart, from the image of this input that gave it, into `buffers.again` or where the
// input holds them (`readAgain` then tells so). Null when there is none, or it no longer reads
// good.
const unsigned char* readEarlier(Combining& combining, const diskSet::SectorAddress& at,
                                 std::int32_t asked, CutBuffers& buffers, CopySource& from,
                                 bool& readAgain) {
  const EarlierCopy copy = combining.copies.copyOf(at, asked);
  from = copy.from;
  readAgain = copy.bytes == nullptr && copy.imageOfThisInput >= 0;
  if (!readAgain) {
    return copy.bytes;
  }
  DiskImages& again = combining.again.images();
  again.selectImage(copy.imageOfThisInput);
  const DiskImages::SectorRead read =
      again.sector(at.track, at.c, at.h, at.r, diskSet::sizeCode, buffers.again, asked);
  return isGood(stateOf(read.length, asked, read.failed, read.status)) ? read.bytes : nullptr;
}

// The same, a copy read again copied into `into` (the sector's place in the piece), so that it
// lasts until the piece is stored; the image's own bytes there stay when there is none.
const unsigned char* earlierCopy(Combining& combining, const diskSet::SectorAddress& at,
                                 std::int32_t asked, CutBuffers& buffers, unsigned char* into,
                                 CopySource& from) {
  bool readAgain = false;
  const unsigned char* bytes = readEarlier(combining, at, asked, buffers, from, readAgain);
  if (bytes == nullptr || !readAgain) {
    return bytes;
  }
  std::memcpy(into, bytes, static_cast<std::size_t>(asked));
  return into;
}

// Counts the good read `data` of sector `at` among the run's good reads of it, noting in the
// damage where they differ. Null when the image's own bytes stand; otherwise the version more
// reads give, read as earlierCopy reads it, unless it no longer reads good.
const unsigned char* otherVersion(Combining& combining, const diskSet::SectorAddress& at,
                                  const unsigned char* data, std::int32_t length,
                                  CutBuffers& buffers, unsigned char* into) {
  // The copy of the sector's first read, read again when the second comes.
  struct FirstCopy : KeptCopyReader {
    Combining& combining;
    const diskSet::SectorAddress& at;
    CutBuffers& buffers;
    FirstCopy(Combining& c, const diskSet::SectorAddress& a, CutBuffers& b)
        : combining(c), at(a), buffers(b) {}
    const unsigned char* readKept(std::int32_t length) override {
      CopySource from{};
      bool readAgain = false;
      return readEarlier(combining, at, length, buffers, from, readAgain);
    }
  } first(combining, at, buffers);
  EarlierCopies& copies = combining.copies;
  const GoodReads reads = copies.keep(at, data, length, first);
  if (!reads.differ()) {
    return nullptr;
  }
  CopySource from{};
  const unsigned char* copy =
      reads.ownKept ? nullptr : earlierCopy(combining, at, length, buffers, into, from);
  if (copy != nullptr) {
    buffers.damage.noteConflict({at.track, at.r, from, reads.keptAgreeing, reads.reads, true});
  } else {
    buffers.damage.noteConflict(
        {at.track, at.r, copies.current(), reads.ownAgreeing, reads.reads, false});
  }
  return copy;
}

// Reads `length` bytes of the run from sector `at` on; notes what the image lacks in the damage
// and moves `at` past the sectors read. Combining, a sector the image lacks is taken from an
// earlier image that gave it good, and one it gives good is counted among the good reads of it,
// for the images after, and taken from another image where more of them give another version.
void readPiece(DiskImages& images, diskSet::SectorAddress& at, std::int32_t length,
               CutBuffers& buffers, Combining* combining, PieceReading& piece) {
  for (std::int32_t done = 0; done < length; done += diskSet::sectorSize) {
    const std::int32_t asked =
        length - done < diskSet::sectorSize ? length - done : diskSet::sectorSize;
    unsigned char* into = buffers.piece + done;
    const DiskImages::SectorRead read =
        images.sector(at.track, at.c, at.h, at.r, diskSet::sizeCode, into, asked);
    const unsigned char* data = read.bytes;
    const std::int32_t got = read.length;
    const SectorState state = stateOf(got, asked, read.failed, read.status);
    const SectorGap gap{at.track, at.r, got, asked, state, read.status};
    if (isGood(state)) {
      if (state == SectorState::deletedData) {
        buffers.damage.noteDeleted(gap);
      }
      const unsigned char* other =
          combining != nullptr ? otherVersion(*combining, at, data, got, buffers, into) : nullptr;
      piece.states[piece.sectorCount++] = other != nullptr ? SectorState::taken : state;
      piece.add(other != nullptr ? other : data, got);
    } else {
      CopySource from{};
      const unsigned char* copy =
          combining != nullptr ? earlierCopy(*combining, at, asked, buffers, into, from) : nullptr;
      piece.states[piece.sectorCount++] = copy != nullptr ? SectorState::taken : state;
      if (copy != nullptr) {
        piece.add(copy, asked);
        buffers.damage.noteTaken({at.track, at.r, from}, gap);
        const GoodReads reads = combining->copies.standing(at);
        if (reads.differ()) {
          buffers.damage.noteConflict(
              {at.track, at.r, from, reads.keptAgreeing, reads.reads, false});
        }
      } else {
        if (got > 0) {
          piece.add(data, got);
        }
        if (got < asked) {
          piece.add(zeroSector, asked - got);
        }
        buffers.damage.note(gap);
      }
    }
    at = diskSet::nextSector(at);
  }
}

// Reads the run of `entry` a piece at a time and, when the file was begun, hands each piece
// over, until the output asks for the file again from its start.
NextPiece handPieces(DiskImages& images, const CutEntry& entry, CutBuffers& buffers,
                     Combining* combining, bool begun, CutOutput& output) {
  const std::int32_t length = cutLength(entry);
  diskSet::SectorAddress at = diskSet::sectorAt(entry.track, entry.startSector);
  constexpr std::int32_t pieceBytes = sizeof buffers.piece;
  buffers.damage.clear();
  for (std::int32_t done = 0; done < length; done += pieceBytes) {
    PieceReading piece;
    readPiece(images, at, length - done < pieceBytes ? length - done : pieceBytes, buffers,
              combining, piece);
    if (begun && output.storePiece(piece.piece()) == NextPiece::fromTheStart) {
      return NextPiece::fromTheStart;
    }
  }
  return NextPiece::following;
}

}  // namespace

bool cutFile(DiskImages& images, const CutEntry& entry, CutBuffers& buffers, CutOutput& output,
             Combining* combining) {
  char line[64];
  std::snprintf(line, sizeof line, english::cutting, entry.name);
  output.printLine(line);
  const bool begun = output.beginFile(entry);
  if (handPieces(images, entry, buffers, combining, begun, output) == NextPiece::fromTheStart) {
    // Once: the output stores the file anew from the pieces that come now.
    handPieces(images, entry, buffers, combining, begun, output);
  }
  return begun && output.finishFile(buffers.damage);
}

bool cutDisk(DiskImages& images, std::int32_t diskNumber, CutBuffers& buffers, CutOutput& output,
             Combining* combining) {
  bool allStored = true;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk == diskNumber) {
      allStored = cutFile(images, entry, buffers, output, combining) && allStored;
    }
  }
  return allStored;
}

bool cutImage(DiskImages& images, std::int32_t index, const recognition::Reason& reason,
              CutBuffers& buffers, CutOutput& output, Combining* combining) {
  // A failed selection leaves no image selected, so the reads below find nothing.
  images.selectImage(index);
  // A number the drive could not read right may name any disk, and its files would replace
  // those of that disk: the image is not cut.
  if (reason.verdict == recognition::Verdict::numberMarkedBad) {
    output.diskNumberMarkedBad(index, reason.number, reason.status);
    return false;
  }
  if (!reason.isRecognised()) {
    return true;
  }
  const std::int32_t diskNumber = reason.number;
  output.diskRecognised(diskNumber, index, images.imagesAreRevolutions());
  char line[64];
  std::snprintf(line, sizeof line, japanese::diskRecognised, diskSet::diskLetter(diskNumber));
  output.printLine(line);
  if (combining != nullptr && diskNumber <= diskSet::highestCutDisk) {
    combining->copies.beginImage(diskNumber, index);
  }
  return cutDisk(images, diskNumber, buffers, output, combining);
}
