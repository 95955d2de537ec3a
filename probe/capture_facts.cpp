#include "probe/capture_facts.h"

#include <cstring>
#include <utility>

#include "images/disk_images.h"

namespace {

// The cells read over every revolution stop at this many for every byte of the file and a few
// more, so that a file whose tracks point at the same flux again and again is read in time linear
// in its size. A capture's revolutions read in far fewer.
constexpr std::int64_t cellsPerByte = FluxImages::identifyingCellsPerByte;
constexpr std::int64_t cellsBefore = FluxImages::identifyingCellsBefore;

// What a read gave, to tell reads of a sector apart: its status, its length and its bytes' CRC.
struct ReadSignature {
  std::int32_t status;
  std::int32_t length;
  std::uint16_t crc;

  bool operator==(const ReadSignature& other) const {
    return status == other.status && length == other.length && crc == other.crc;
  }
};

ReadSignature signatureOf(const mfm::Track& track, const mfm::Record& record) {
  return {record.status, record.length,
          mfm::crc16(0xFFFF, track.data + record.dataAt, record.length)};
}

// The signatures of a sector's first good read and first bad one.
struct FirstReads {
  ReadSignature good;
  ReadSignature bad;
};

// Notes what revolution `revolution` read of the sector of `record` on `track`, beside the
// signatures of its first reads in `first`.
void noteRead(CaptureTrack& track, std::vector<FirstReads>& first, const mfm::Track& decoded,
              const mfm::Record& record, std::int32_t revolution) {
  std::size_t index = 0;
  while (index < track.sectors.size() &&
         std::memcmp(track.sectors[index].id, record.id, sizeof record.id) != 0) {
    ++index;
  }
  const ReadSignature signature = signatureOf(decoded, record);
  if (index == track.sectors.size()) {
    CaptureSector sector;
    std::memcpy(sector.id, record.id, sizeof record.id);
    track.sectors.push_back(sector);
    first.push_back({signature, signature});
  }
  CaptureSector& sector = track.sectors[index];
  const std::size_t bit = static_cast<std::size_t>(revolution);
  if (sectorStatus::isMarkedBad(record.status)) {
    first[index].bad = sector.badIn.none() ? signature : first[index].bad;
    sector.badStatus = sector.badIn.none() ? record.status : sector.badStatus;
    sector.badReadsDiffer = sector.badReadsDiffer || !(signature == first[index].bad);
    sector.badIn.set(bit);
  } else {
    first[index].good = sector.goodIn.none() ? signature : first[index].good;
    sector.goodReadsDiffer = sector.goodReadsDiffer || !(signature == first[index].good);
    sector.goodIn.set(bit);
  }
}

// Reads every revolution of capture track `entry` into `track`, while `cellsLeft` lasts; false
// when it ran out first.
bool readTrack(FluxImages& capture, std::int32_t entry, CaptureTrack& track,
               std::int64_t& cellsLeft) {
  track.entry = entry;
  std::vector<FirstReads> first;
  for (std::int32_t revolution = 0; revolution < capture.imageCount(); ++revolution) {
    if (cellsLeft < 0) {
      return false;
    }
    RevolutionRead read;
    const mfm::Track* decoded = capture.decodedTrack(entry, revolution);
    if (decoded != nullptr) {
      cellsLeft -= decoded->timing.cells;
      read.timing = decoded->timing;
      for (std::int32_t i = 0; i < decoded->count; ++i) {
        const mfm::Record& record = decoded->records[i];
        read.sectors.push_back(
            {{record.id[0], record.id[1], record.id[2], record.id[3]}, record.status});
        noteRead(track, first, *decoded, record, revolution);
      }
    }
    track.revolutions.push_back(read);
  }
  return true;
}

// Widens [lowest, highest] to take `value` in, where it tells (above 0).
void takeIntoRange(double value, double& lowest, double& highest) {
  if (value > 0.0) {
    lowest = lowest > 0.0 && lowest < value ? lowest : value;
    highest = highest > value ? highest : value;
  }
}

}  // namespace

std::vector<std::int32_t> revolutionNumbers(const Revolutions& revolutions) {
  std::vector<std::int32_t> numbers;
  for (std::size_t revolution = 0; revolution < revolutions.size(); ++revolution) {
    if (revolutions.test(revolution)) {
      numbers.push_back(revolutionNumber(static_cast<std::int32_t>(revolution)));
    }
  }
  return numbers;
}

Revolutions CaptureTrack::revolutionsRead() const {
  Revolutions read;
  for (std::size_t revolution = 0; revolution < revolutions.size(); ++revolution) {
    read.set(revolution);
  }
  return read;
}

bool CaptureTrack::isSteady(const CaptureSector& sector) const {
  return sector.goodIn == revolutionsRead() && !sector.goodReadsDiffer;
}

std::int32_t CaptureFacts::sectorsGoodInAll() const {
  std::int32_t count = 0;
  for (const CaptureTrack& track : tracks) {
    for (const CaptureSector& sector : track.sectors) {
      count += sector.goodIn == track.revolutionsRead() ? 1 : 0;
    }
  }
  return count;
}

std::int32_t CaptureFacts::sectorsGoodInNone() const {
  std::int32_t count = 0;
  for (const CaptureTrack& track : tracks) {
    for (const CaptureSector& sector : track.sectors) {
      count += sector.goodIn == 0 ? 1 : 0;
    }
  }
  return count;
}

std::int32_t CaptureFacts::sectorsGoodInSome() const {
  std::int32_t count = 0;
  for (const CaptureTrack& track : tracks) {
    count += static_cast<std::int32_t>(track.sectors.size());
  }
  return count - sectorsGoodInAll() - sectorsGoodInNone();
}

CaptureFacts captureFactsOf(FluxImages& capture) {
  CaptureFacts facts;
  facts.revolutions = capture.imageCount();
  facts.failsItsChecksum = capture.failsItsChecksum();
  facts.extent = capture.extent();
  const std::int64_t length = capture.fileLength() > 0 ? capture.fileLength() : 0;
  std::int64_t cellsLeft = length * cellsPerByte + cellsBefore;
  for (std::int32_t entry = 0; entry < FluxImages::maxEntries && !facts.readInPart; ++entry) {
    if (!capture.holdsEntry(entry)) {
      continue;
    }
    CaptureTrack track;
    facts.readInPart = !readTrack(capture, entry, track, cellsLeft);
    if (track.sectors.empty()) {
      if (!facts.readInPart) {
        facts.emptyTracks.push_back(entry);
      }
      continue;
    }
    for (const RevolutionRead& read : track.revolutions) {
      takeIntoRange(read.timing.bitRate, facts.lowestRate, facts.highestRate);
      takeIntoRange(read.timing.milliseconds, facts.shortestRevolution, facts.longestRevolution);
    }
    facts.tracks.push_back(std::move(track));
  }
  return facts;
}
