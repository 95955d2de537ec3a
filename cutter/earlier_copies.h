#pragma once

#include <cstdint>
#include <memory>

#include "disk_set.h"

// Where a copy of a sector came from: the input, as the user named it, and the image's index
// in it. The name must live as long as the copies do.
struct CopySource {
  const char* input;
  std::int32_t image;
};

// The good copies of the set's sectors that the images cut so far gave, so that several dumps
// of one disk combine: a later image that lacks a sector (missing, short, unreadable or marked
// bad by the dump) takes it from the nearest earlier image of the same disk that held it good.
// Of each sector only the latest good copy is kept: one disk's worth of sector bytes for each
// disk cut, made when the disk is first cut, and nothing more for each further image.
class EarlierCopies {
 public:
  EarlierCopies();
  ~EarlierCopies();
  EarlierCopies(const EarlierCopies&) = delete;
  EarlierCopies& operator=(const EarlierCopies&) = delete;

  // The input the images that follow come from, and whether other inputs follow it in the run.
  void beginInput(const char* name, bool othersFollow) {
    input_ = name;
    othersFollow_ = othersFollow;
  }
  bool othersFollow() const { return othersFollow_; }
  // Image `image` of the input, disk `diskNumber` (0 to 6), is cut next; its good sectors are
  // kept only when `keep`, as a later image of the disk may take them. A run whose images each
  // hold another disk so keeps nothing, and pays nothing for what it does not combine.
  void beginImage(std::int32_t diskNumber, std::int32_t image, bool keep);

  // Forgets every copy, keeping the memory for the next run.
  void forget();

  // The latest good copy of sector `at` of the disk being cut with at least `length` bytes,
  // and where it came from; null when no image has given one.
  const unsigned char* copyOf(const diskSet::SectorAddress& at, std::int32_t length,
                              CopySource& from) const;
  // Keeps the `length` bytes of sector `at` that the image being cut gives good.
  void keep(const diskSet::SectorAddress& at, const unsigned char* bytes, std::int32_t length);

 private:
  struct Disk;
  std::unique_ptr<Disk> disks_[diskSet::highestCutDisk + 1];
  Disk* current_ = nullptr;
  bool keeping_ = false;
  const char* input_ = "";
  bool othersFollow_ = false;
  std::int32_t image_ = 0;
};
