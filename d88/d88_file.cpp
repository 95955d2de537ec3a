#include "d88/d88_file.h"

#include <cstring>
#include <limits>

namespace {

// An ID byte of a record holds 0 to 255: a read for any other value finds nothing.
bool isIdByte(std::int32_t value) {
  return value >= 0 && value <= 255;
}

// The one rule of a walk over the records of a track, for reads and listings alike: a record
// with a sector count of 0 ends the walk before it counts; every other record counts, and the
// walk ends after the record whose own sector count its position in the walk reaches.
bool countsInWalk(const unsigned char* record) {
  return d88::readLe16(record + d88::recordSectorCount) != 0;
}

bool endsWalk(const unsigned char* record, std::int32_t position) {
  return position + 1 >= d88::readLe16(record + d88::recordSectorCount);
}

bool isAddressable(std::int64_t position) {
  return position >= 0 && position <= highestPosition;
}

// A walk over this many records or fewer, as every track of a real disk is, costs less read
// again than remembered: the record memory is only touched by walks that go on past that.
constexpr std::int32_t shortWalk = 32;

}  // namespace

D88File::D88File() = default;

D88File::~D88File() = default;

// Whether the file whose first header is `header` opens D88 images, reading the header its
// image-size field leads to when the first does not pass.
bool D88File::opensImages(const unsigned char* header) {
  if (d88::isD88Header(header, input_.length())) {
    return true;
  }
  const std::int64_t next = d88::nextImageAt(header);
  unsigned char following[d88::headerSize];
  const bool read = next >= d88::headerSize && isAddressable(next) &&
                    input_.readAt(next, following, d88::headerSize) == d88::headerSize;
  return d88::opensD88Images(header, read ? following : nullptr, input_.length());
}

bool D88File::readLayout() {
  std::int64_t offset = 0;
  while (imageCount_ < d88::maxImages) {
    imageOffsets_[imageCount_] = static_cast<std::int32_t>(offset);
    unsigned char header[d88::headerSize];
    if (input_.readAt(offset, header, d88::headerSize) < d88::headerSize) {
      break;
    }
    if (imageCount_ == 0 && !opensImages(header)) {
      notD88_ = true;
      break;
    }
    imageSizes_[imageCount_] = d88::readLe32Unsigned(header + d88::imageSizeOffset);
    offset += imageSizes_[imageCount_];
    ++imageCount_;
    if (!isAddressable(offset)) {
      break;
    }
  }
  scanEnd_ = offset;
  return true;
}

std::int64_t D88File::unreadImagesAt() const {
  const bool pastReach = imageCount_ < d88::maxImages &&
                         scanEnd_ + d88::headerSize > highestPosition + 1 &&
                         input_.length() >= scanEnd_ + d88::headerSize;
  return pastReach ? scanEnd_ : -1;
}

void D88File::forgetLayout() {
  selected_ = -1;
  imageCount_ = 0;
  scanEnd_ = 0;
  notD88_ = false;
  mediaType_ = -1;
  records_.forget();
}

bool D88File::selectImage(std::int32_t index) {
  if (!input_.isOpen()) {
    return false;
  }
  // The header of the image selected already is not read again.
  if (index == selected_ && index >= 0) {
    return true;
  }
  selected_ = -1;
  imageBase_ = -1;
  mediaType_ = -1;
  imageSize_ = 0;
  std::memset(imageName_, 0, sizeof imageName_);
  if (index < 0 || index >= imageCount_) {
    return false;
  }

  imageBase_ = imageOffsets_[index];
  // The scan has read this header whole; the zero fill only matters for a file that shrank.
  unsigned char header[d88::headerSize] = {};
  input_.readAt(imageBase_, header, d88::headerSize);
  std::memcpy(trackTable_, header + d88::trackTableOffset, sizeof trackTable_);
  mediaType_ = header[d88::mediaTypeOffset];
  imageSize_ = d88::readLe32Unsigned(header + d88::imageSizeOffset);
  for (std::int32_t i = 0; i < d88::nameLength && header[i] != 0; ++i) {
    imageName_[i] = static_cast<char>(header[i]);
  }
  selected_ = index;
  return true;
}

DiskImages::Image D88File::image(std::int32_t index) {
  if (!selectImage(index)) {
    return {};
  }
  return {imageOffset(index), imageSizeAt(index), imageBytesMissing(index), imageName_, mediaType_};
}

std::int64_t D88File::imageSizeAt(std::int32_t index) const {
  return index >= 0 && index < imageCount_ ? imageSizes_[index] : 0;
}

std::int32_t D88File::imageOffset(std::int32_t index) const {
  return index >= 0 && index < imageCount_ ? imageOffsets_[index] : -1;
}

std::int64_t D88File::imageBytesMissing(std::int32_t index) const {
  if (index < 0 || index >= imageCount_ || input_.length() < 0) {
    return 0;
  }
  const std::int64_t end = std::int64_t{imageOffsets_[index]} + imageSizes_[index];
  return end > input_.length() ? end - input_.length() : 0;
}

std::int32_t D88File::trackOffset(std::int32_t track) const {
  const bool selected = mediaType_ >= 0;
  return selected && track >= 0 && track < d88::trackCount ? trackTableEntry(track) : 0;
}

// The track table entry of `track`, 0 to 163, of the selected image.
std::int32_t D88File::trackTableEntry(std::int32_t track) const {
  return d88::readLe32(trackTable_ + track * d88::trackEntrySize);
}

bool D88File::isTrackInside(std::int32_t track) const {
  return d88::isTrackInsideImage(trackOffset(track), imageSize_);
}

// File position of the first record of a track of the selected image, or -1 when the image
// holds no such track.
std::int64_t D88File::trackStart(std::int32_t track) const {
  if (!input_.isOpen() || track < 0 || track >= d88::trackCount) {
    return -1;
  }
  const std::int32_t offset = trackTableEntry(track);
  if (!d88::isTrackInsideImage(offset, imageSize_)) {
    return -1;
  }
  const std::int64_t position = std::int64_t{imageBase_} + offset;
  return isAddressable(position) ? position : -1;
}

// The record of sector (c, h, r, n) in the walk of track index `track` of the selected image.
D88File::FoundRecord D88File::findSector(std::int32_t track, std::int32_t c, std::int32_t h,
                                         std::int32_t r, std::int32_t n) {
  const std::int64_t start = trackStart(track);
  if (start < 0 || !isIdByte(c) || !isIdByte(h) || !isIdByte(r) || !isIdByte(n)) {
    return {false, 0, 0, sectorStatus::normal, false};
  }
  const std::uint32_t id = d88::idOf(c, h, r, n);
  const FoundRecord plain = findByReading(start, id, shortWalk);
  if (!plain.walkGoesOn) {
    return plain;
  }
  RecordMemory::Found remembered{};
  if (!records_.find(start, id, input_, remembered)) {
    return findByReading(start, id, std::numeric_limits<std::int32_t>::max());
  }
  // The memory keeps whether a record is marked bad, not its status (deleted data, or which
  // mark): that is read again from the record, just before its data, which the read then finds
  // at hand.
  unsigned char record[d88::recordSize] = {};
  if (remembered.found) {
    input_.readRecord(remembered.dataPosition - d88::recordSize, -1, record, d88::recordSize);
  }
  return {remembered.found, remembered.dataPosition, remembered.dataSize, record[d88::recordStatus],
          false};
}

// The data of sector (c, h, r, n) of track index `track`, at most `maxLength` bytes, copied
// into `room` by reads of the source; none when the sector is not found.
DiskImages::SectorRead D88File::copySector(std::int32_t track, std::int32_t c, std::int32_t h,
                                           std::int32_t r, std::int32_t n, unsigned char* room,
                                           std::int32_t maxLength) {
  input_.forgetFailure();
  const FoundRecord found = findSector(track, c, h, r, n);
  const std::int32_t length = found.dataSize < maxLength ? found.dataSize : maxLength;
  const std::int32_t got =
      found.found && length > 0 ? input_.readAt(found.dataPosition, room, length) : 0;
  return {room, got, found.status, input_.failedSinceForgotten()};
}

DiskImages::SectorRead D88File::sector(std::int32_t track, std::int32_t c, std::int32_t h,
                                       std::int32_t r, std::int32_t n, unsigned char* room,
                                       std::int32_t maxLength) {
  if (input_.readsInPlace()) {
    input_.forgetFailure();
    const FoundRecord found = findSector(track, c, h, r, n);
    const std::int32_t length = found.dataSize < maxLength ? found.dataSize : maxLength;
    const unsigned char* data = room;
    const std::int32_t got = found.found ? input_.inPlace(found.dataPosition, length, data) : 0;
    // Memory that failed to read is left; the sector is read again by copies.
    if (input_.readsInPlace()) {
      return {data, got, found.status, input_.failedSinceForgotten()};
    }
  }
  return copySector(track, c, h, r, n, room, maxLength);
}

// The walk, record by record from the source, for at most `mostRecords` records: for a short
// walk, and for a reader without its record memory.
D88File::FoundRecord D88File::findByReading(std::int64_t start, std::uint32_t id,
                                            std::int32_t mostRecords) {
  FirstUnmarked<FoundRecord> match({false, 0, 0, sectorStatus::normal, false});
  std::int64_t position = start;
  std::int64_t previous = -1;
  for (std::int32_t i = 0; i < mostRecords; ++i) {
    unsigned char record[d88::recordSize];
    if (!input_.readRecord(position, previous, record, d88::recordSize) || !countsInWalk(record)) {
      return match.taken();
    }
    const std::int32_t dataSize = d88::readLe16(record + d88::recordDataSize);
    if (d88::recordIdOf(record) == id) {
      const FoundRecord found{true, position + d88::recordSize, dataSize, record[d88::recordStatus],
                              false};
      if (match.offer(found, found.status)) {
        return match.taken();
      }
    }
    if (endsWalk(record, i)) {
      return match.taken();
    }
    previous = position;
    position += d88::recordSize + dataSize;
  }
  return {false, 0, 0, sectorStatus::normal, true};
}

std::int32_t D88File::readSectorIds(std::int32_t track, unsigned char* buffer,
                                    std::int32_t maxLength) {
  WalkEnd end = WalkEnd::noTrack;
  return listWalk(track, buffer, maxLength, end);
}

DiskImages::WalkEnd D88File::walkEnd(std::int32_t track) {
  WalkEnd end = WalkEnd::noTrack;
  listWalk(track, nullptr, std::numeric_limits<std::int32_t>::max(), end);
  return end;
}

// Goes over the records of a track by the rule of every walk, writing their IDs to `buffer`
// (when there is one) while fewer than `maxLength` bytes are written; says in `end` how the
// walk ended. Returns the bytes written.
std::int32_t D88File::listWalk(std::int32_t track, unsigned char* buffer, std::int32_t maxLength,
                               WalkEnd& end) {
  const std::int64_t start = trackStart(track);
  end = WalkEnd::noTrack;
  if (start < 0) {
    return 0;
  }
  std::int64_t position = start;
  std::int64_t previous = -1;
  std::int32_t written = 0;
  for (std::int32_t i = 0; written < maxLength; ++i) {
    unsigned char record[d88::recordSize];
    if (!input_.readRecord(position, previous, record, d88::recordSize)) {
      end = WalkEnd::inputEnds;
      break;
    }
    if (!countsInWalk(record)) {
      end = WalkEnd::zeroCount;
      break;
    }
    if (buffer != nullptr) {
      std::memcpy(buffer + written, record, 4);
    }
    written += 4;
    previous = position;
    position += d88::recordSize + d88::readLe16(record + d88::recordDataSize);
    if (endsWalk(record, i)) {
      end = WalkEnd::countReached;
      break;
    }
  }
  return buffer != nullptr ? written : 0;
}
