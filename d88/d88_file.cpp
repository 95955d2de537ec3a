#include "d88_file.h"

#include <cstdlib>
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

// The one rule of a walk over the records of a track, for reads and listings alike: a record
// with a sector count of 0 ends the walk before it counts; every other record counts, and the
// walk ends after the record whose own sector count its position in the walk reaches.
bool countsInWalk(const unsigned char* record) {
  return readLe16(record + d88::recordSectorCount) != 0;
}

bool endsWalk(const unsigned char* record, std::int32_t position) {
  return position + 1 >= readLe16(record + d88::recordSectorCount);
}

// Slot of `key` in an index of 2^bits entries (Fibonacci hashing).
std::uint32_t hashOf(std::uint64_t key, std::int32_t bits) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// Slot of a record's position in an index of 2^bits entries: the 16 records that a run of
// records without data holds in 256 bytes take 16 entries side by side, so that a walk over
// such a run finds them in one line of memory; the 256-byte pieces of the file are spread over
// the index by hashing.
std::uint32_t positionHashOf(std::uint32_t position, std::int32_t bits) {
  return hashOf(position >> 8, bits - 4) << 4 | (position >> 4 & 15);
}

// The bit of `id` in a unit's set of IDs.
std::uint64_t idBit(std::uint32_t id) {
  return std::uint64_t{1} << hashOf(id, 6);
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
  clearCache(false);
}

bool D88File::selectImage(std::int32_t index) {
  if (source_ == nullptr) {
    return false;
  }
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
  std::memcpy(trackTable_, header + d88::trackTableOffset, sizeof trackTable_);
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
  return selected && track >= 0 && track < d88::trackCount ? trackTableEntry(track) : 0;
}

void D88File::setSectorRange(std::int32_t first, std::int32_t last) {
  firstSector_ = first;
  lastSector_ = last;
}

// The track table entry of `track`, 0 to 163, of the selected image.
std::int32_t D88File::trackTableEntry(std::int32_t track) const {
  return readLe32(trackTable_ + track * d88::trackEntrySize);
}

// File position of the first record of a track of the selected image, or -1 when the image
// holds no such track.
std::int64_t D88File::trackStart(std::int32_t track) const {
  if (source_ == nullptr || track < 0 || track >= d88::trackCount) {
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
    return {false, 0, 0, false};
  }
  return findInWalk(start, idOf(c, h, r, n));
}

std::int32_t D88File::readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                 std::int32_t n, unsigned char* buffer, std::int32_t maxLength) {
  const FoundRecord found = findSector(track, c, h, r, n);
  if (!found.found) {
    return 0;
  }
  const std::int32_t length = found.dataSize < maxLength ? found.dataSize : maxLength;
  return length > 0 ? readAt(found.dataPosition, buffer, length) : 0;
}

// The bytes readSector would copy: those of the record's data that the window, the whole
// input here, holds.
std::int32_t D88File::sectorInPlace(std::int32_t track, std::int32_t c, std::int32_t h,
                                    std::int32_t r, std::int32_t n, std::int32_t maxLength,
                                    const unsigned char*& data) {
  if (source_ == nullptr || !readsInPlace()) {
    return 0;
  }
  const FoundRecord found = findSector(track, c, h, r, n);
  const std::int64_t held = windowStart_ + std::int64_t{windowLength_} - found.dataPosition;
  if (!found.found || held <= 0) {
    return 0;
  }
  std::int64_t length = found.dataSize < maxLength ? found.dataSize : maxLength;
  length = length < held ? length : held;
  data = windowBytes_ + (found.dataPosition - windowStart_);
  return static_cast<std::int32_t>(length > 0 ? length : 0);
}

// The walk goes over the records of a track from its first one: a record with a sector count
// of 0 ends it before its ID counts, every other record counts, and the walk ends after the
// record whose own sector count its position reaches. The first record with the sought ID is
// the one a read gets. Remembered records are not read again: a walk goes along their slots,
// crossing whole units of them where it can, and reads from the source only what it meets for
// the first time.
D88File::FoundRecord D88File::findInWalk(std::int64_t start, std::uint32_t id) {
  // A short walk, as every track of a real disk is, costs less read again than remembered: the
  // memory for it is only touched by walks that go on past that.
  const FoundRecord plain = findByReading(start, id, shortWalk);
  if (!plain.walkGoesOn) {
    return plain;
  }
  if (!cache_ && !makeCache()) {
    return findByReading(start, id, std::numeric_limits<std::int32_t>::max());
  }
  std::uint32_t slot = slotAfter(noSlot, start);
  std::int64_t counted = 0;  // records the walk has counted before the one at `slot`
  while (slot != noSlot) {
    // Whole units from here on, the largest that starts here first: all linked, so the walk
    // goes through every record of the unit in slot order, and none of them ends it.
    for (std::int32_t level = levelCount - 1; level >= 0; --level) {
      const std::uint32_t size = 1u << unitBits[level];
      if (slot % size != 0 || slot + size > cacheCount_) {
        continue;
      }
      const Unit& unit = unitsOf(level)[slot >> unitBits[level]];
      if (unit.linked != size || unit.reach >= 65536 - counted + slot) {
        continue;
      }
      const std::uint32_t first = firstInUnit(level, slot >> unitBits[level], id);
      if (first != noSlot) {
        const CachedRecord& record = cache_->records[first];
        return {true, std::int64_t{record.position} + d88::recordSize, record.dataSize, false};
      }
      slot += size;
      counted += size;
      level = levelCount;  // from the largest unit again
    }
    const CachedRecord& record = cache_->records[slot];
    if (record.sectorCount == 0) {
      break;
    }
    if (record.id == id) {
      return {true, std::int64_t{record.position} + d88::recordSize, record.dataSize, false};
    }
    if (counted + 1 >= record.sectorCount) {
      break;
    }
    ++counted;
    slot = record.next != noSlot
               ? record.next
               : slotAfter(slot, std::int64_t{record.position} + d88::recordSize + record.dataSize);
  }
  return {false, 0, 0, false};
}

// The same walk, record by record from the source, for at most `mostRecords` records: for a
// short walk, and for a reader without memory for the cache.
D88File::FoundRecord D88File::findByReading(std::int64_t start, std::uint32_t id,
                                            std::int32_t mostRecords) {
  std::int64_t position = start;
  std::int64_t previous = -1;
  for (std::int32_t i = 0; i < mostRecords; ++i) {
    unsigned char record[d88::recordSize];
    if (!readRecord(position, previous, record) || !countsInWalk(record)) {
      return {false, 0, 0, false};
    }
    const std::int32_t dataSize = readLe16(record + d88::recordDataSize);
    if (idOf(record[d88::recordC], record[d88::recordH], record[d88::recordR],
             record[d88::recordN]) == id) {
      return {true, position + d88::recordSize, dataSize, false};
    }
    if (endsWalk(record, i)) {
      return {false, 0, 0, false};
    }
    previous = position;
    position += d88::recordSize + dataSize;
  }
  return {false, 0, 0, true};
}

void D88File::CacheDeleter::operator()(RecordCache* cache) const {
  std::free(cache);
}

bool D88File::makeCache() {
  static_assert(sizeof(RecordCache) == 5276160, "the size the header states");
  // Zeroed by the allocator: the pages of a large block are only touched once used.
  cache_.reset(static_cast<RecordCache*>(std::calloc(1, sizeof(RecordCache))));
  cacheCount_ = 0;
  indexBits_ = smallestIndexBits;
  return static_cast<bool>(cache_);
}

// Forgets every remembered record. The indexes go back to their smallest size unless
// `keepIndexSize`: when the slots were all taken, the next records will take them again.
void D88File::clearCache(bool keepIndexSize) {
  if (!cache_ || cacheCount_ == 0) {
    return;
  }
  clearIndexes();
  for (std::int32_t level = 0; level < levelCount; ++level) {
    const std::uint32_t unitsUsed = (cacheCount_ + (1u << unitBits[level]) - 1) >> unitBits[level];
    std::memset(unitsOf(level), 0, unitsUsed * sizeof(Unit));
  }
  cacheCount_ = 0;
  if (!keepIndexSize) {
    indexBits_ = smallestIndexBits;
  }
}

// Empties the part of the indexes in use.
void D88File::clearIndexes() {
  const std::size_t used = (std::size_t{1} << indexBits_) * sizeof(std::uint32_t);
  std::memset(cache_->byPosition, 0, used);
  for (std::int32_t level = 0; level < levelCount; ++level) {
    std::memset(cache_->byUnitId[level], 0, used);
  }
}

// The indexes use the first 2^indexBits_ entries of their tables, at most half of them taken:
// a few records touch a few pages, not the whole tables. Past half, they use twice as many and
// every slot is entered again, which costs as much again as all the entries made before.
void D88File::indexSlot(std::uint32_t slot) {
  if (slot + 1 > (1u << indexBits_) / 2 && indexBits_ < cacheIndexBits) {
    clearIndexes();
    ++indexBits_;
    for (std::uint32_t earlier = 0; earlier < slot; ++earlier) {
      indexSlot(earlier);
    }
  }
  const std::uint32_t mask = (1u << indexBits_) - 1;
  const CachedRecord& cached = cache_->records[slot];
  std::uint32_t at = positionHashOf(cached.position, indexBits_);
  while (cache_->byPosition[at] != 0) {
    at = (at + 1) & mask;
  }
  cache_->byPosition[at] = slot + 1;
  for (std::int32_t level = 0; level < levelCount; ++level) {
    // A record with the ID of the slot before it in the same unit is not its unit's first.
    const bool sameAsBefore =
        slot % (1u << unitBits[level]) != 0 && cache_->records[slot - 1].id == cached.id;
    if (!sameAsBefore) {
      noteInUnit(level, slot);
    }
  }
}

D88File::Unit* D88File::unitsOf(std::int32_t level) const {
  return level == 0 ? cache_->blocks : cache_->groups;
}

// Slot of the remembered record at `position`, or noSlot.
std::uint32_t D88File::slotAt(std::int64_t position) const {
  if (!isAddressable(position)) {
    return noSlot;
  }
  const std::uint32_t wanted = static_cast<std::uint32_t>(position);
  const std::uint32_t mask = (1u << indexBits_) - 1;
  for (std::uint32_t at = positionHashOf(wanted, indexBits_);; at = (at + 1) & mask) {
    const std::uint32_t entry = cache_->byPosition[at];
    if (entry == 0) {
      return noSlot;
    }
    if (cache_->records[entry - 1].position == wanted) {
      return entry - 1;
    }
  }
}

// Slot of the record at `position`, which follows the record at slot `previous` in a walk
// (noSlot: it starts the walk): remembered, or read now and remembered. noSlot when it cannot
// be read whole.
std::uint32_t D88File::slotAfter(std::uint32_t previous, std::int64_t position) {
  std::uint32_t slot = slotAt(position);
  if (slot == noSlot) {
    unsigned char record[d88::recordSize];
    const std::int64_t previousPosition =
        previous != noSlot ? std::int64_t{cache_->records[previous].position} : -1;
    if (!readRecord(position, previousPosition, record)) {
      return noSlot;
    }
    if (cacheCount_ == cacheCapacity) {
      clearCache(true);
    }
    // After the slots were cleared, `previous` is no longer a slot of this record's walk.
    const bool previousKept = cacheCount_ != 0;
    slot = cacheRecord(position, record);
    if (!previousKept) {
      return slot;
    }
  }
  if (previous != noSlot) {
    link(previous, slot);
  }
  return slot;
}

// Takes the next slot for the record read at `position`; the cache has room for it.
std::uint32_t D88File::cacheRecord(std::int64_t position, const unsigned char* record) {
  const std::uint32_t slot = cacheCount_++;
  CachedRecord& cached = cache_->records[slot];
  cached.position = static_cast<std::uint32_t>(position);
  cached.id =
      idOf(record[d88::recordC], record[d88::recordH], record[d88::recordR], record[d88::recordN]);
  cached.next = noSlot;
  cached.sectorCount = static_cast<std::uint16_t>(readLe16(record + d88::recordSectorCount));
  cached.dataSize = static_cast<std::uint16_t>(readLe16(record + d88::recordDataSize));

  const std::uint32_t reach =
      cached.sectorCount == 0 ? 0xFFFFFFFFu : slot + 65537u - cached.sectorCount;
  for (std::int32_t level = 0; level < levelCount; ++level) {
    Unit& unit = unitsOf(level)[slot >> unitBits[level]];
    if (reach > unit.reach) {
      unit.reach = reach;
    }
    unit.ids |= idBit(cached.id);
  }
  indexSlot(slot);
  return slot;
}

// Notes that the record at slot `to` follows the one at slot `from`.
void D88File::link(std::uint32_t from, std::uint32_t to) {
  CachedRecord& record = cache_->records[from];
  if (record.next != noSlot) {
    return;
  }
  record.next = to;
  if (to == from + 1) {
    for (std::int32_t level = 0; level < levelCount; ++level) {
      ++unitsOf(level)[from >> unitBits[level]].linked;
    }
  }
}

// The first slot of unit `unit` of `level` whose record has ID `id`, or noSlot.
std::uint32_t D88File::firstInUnit(std::int32_t level, std::uint32_t unit, std::uint32_t id) const {
  if ((unitsOf(level)[unit].ids & idBit(id)) == 0) {
    return noSlot;
  }
  const std::uint32_t* index = cache_->byUnitId[level];
  const std::uint32_t mask = (1u << indexBits_) - 1;
  for (std::uint32_t at = hashOf(std::uint64_t{unit} << 32 | id, indexBits_);;
       at = (at + 1) & mask) {
    const std::uint32_t entry = index[at];
    if (entry == 0) {
      return noSlot;
    }
    if (cache_->records[entry - 1].id == id && (entry - 1) >> unitBits[level] == unit) {
      return entry - 1;
    }
  }
}

// Enters slot `slot` as the first of its ID in its unit of `level`, unless an earlier slot is.
void D88File::noteInUnit(std::int32_t level, std::uint32_t slot) {
  std::uint32_t* index = cache_->byUnitId[level];
  const std::uint32_t unit = slot >> unitBits[level];
  const std::uint32_t id = cache_->records[slot].id;
  const std::uint32_t mask = (1u << indexBits_) - 1;
  for (std::uint32_t at = hashOf(std::uint64_t{unit} << 32 | id, indexBits_);;
       at = (at + 1) & mask) {
    const std::uint32_t entry = index[at];
    if (entry == 0) {
      index[at] = slot + 1;
      return;
    }
    if (cache_->records[entry - 1].id == id && (entry - 1) >> unitBits[level] == unit) {
      return;
    }
  }
}

// Reads the 16 bytes of the record at `position`, which follows the record of the same walk at
// `previous` (-1: it starts the walk). A record more than a window past the one before it is
// read alone, so that records far apart cost their own bytes rather than a window each; the
// others come through the window, as the data and the records that follow them will.
bool D88File::readRecord(std::int64_t position, std::int64_t previous, unsigned char* record) {
  if (source_ == nullptr || !isAddressable(position)) {
    return false;
  }
  const bool covered = windowCovers(position) && windowCovers(position + d88::recordSize - 1);
  const bool far = previous >= 0 && position - previous >= windowSize;
  if (covered || !far || windowBytes_ != windowStorage_.get()) {
    return readAt(position, record, d88::recordSize) == d88::recordSize;
  }
  return readFromSource(position, record, d88::recordSize) == d88::recordSize;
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
  WalkEnd end = WalkEnd::noTrack;
  return listWalk(track, buffer, maxLength, end);
}

D88File::WalkEnd D88File::walkEnd(std::int32_t track) {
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
    if (!readRecord(position, previous, record)) {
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
    position += d88::recordSize + readLe16(record + d88::recordDataSize);
    if (endsWalk(record, i)) {
      end = WalkEnd::countReached;
      break;
    }
  }
  return buffer != nullptr ? written : 0;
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
