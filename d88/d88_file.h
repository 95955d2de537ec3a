#pragma once

#include <cstdint>
#include <memory>
#include <system_error>

#include "byte_source.h"
#include "d88_format.h"

// Read access to a file of D88 images laid end to end. One object opens one file, finds where
// each image begins, makes one image at a time the selected one and reads its sectors by their
// full address: track index (2 x cylinder + head on a two-sided disk) and the four ID bytes
// C, H, R, N of the sector record, which must all match.
//
// Results report success: false from open and selectImage, a byte count of 0 from the reads.
// The reader prints nothing, throws nothing and allocates nothing.
//
// The bytes come from a source (byte_source.h): a file, served through a window of it held in
// the object so that a walk over the records of a track costs memory reads rather than calls on
// the source, or memory, read in place. Everything above that window behaves the same for all.
// A read that fails is never taken for the end of the input: it is tried again for exactly the
// bytes asked, so an error in one place leaves every other place readable; what stays
// unreadable reads as absent, and readError() tells that it happened.
//
// File positions are 32-bit: the reader addresses the first 2 GiB of its input.
//
// A walk over a few records, as the tracks of real disks are, is read again each time: that
// costs less than remembering it. The records that longer walks have met are remembered by
// their file position, for every image of the file alike: ID, sector count, data size and the
// record that follows. A walk that reaches a remembered record goes on along remembered records
// without reading them again, whichever track or image it belongs to and wherever in a run it
// started. Records kept in the order a walk met them are crossed 64 or 4,096 at a time when they
// neither end the walk nor hold the sought ID (the first record with that ID in such a stretch is
// looked up), so a read over 65,535 of them takes at most about 300 steps; records met in another
// order (a walk that began further on in the run, made first) are gone along one at a time, from
// memory. A record is read by its 16 bytes, and a sector's data only when the sector is read: a
// record more than a window past the one before it in its walk is read alone, not through a new
// window, so records 64 KiB apart cost one read of 16 bytes each.
//
// The object itself is small (see the assertion below), so it may live anywhere, a thread's
// stack included. Its 64 KiB window and the remembered records are made once, when first
// needed, and kept for the object's life. The records take at most 5,276,160 bytes whatever the
// input (131,072 records, two walks of the largest sector count, with their indexes), made
// zeroed and touched only as far as they are used: the indexes use as many entries as the
// records held need, from 1,024 on. When all 131,072 are taken they are forgotten, and the walks
// go on remembering from there.
class D88File {
 public:
  D88File();
  ~D88File();
  D88File(const D88File&) = delete;
  D88File& operator=(const D88File&) = delete;

  // Reads `source` as the file and scans it for images. The source must outlive its use: until
  // the next open or close, or the reader's end. Always true, also when it holds no image.
  bool open(ByteSource& source);

  // Reads the `size` bytes at `data` as the file; they must stay unchanged until the next open
  // or the reader's end. Never fails; bytes past the first 2 GiB are not addressed.
  bool openBytes(const unsigned char* data, std::int64_t size);

  // Forgets the input: nothing is readable until the next open.
  void close();

  // Whether a read of the source has failed since the last open, and why the first one did.
  bool readError() const { return static_cast<bool>(readError_); }
  std::error_code readErrorReason() const { return readError_; }

  // Number of complete image headers found by the scan, 0 to 64.
  std::int32_t imageCount() const { return imageCount_; }

  // Where the scan would have found the next image: past the last one found. When that lies
  // beyond the first 2 GiB while the input goes on there, images the reader cannot address
  // were left unread (imagesPastReach).
  std::int64_t scanEnd() const { return scanEnd_; }
  bool imagesPastReach() const;

  // Makes image `index` the selected one. On failure no image is selected and every sector
  // read returns 0.
  bool selectImage(std::int32_t index);

  // Sector numbers R that begin and end every track side, used by readSectors.
  void setSectorRange(std::int32_t first, std::int32_t last);

  // Name of the selected image: at most 16 characters, always terminated; empty when none.
  const char* imageName() const { return imageName_; }

  // Media type byte of the selected image (0 to 255); -1 when none is selected.
  std::int32_t mediaType() const { return mediaType_; }

  // For inspecting a file rather than reading it: where image `index` starts (-1 outside the
  // images found), the image-size field and a track table entry of the selected image (0 when
  // none), and the length of the input in bytes (-1 when none is open, or when it cannot be
  // told).
  std::int32_t imageOffset(std::int32_t index) const;
  std::int32_t imageSize() const { return imageSize_; }
  std::int32_t trackOffset(std::int32_t track) const;
  std::int64_t fileLength() const { return fileLength_; }

  // Copies the data of sector (c, h, r, n) of track index `track` into `buffer`, at most
  // `maxLength` bytes. Returns the bytes placed, 0 when the sector is not found. The first
  // matching record of the track wins.
  std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                          std::int32_t n, unsigned char* buffer, std::int32_t maxLength);

  // Whether the input lies in memory (ByteSource::bytesInMemory), so that sectorInPlace gives
  // the bytes of a sector where they lie.
  bool readsInPlace() const {
    return windowBytes_ != nullptr && windowBytes_ != windowStorage_.get();
  }

  // readSector without the copy, for an input read in place: points `data` at the bytes of the
  // sector in the input's memory, which stay there while the input is open, and returns their
  // count, at most `maxLength`; 0 when the sector is not found or the input is not read in
  // place.
  std::int32_t sectorInPlace(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                             std::int32_t n, std::int32_t maxLength, const unsigned char*& data);

  // Reads `length` bytes of consecutive sectors from (track, c, h, r, n) on, in steps of one
  // sector (128 << n bytes, the last step possibly shorter). After sector `lastSector` the run
  // goes on at `firstSector` of the other head of the same cylinder, or of head 0 of the next
  // cylinder. Returns the bytes of the steps that succeeded; the run stops at the first step
  // that delivers less than it asked for.
  std::int32_t readSectors(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, unsigned char* buffer, std::int32_t length);

  // Moves the address (track, c, h, r) on to the next sector of a run, as readSectors steps.
  void stepToNextSector(std::int32_t& track, std::int32_t& c, std::int32_t& h,
                        std::int32_t& r) const;

  // How the walk over the records of track index `track` ends: after the record whose own
  // sector count its position reaches, at a record with a sector count of 0 (before it counts),
  // or where the input ends before a whole record; noTrack when the image holds no such track.
  enum class WalkEnd { noTrack, countReached, zeroCount, inputEnds };
  WalkEnd walkEnd(std::int32_t track);

  // Lists the ID bytes C, H, R, N of the records of track index `track`, four bytes each, in
  // the walk a read makes over them, while fewer than `maxLength` bytes are written. `buffer` must
  // hold `maxLength` rounded up to a multiple of 4. Returns the bytes written.
  std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer, std::int32_t maxLength);

 private:
  static constexpr std::int32_t windowSize = 64 * 1024;

  // The remembered records: slots in the order the walks met them, found by position through
  // an index of at least twice their number (never more than half full). Slots are grouped in units
  // of 64 (level 0) and 4,096 (level 1); a unit tells how far its records reach into a walk and
  // where each of its IDs first occurs, so that a walk can cross it in one step.
  static constexpr std::int32_t cacheBits = 17;
  static constexpr std::uint32_t cacheCapacity = 1u << cacheBits;
  static constexpr std::int32_t cacheIndexBits = cacheBits + 1;
  static constexpr std::uint32_t cacheIndexSize = 1u << cacheIndexBits;
  static constexpr std::int32_t smallestIndexBits = 10;
  // A walk over this many records or fewer is read again each time rather than remembered.
  static constexpr std::int32_t shortWalk = 32;
  static constexpr std::int32_t levelCount = 2;
  static constexpr std::int32_t unitBits[levelCount] = {6, 12};
  static constexpr std::uint32_t noSlot = 0xFFFFFFFFu;

  struct CachedRecord {
    std::uint32_t position;  // file position of the record
    std::uint32_t id;        // C, H, R, N, one byte each
    std::uint32_t next;      // slot of the record that follows it, noSlot while not known
    std::uint16_t sectorCount;
    std::uint16_t dataSize;
  };

  // What a unit of slots tells a walk. reach is the largest slot + 65,537 - sector count of its
  // records (the largest value there is for a sector count of 0): a walk at slot k that has
  // counted w records ends inside the unit only if reach >= 65,536 - w + k. linked counts the
  // records of the unit whose next record is the slot after them: a unit with all of them
  // linked is one stretch of a walk. ids has a bit set for each ID of its records (one of 64
  // by a hash of the ID): a clear bit spares the look-up of that ID in byUnitId.
  struct Unit {
    std::uint32_t reach;
    std::uint32_t linked;
    std::uint64_t ids;
  };

  // Made zeroed, so pages never used are never touched; cleared when the input changes or
  // every slot is taken. The indexes hold slot + 1 (0 is free): byPosition one entry per slot,
  // byUnitId one per ID and unit, for the first slot of that ID in the unit.
  struct RecordCache {
    CachedRecord records[cacheCapacity];
    std::uint32_t byPosition[cacheIndexSize];
    std::uint32_t byUnitId[levelCount][cacheIndexSize];
    Unit blocks[cacheCapacity >> 6];
    Unit groups[cacheCapacity >> 12];
  };
  struct CacheDeleter {
    void operator()(RecordCache* cache) const;
  };

  // A record found by a walk: where its data lies and how long it is.
  struct FoundRecord {
    bool found;
    std::int64_t dataPosition;
    std::int32_t dataSize;
    bool walkGoesOn;  // the walk went past the records it was allowed to read, undecided
  };

  void scanImages();
  std::int64_t trackStart(std::int32_t track) const;
  FoundRecord findSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                         std::int32_t n);
  std::int32_t trackTableEntry(std::int32_t track) const;
  FoundRecord findInWalk(std::int64_t start, std::uint32_t id);
  FoundRecord findByReading(std::int64_t start, std::uint32_t id, std::int32_t mostRecords);
  bool makeCache();
  void clearCache(bool keepIndexSize);
  std::uint32_t slotAt(std::int64_t position) const;
  std::uint32_t slotAfter(std::uint32_t previous, std::int64_t position);
  std::uint32_t cacheRecord(std::int64_t position, const unsigned char* record);
  void clearIndexes();
  void indexSlot(std::uint32_t slot);
  void link(std::uint32_t from, std::uint32_t to);
  Unit* unitsOf(std::int32_t level) const;
  std::uint32_t firstInUnit(std::int32_t level, std::uint32_t unit, std::uint32_t id) const;
  void noteInUnit(std::int32_t level, std::uint32_t slot);
  bool readRecord(std::int64_t position, std::int64_t previous, unsigned char* record);
  std::int32_t listWalk(std::int32_t track, unsigned char* buffer, std::int32_t maxLength,
                        WalkEnd& end);
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count);
  std::int32_t readFromSource(std::int64_t position, unsigned char* out, std::int32_t count);
  bool windowCovers(std::int64_t position) const;
  bool loadWindow(std::int32_t position);

  ByteSource* source_ = nullptr;
  MemorySource bytes_;  // the source of openBytes
  std::error_code readError_;
  std::int64_t fileLength_ = -1;
  std::int32_t imageCount_ = 0;
  std::int64_t scanEnd_ = 0;
  std::int32_t firstSector_ = 1;
  std::int32_t lastSector_ = 16;
  std::int32_t imageOffsets_[d88::maxImages] = {};
  std::int32_t imageSize_ = 0;
  std::int32_t imageBase_ = 0;
  // The selected image's track table as its header holds it; an entry is read when asked for,
  // as most of them never are.
  unsigned char trackTable_[d88::trackCount * d88::trackEntrySize] = {};
  std::int32_t mediaType_ = -1;
  char imageName_[d88::nameLength + 1] = {};

  // The window: bytes [windowStart_, windowStart_ + windowLength_) of the input, at
  // windowBytes_ (windowStorage_ for a source read by copies, the source's own memory
  // otherwise; no more of the storage is read than was loaded). When windowReachesEnd_ is set,
  // nothing follows the window.
  bool windowLoaded_ = false;
  bool windowReachesEnd_ = false;
  std::int32_t windowStart_ = 0;
  std::int32_t windowLength_ = 0;
  const unsigned char* windowBytes_ = nullptr;

  // The remembered records: cacheCount_ slots of cache_ are taken, and the indexes use the first
  // 2^indexBits_ entries of their tables.
  std::uint32_t cacheCount_ = 0;
  std::int32_t indexBits_ = smallestIndexBits;
  std::unique_ptr<RecordCache, CacheDeleter> cache_;

  std::unique_ptr<unsigned char[]> windowStorage_;
};

static_assert(sizeof(D88File) <= 2048, "a reader is small enough for any thread's stack");
