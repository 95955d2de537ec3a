#include "flux/scp_file.h"

#include <cstring>

#include "io/little_endian.h"

namespace {

constexpr std::int32_t headerSize = 16;
constexpr std::int32_t revolutionsField = 5;
constexpr std::int32_t flagsField = 8;
// The tick of the flux times is (n + 1) x 25 ns.
constexpr std::int32_t resolutionField = 11;
// The sum of every byte after the header, kept unless it is 0 or the file was written to since.
constexpr std::int32_t checksumField = 12;
constexpr unsigned char writableFlag = 0x10;
constexpr double resolutionStep = 25.0;
// Extended mode puts the table after 0x80 bytes of header.
constexpr unsigned char extendedFlag = 0x40;
constexpr std::int32_t extendedTableAt = 0x80;
constexpr std::int32_t trackHeaderSize = 4;
constexpr std::int32_t revolutionEntrySize = 12;
// What a flux time of 0 adds to the next.
constexpr std::uint64_t overflowTicks = 65536;
// A revolution lasts no longer than this, whatever its index time says: a fifth of the speed of
// the drives that read these disks.
constexpr double longestRevolutionNanoseconds = 1e9;

using littleEndian::u32;

}  // namespace

bool ScpFile::readLayout() {
  return FluxImages::readLayout() && holdsATrack();
}

bool ScpFile::isScp(const unsigned char* opening) {
  return opening[0] == 'S' && opening[1] == 'C' && opening[2] == 'P';
}

void ScpFile::readTable() {
  unsigned char header[headerSize];
  if (input_.readAt(0, header, headerSize) < headerSize || !isScp(header)) {
    return;
  }
  fluxWordsRead_ = 0;
  tickNanoseconds_ = resolutionStep * (header[resolutionField] + 1);
  checksum_ = (header[flagsField] & writableFlag) != 0 ? 0 : u32(header + checksumField);
  static_assert(maxRevolutions >= 255, "every revolution a header counts is read");
  revolutions_ = header[revolutionsField];
  const std::int32_t tableAt =
      (header[flagsField] & extendedFlag) != 0 ? extendedTableAt : headerSize;
  unsigned char table[maxEntries * 4] = {};
  const std::int32_t got = input_.readAt(tableAt, table, sizeof table);
  const std::int64_t length = input_.length();
  // The table ends where the first track starts, when that is sooner: older files hold 166
  // entries.
  std::int64_t tableEnd = tableAt + std::int64_t{got};
  for (std::int32_t i = 0; i < got / 4; ++i) {
    const std::uint32_t offset = u32(table + 4 * i);
    if (offset >= static_cast<std::uint32_t>(tableAt) && offset < tableEnd) {
      tableEnd = offset;
    }
  }
  // A track is where the table points at "TRK"; one it points at past the end of the file is
  // listed all the same, as a file cut short leaves it.
  for (std::int32_t i = 0; i < maxEntries && tableAt + 4 * (i + 1) <= tableEnd; ++i) {
    const std::uint32_t offset = u32(table + 4 * i);
    if (offset < tableEnd) {
      continue;
    }
    if (length >= 0 && std::int64_t{offset} + trackHeaderSize > length) {
      extent_.add(i, false);
      continue;
    }
    unsigned char opening[trackHeaderSize];
    if (offset <= highestPosition &&
        input_.readAt(offset, opening, trackHeaderSize) == trackHeaderSize && opening[0] == 'T' &&
        opening[1] == 'R' && opening[2] == 'K') {
      entryOffsets_[i] = static_cast<std::int32_t>(offset);
      extent_.add(i, holdsEveryRevolution(offset));
    }
  }
}

bool ScpFile::holdsEveryRevolution(std::int64_t start) {
  const std::int64_t length = input_.length();
  unsigned char entries[maxRevolutions * revolutionEntrySize];
  const std::int32_t size = revolutions_ * revolutionEntrySize;
  if (length < 0) {
    return true;
  }
  if (input_.readAt(start + trackHeaderSize, entries, size) < size) {
    return false;
  }
  for (std::int32_t at = 0; at < size; at += revolutionEntrySize) {
    const std::int64_t fluxEnd =
        start + u32(entries + at + 8) + 2 * std::int64_t{u32(entries + at + 4)};
    if (fluxEnd > length) {
      return false;
    }
  }
  return true;
}

bool ScpFile::failsItsChecksum() {
  // A file cut off is said to be so, not damaged.
  if (checksum_ == 0 || extent_.isCutOff()) {
    return false;
  }
  std::uint32_t sum = 0;
  std::int64_t position = headerSize;
  const unsigned char* data = nullptr;
  for (std::int32_t got = 0; (got = bytesAt(position, chunkSize, chunk_, data)) > 0;
       position += got) {
    for (std::int32_t i = 0; i < got; ++i) {
      sum += data[i];
    }
  }
  // A file that cannot be read to its end is said to be so, not damaged.
  return sum != checksum_ && position == input_.length();
}

bool ScpFile::startRevolution(std::int32_t entry, std::int32_t revolution, Revolution& told) {
  const std::int64_t start = entryOffsets_[entry];
  unsigned char trackHeader[trackHeaderSize];
  unsigned char revolutionEntry[revolutionEntrySize];
  if (start == 0 || input_.readAt(start, trackHeader, trackHeaderSize) < trackHeaderSize ||
      trackHeader[0] != 'T' || trackHeader[1] != 'R' || trackHeader[2] != 'K' ||
      input_.readAt(start + trackHeaderSize + std::int64_t{revolution} * revolutionEntrySize,
                    revolutionEntry, revolutionEntrySize) < revolutionEntrySize) {
    return false;
  }
  const std::uint32_t indexTicks = u32(revolutionEntry);
  told.tickNanoseconds = tickNanoseconds_;
  told.milliseconds = indexTicks * tickNanoseconds_ / 1e6;
  const auto longestTicks =
      static_cast<std::uint64_t>(longestRevolutionNanoseconds / tickNanoseconds_);
  longestGap_ = indexTicks > 0 && indexTicks < longestTicks ? indexTicks : longestTicks;
  const std::int64_t fluxCount = u32(revolutionEntry + 4);
  const std::int64_t dataAt = start + u32(revolutionEntry + 8);
  const std::int64_t length = input_.length();
  // Flux times past the end of the file are not there.
  std::int64_t bytes = fluxCount * 2;
  if (length >= 0) {
    bytes = dataAt >= length ? 0 : (bytes < length - dataAt ? bytes : length - dataAt);
  }
  // A revolution cut short tells no length.
  if (bytes < fluxCount * 2) {
    told.milliseconds = 0.0;
  }
  position_ = dataAt;
  left_ = bytes;
  carried_ = 0;
  got_ = 0;
  at_ = 0;
  return true;
}

bool ScpFile::nextChunk() {
  if (left_ < 2) {
    return false;
  }
  const std::int32_t asked = static_cast<std::int32_t>(left_ < chunkSize ? left_ : chunkSize) & ~1;
  got_ = bytesAt(position_, asked, chunk_, data_) & ~1;
  at_ = 0;
  if (got_ <= 0) {
    got_ = 0;
    left_ = 0;
    return false;
  }
  position_ += got_;
  left_ -= got_;
  return true;
}

std::int32_t ScpFile::nextIntervals(std::uint32_t* ticks, std::int32_t room) {
  std::int32_t given = 0;
  while (given < room && (at_ < got_ || nextChunk())) {
    // Each flux time gives at most one interval: no more are read than there is room for.
    const std::int32_t words = (got_ - at_) / 2 < room - given ? (got_ - at_) / 2 : room - given;
    const unsigned char* const data = data_ + at_;
    std::uint64_t carried = carried_;
    for (std::int32_t i = 0; i < words; ++i) {
      const std::uint32_t value = (std::uint32_t{data[2 * i]} << 8) | data[2 * i + 1];
      if (value == 0) {
        carried += overflowTicks;
        // A gap longer than the revolution leaves nothing more of it to read.
        if (carried > longestGap_) {
          fluxWordsRead_ += i + 1;
          got_ = 0;
          left_ = 0;
          return given;
        }
        continue;
      }
      // The carried zeros are at most the longest revolution: the sum fits.
      ticks[given++] = static_cast<std::uint32_t>(carried + value);
      carried = 0;
    }
    carried_ = carried;
    fluxWordsRead_ += words;
    at_ += 2 * words;
  }
  return given;
}
