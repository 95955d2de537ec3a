#pragma once

#include <cstdint>
#include <memory>

#include "diskset/disk_set.h"

// Where a copy of a sector came from: the input, as the user named it, and the image's index
// in it, which is a revolution's of a flux capture. The name must live as long as the copies do.
struct CopySource {
  const char* input;
  std::int32_t image;
  bool revolution = false;
};

// The good copy of a sector that an earlier image gave: its bytes, kept; or, for an image of
// the input being cut, that image, from which it is read again; or neither, when there is none.
struct EarlierCopy {
  const unsigned char* bytes = nullptr;
  std::int32_t imageOfThisInput = -1;
  CopySource from{};
};

// What the good reads of a sector so far say of the one an image just gave, each image's read
// counted once: how many there are, how many versions of the sector they give (two good reads
// that differ are a conflict), and which version stands, the image's own or the one more reads
// agree on.
struct GoodReads {
  std::int32_t reads = 1;
  std::int32_t versions = 1;
  std::int32_t ownAgreeing = 1;   // reads that give the image's own version, its own included
  std::int32_t keptAgreeing = 1;  // reads that give the version kept
  bool ownKept = true;            // the image's own version has as many reads as any other, or more

  bool differ() const { return versions > 1; }
};

// Reads the good copy kept of the sector being counted again, `length` bytes of it: its bytes,
// or null when it no longer reads good.
class KeptCopyReader {
 public:
  virtual ~KeptCopyReader() = default;
  virtual const unsigned char* readKept(std::int32_t length) = 0;
};

// The good copy of each sector of the set that the images cut so far gave, so that the dumps of
// a disk combine: the one most good reads agree on, the latest of those with as many. While
// other inputs follow, its bytes are kept, at most one disk's worth a disk; within the last
// input only the image that gave it is noted, to read it again from, so that a run of one set
// keeps nothing. Reads are told apart by a 64-bit hash of their bytes, taken only once a sector
// has two.
class EarlierCopies {
 public:
  EarlierCopies();
  ~EarlierCopies();
  EarlierCopies(const EarlierCopies&) = delete;
  EarlierCopies& operator=(const EarlierCopies&) = delete;

  // The input the images that follow come from, whether other inputs follow it in the run, and
  // whether its images are the revolutions of a flux capture.
  void beginInput(const char* name, bool othersFollow, bool revolutions = false);
  // Image `image` of the input, disk `diskNumber` (0 to 6), is cut next.
  void beginImage(std::int32_t diskNumber, std::int32_t image);
  // Forgets every copy, keeping the memory for the next run.
  void forget();

  // The good copy kept of sector `at` of the disk being cut with at least `length` bytes, from
  // an earlier image.
  EarlierCopy copyOf(const diskSet::SectorAddress& at, std::int32_t length) const;
  // Counts the `length` bytes of sector `at` that the image being cut gives good among the
  // sector's good reads, and keeps them when they are the version that stands. When another
  // version stands, copyOf gives it. A sector's first read is counted only when a second
  // comes, from the copy kept of it, which `first` reads again.
  GoodReads keep(const diskSet::SectorAddress& at, const unsigned char* bytes, std::int32_t length,
                 KeptCopyReader& first);
  // The reads of sector `at` counted so far, for one the image being cut lacks: none of them
  // its own.
  GoodReads standing(const diskSet::SectorAddress& at) const;
  // The image being cut.
  CopySource current() const { return {input_, image_, revolutions_}; }

 private:
  static constexpr std::int32_t sectorsOfDisk = diskSet::trackSides * diskSet::sectorsPerTrack;
  static constexpr std::int32_t cutDisks = diskSet::highestCutDisk + 1;
  struct Disk;
  struct SectorReads;
  struct Reads;
  GoodReads count(std::int32_t place, const unsigned char* bytes, std::int32_t length,
                  KeptCopyReader& first);
  CopySource keptCopy(std::int32_t place, std::int32_t& length) const;
  bool isCurrent(const CopySource& from) const;
  SectorReads* sectorReads(std::int32_t place);
  SectorReads* readsToCount(std::int32_t place, CopySource& kept, std::int32_t& keptLength);
  bool countVersion(Reads& disk, SectorReads& sector, std::uint64_t hash, std::int32_t length);
  void store(std::int32_t place, const unsigned char* bytes, std::int32_t length);
  // The bytes kept, by disk; and, for the input being cut, the image that gave each sector
  // last (-1 for none) with the bytes it gave: a disk's row holds them only when notedInput_
  // says it was written for this input, and is cleared when first written for it.
  std::unique_ptr<Disk> disks_[cutDisks];
  std::unique_ptr<Reads> reads_[cutDisks];  // the versions of each sector its good reads gave
  std::int16_t notedImage_[cutDisks][sectorsOfDisk];  // a capture holds up to 255 images
  std::int16_t notedLength_[cutDisks][sectorsOfDisk];
  std::uint32_t notedInput_[cutDisks] = {};
  std::uint32_t inputSerial_ = 0;  // counts the inputs begun
  std::int32_t disk_ = -1;
  const char* input_ = "";
  bool othersFollow_ = false;
  bool revolutions_ = false;
  std::int32_t image_ = 0;
};
