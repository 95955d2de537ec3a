#include "d88_file.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::int64_t highestPosition = std::numeric_limits<std::int32_t>::max();

std::int32_t readLe16(const unsigned char* bytes) {
  return bytes[0] + bytes[1] * 256;
}

// Assembled byte by byte, so the value does not depend on the host's byte order; a field with
// the top bit set is negative, as a signed 32-bit value.
std::int32_t readLe32(const unsigned char* bytes) {
  const std::int64_t value = bytes[0] + bytes[1] * std::int64_t{256} +
                             bytes[2] * std::int64_t{65536} + bytes[3] * std::int64_t{16777216};
  return static_cast<std::int32_t>(value > highestPosition ? value - 4294967296 : value);
}

// The four ID bytes C, H, R, N of a record as one value.
std::uint32_t idOf(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n) {
  return static_cast<std::uint32_t>(c) | static_cast<std::uint32_t>(h) << 8 |
         static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(n) << 24;
}

// An ID byte of a record holds 0 to 255: a read for any other value finds nothing.
bool isIdByte(std::int32_t value) {
  return value >= 0 && value <= 255;
}

// Slot of `id` in a table of 2^bits entries (Fibonacci hashing).
std::uint32_t hashOf(std::uint32_t id, std::int32_t bits) {
  return (id * 2654435761u) >> (32 - bits);
}

// The one rule of a walk over the records of a track, for reads and listings alike: a record
// with a sector count of 0 ends the walk before it counts; every other record counts, and the
// walk ends after the record whose own sector count its position in the walk reaches.
bool countsInWalk(const unsigned char* record) {
  return readLe16(record + d88::recordSectorCount) != 0;
}

bool endsWalk(const unsigned char* record, std::int32_t position) {
  return position + 1 >= readLe16(record + d88::recordSectorCount);
}

bool isAddressable(std::int64_t position) {
  return position >= 0 && position <= highestPosition;
}

// Size in bytes of a sector of size code n, or a size larger than any run for codes whose size
// does not fit in 32 bits.
std::int32_t sectorSizeOf(std::int32_t n) {
  return n >= 0 && n <= 23 ? 128 << n : std::numeric_limits<std::int32_t>::max();
}

}  // namespace

D88File::D88File() = default;

D88File::~D88File() = default;

bool D88File::open(ByteSource& source) {
  close();
  source_ = &source;
  fileLength_ = source.length();
  if (const unsigned char* bytes = source.bytesInMemory()) {
    // The source's memory is the window, whole and for good.
    const std::int64_t size = fileLength_ > 0 ? fileLength_ : 0;
    windowBytes_ = bytes;
    windowLoaded_ = true;
    windowReachesEnd_ = true;
    windowStart_ = 0;
    windowLength_ = static_cast<std::int32_t>(size < highestPosition ? size : highestPosition);
  } else {
    if (!windowStorage_) {
      // Without it, every read goes straight to the source.
      windowStorage_.reset(new (std::nothrow) unsigned char[windowSize]);
    }
    windowBytes_ = windowStorage_.get();
  }
  scanImages();
  return true;
}

bool D88File::openBytes(const unsigned char* data, std::int64_t size) {
  bytes_ = MemorySource(data, size);
  return open(bytes_);
}

void D88File::scanImages() {
  std::int64_t offset = 0;
  while (imageCount_ < d88::maxImages) {
    imageOffsets_[imageCount_] = static_cast<std::int32_t>(offset);
    unsigned char header[d88::headerSize];
    if (readAt(offset, header, d88::headerSize) < d88::headerSize) {
      break;
    }
    offset += readLe32(header + d88::imageSizeOffset);
    ++imageCount_;
    if (!isAddressable(offset)) {
      break;
    }
  }
  scanEnd_ = offset;
}

bool D88File::imagesPastReach() const {
  return imageCount_ < d88::maxImages && scanEnd_ + d88::headerSize > highestPosition + 1 &&
         fileLength_ >= scanEnd_ + d88::headerSize;
}

void D88File::close() {
  source_ = nullptr;
  readError_.clear();
  fileLength_ = -1;
  imageCount_ = 0;
  scanEnd_ = 0;
  mediaType_ = -1;
  windowLoaded_ = false;
  windowBytes_ = nullptr;
  forgetWalk();
}

bool D88File::selectImage(std::int32_t index) {
  if (source_ == nullptr) {
    return false;
  }
  forgetWalk();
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
  readAt(imageBase_, header, d88::headerSize);
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    trackOffsets_[track] = readLe32(header + d88::trackTableOffset + track * d88::trackEntrySize);
  }
  mediaType_ = header[d88::mediaTypeOffset];
  imageSize_ = readLe32(header + d88::imageSizeOffset);
  for (std::int32_t i = 0; i < d88::nameLength && header[i] != 0; ++i) {
    imageName_[i] = static_cast<char>(header[i]);
  }
  return true;
}

std::int32_t D88File::imageOffset(std::int32_t index) const {
  return index >= 0 && index < imageCount_ ? imageOffsets_[index] : -1;
}

std::int32_t D88File::trackOffset(std::int32_t track) const {
  const bool selected = mediaType_ >= 0;
  return selected && track >= 0 && track < d88::trackCount ? trackOffsets_[track] : 0;
}

void D88File::setSectorRange(std::int32_t first, std::int32_t last) {
  firstSector_ = first;
  lastSector_ = last;
}

// File position of the first record of a track of the selected image, or -1 when the image
// holds no such track.
std::int64_t D88File::trackStart(std::int32_t track) const {
  if (source_ == nullptr || track < 0 || track >= d88::trackCount) {
    return -1;
  }
  const std::int32_t offset = trackOffsets_[track];
  if (!d88::isTrackInsideImage(offset, imageSize_)) {
    return -1;
  }
  const std::int64_t position = std::int64_t{imageBase_} + offset;
  return isAddressable(position) ? position : -1;
}

std::int32_t D88File::readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                 std::int32_t n, unsigned char* buffer, std::int32_t maxLength) {
  const std::int64_t start = trackStart(track);
  if (start < 0 || !isIdByte(c) || !isIdByte(h) || !isIdByte(r) || !isIdByte(n)) {
    return 0;
  }
  const WalkRecord* found = findInWalk(start, idOf(c, h, r, n));
  if (found == nullptr) {
    return 0;
  }
  const std::int64_t dataSize = found->dataSize;
  const std::int32_t length =
      static_cast<std::int32_t>(dataSize < maxLength ? dataSize : maxLength);
  return length > 0 ? readAt(found->dataPosition, buffer, length) : 0;
}

// The walk goes over the records of a track from its first one: a record with a sector count
// of 0 ends it before its ID counts, every other record counts, and the walk ends after the
// record whose own sector count its position reaches. The first record of each ID is the one
// a read gets. The walk goes only as far as a read needs, and goes on from there for the next
// read of the same track.
const D88File::WalkRecord* D88File::findInWalk(std::int64_t start, std::uint32_t id) {
  if (start != walkStart_) {
    forgetWalk();
    walkStart_ = start;
    walkNext_ = start;
    walkEnded_ = false;
  }
  if (const WalkRecord* known = walkRecordOf(id)) {
    return known;
  }
  std::uint32_t met = 0;
  while (walkOneRecord(met)) {
    if (met == id) {
      return walkRecordOf(id);
    }
  }
  return nullptr;
}

// Reads the next record of the walk and remembers it when its ID is new. False when the walk
// has ended without a record to count.
bool D88File::walkOneRecord(std::uint32_t& id) {
  if (walkEnded_) {
    return false;
  }
  unsigned char record[d88::recordSize];
  if (readAt(walkNext_, record, d88::recordSize) < d88::recordSize) {
    walkEnded_ = true;
    return false;
  }
  const std::int32_t dataSize = readLe16(record + d88::recordDataSize);
  if (!countsInWalk(record)) {
    walkEnded_ = true;
    return false;
  }
  id = idOf(record[d88::recordC], record[d88::recordH], record[d88::recordR], record[d88::recordN]);
  if (walkRecordOf(id) == nullptr) {
    // A record read whole ends at or before the 2 GiB limit, so its data position fits.
    rememberWalkRecord({id, static_cast<std::uint32_t>(walkNext_ + d88::recordSize),
                        static_cast<std::uint32_t>(dataSize)});
  }
  walkNext_ += d88::recordSize + dataSize;
  walkEnded_ = endsWalk(record, walkRecordsRead_);
  ++walkRecordsRead_;
  return true;
}

const D88File::WalkRecord* D88File::walkRecordOf(std::uint32_t id) const {
  if (walkRecordCount_ <= walkScanLimit) {
    for (std::int32_t i = 0; i < walkRecordCount_; ++i) {
      if (walkRecords_[i].id == id) {
        return &walkRecords_[i];
      }
    }
    return nullptr;
  }
  for (std::uint32_t at = hashOf(id, walkIndexBits);; at = (at + 1) % walkIndexSize) {
    const std::uint32_t entry = walkTables_->index[at];
    if (entry == 0) {
      return nullptr;
    }
    if (walkRecords_[entry - 1].id == id) {
      return &walkRecords_[entry - 1];
    }
  }
}

void D88File::rememberWalkRecord(const WalkRecord& record) {
  if (walkRecordCount_ == walkScanLimit && !moveWalkToTables()) {
    // No memory for the tables: the walk ends here, and what lies further reads as absent.
    walkEnded_ = true;
    return;
  }
  walkRecords_[walkRecordCount_++] = record;
  if (walkRecordCount_ > walkScanLimit) {
    indexRecord(walkRecordCount_ - 1);
  }
}

// Moves the records of the walk from the object to the large tables, made on first use.
bool D88File::moveWalkToTables() {
  if (!walkTables_) {
    walkTables_.reset(new (std::nothrow) WalkTables);
    if (!walkTables_) {
      return false;
    }
    std::memset(walkTables_->index, 0, sizeof walkTables_->index);
  }
  std::memcpy(walkTables_->records, walkFew_, sizeof walkFew_);
  walkRecords_ = walkTables_->records;
  for (std::int32_t i = 0; i < walkRecordCount_; ++i) {
    indexRecord(i);
  }
  return true;
}

// Enters record `recordIndex` in the first free slot from its hash on.
void D88File::indexRecord(std::int32_t recordIndex) {
  std::uint32_t at = hashOf(walkRecords_[recordIndex].id, walkIndexBits);
  while (walkTables_->index[at] != 0) {
    at = (at + 1) % walkIndexSize;
  }
  walkTables_->index[at] = static_cast<std::uint32_t>(recordIndex + 1);
}

// Frees the slot of every record of the walk: only those slots were used, so the index is
// empty again without clearing all of it.
void D88File::clearIndex() {
  for (std::int32_t i = 0; i < walkRecordCount_; ++i) {
    // Slots freed before may lie on the way, so the search looks for the record itself.
    std::uint32_t at = hashOf(walkRecords_[i].id, walkIndexBits);
    while (walkTables_->index[at] != static_cast<std::uint32_t>(i + 1)) {
      at = (at + 1) % walkIndexSize;
    }
    walkTables_->index[at] = 0;
  }
}

void D88File::forgetWalk() {
  if (walkRecordCount_ > walkScanLimit) {
    clearIndex();
  }
  walkRecords_ = walkFew_;
  walkRecordCount_ = 0;
  walkStart_ = -1;
  walkEnded_ = true;
  walkRecordsRead_ = 0;
}

std::int32_t D88File::readSectors(std::int32_t track, std::int32_t c, std::int32_t h,
                                  std::int32_t r, std::int32_t n, unsigned char* buffer,
                                  std::int32_t length) {
  std::int32_t step = sectorSizeOf(n);
  std::int32_t done = 0;
  while (done < length) {
    if (length - done < step) {
      step = length - done;
    }
    if (readSector(track, c, h, r, n, buffer + done, step) < step) {
      return done;
    }
    done += step;
    // A step only succeeds on a record whose ID bytes matched, so c and r are at most 255 here
    // and track at most 163: the step cannot overflow.
    stepToNextSector(track, c, h, r);
  }
  return done;
}

void D88File::stepToNextSector(std::int32_t& track, std::int32_t& c, std::int32_t& h,
                               std::int32_t& r) const {
  if (r != lastSector_) {
    ++r;
    return;
  }
  ++track;
  if (h == 0) {
    h = 1;
  } else {
    h = 0;
    ++c;
  }
  r = firstSector_;
}

std::int32_t D88File::readSectorIds(std::int32_t track, unsigned char* buffer,
                                    std::int32_t maxLength) {
  std::int64_t position = trackStart(track);
  if (position < 0) {
    return 0;
  }
  std::int32_t written = 0;
  for (std::int32_t i = 0; written < maxLength; ++i) {
    unsigned char record[d88::recordSize];
    if (readAt(position, record, d88::recordSize) < d88::recordSize || !countsInWalk(record)) {
      break;
    }
    std::memcpy(buffer + written, record, 4);
    written += 4;
    position += d88::recordSize + readLe16(record + d88::recordDataSize);
    if (endsWalk(record, i)) {
      break;
    }
  }
  return written;
}

// Copies up to `count` bytes from file position `position` on; returns the bytes delivered,
// fewer at the end of the input or of the addressable range, or where the source cannot read.
std::int32_t D88File::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (source_ == nullptr) {
    return 0;
  }
  std::int32_t delivered = 0;
  while (delivered < count) {
    const std::int64_t at = position + delivered;
    if (!isAddressable(at)) {
      break;
    }
    if (!windowCovers(at) && !loadWindow(static_cast<std::int32_t>(at))) {
      // The window could not be read whole: exactly the bytes asked, read on their own, may
      // still be readable.
      return delivered + readFromSource(at, out + delivered, count - delivered);
    }
    const std::int64_t available = windowStart_ + std::int64_t{windowLength_} - at;
    if (available <= 0) {
      break;
    }
    const std::int32_t take =
        static_cast<std::int32_t>(available < count - delivered ? available : count - delivered);
    std::memcpy(out + delivered, windowBytes_ + (at - windowStart_),
                static_cast<std::size_t>(take));
    delivered += take;
  }
  return delivered;
}

// Reads straight from the source, below the 2 GiB limit; 0 and the error noted when it fails.
std::int32_t D88File::readFromSource(std::int64_t position, unsigned char* out,
                                     std::int32_t count) {
  const std::int64_t room = highestPosition + 1 - position;
  const std::int32_t asked = static_cast<std::int32_t>(count < room ? count : room);
  const std::int32_t got = source_->readAt(position, out, asked);
  if (got < 0) {
    if (!readError_) {
      readError_ = source_->lastReadError();
    }
    return 0;
  }
  return got;
}

bool D88File::windowCovers(std::int64_t position) const {
  if (!windowLoaded_ || position < windowStart_) {
    return false;
  }
  // A window that reaches the end of the input answers for every later position too.
  return position < windowStart_ + std::int64_t{windowLength_} || windowReachesEnd_;
}

// Fills the window from `position` on. False, with no window kept, when the source cannot
// read it: nothing is known then of the bytes it would have held.
bool D88File::loadWindow(std::int32_t position) {
  if (windowBytes_ == nullptr || windowBytes_ != windowStorage_.get()) {
    return false;  // the source's memory is the window, or there is no window to fill
  }
  // Nothing past the first 2 GiB is loaded: the window ends there at the latest.
  const std::int64_t room = highestPosition + 1 - position;
  const std::int32_t asked = static_cast<std::int32_t>(room < windowSize ? room : windowSize);
  const std::int32_t length = source_->readAt(position, windowStorage_.get(), asked);
  windowLoaded_ = length >= 0;
  if (length < 0) {
    return false;
  }
  windowStart_ = position;
  windowLength_ = length;
  windowReachesEnd_ = length < asked;
  return true;
}
