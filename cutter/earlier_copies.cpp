#include "cutter/earlier_copies.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// The place of sector `at` in a disk, or -1 for one outside the set's numbering.
std::int32_t placeOf(const diskSet::SectorAddress& at) {
  const bool onDisk = at.track >= 0 && at.track < diskSet::trackSides &&
                      at.r >= diskSet::firstSector && at.r <= diskSet::lastSector;
  return onDisk ? at.track * diskSet::sectorsPerTrack + at.r - diskSet::firstSector : -1;
}

}  // namespace

struct EarlierCopies::Disk {
  unsigned char bytes[sectorsOfDisk][diskSet::sectorSize];
  std::int16_t held[sectorsOfDisk] = {};  // bytes of each sector kept; 0 for none
  CopySource from[sectorsOfDisk];
};

EarlierCopies::EarlierCopies() {
  forget();
}

EarlierCopies::~EarlierCopies() = default;

void EarlierCopies::beginInput(const char* name, bool othersFollow, bool revolutions) {
  input_ = name;
  othersFollow_ = othersFollow;
  revolutions_ = revolutions;
  // The images noted belong to the input before, which is closed now; its sectors were kept.
  ++inputSerial_;
}

void EarlierCopies::beginImage(std::int32_t diskNumber, std::int32_t image) {
  disk_ = diskNumber;
  image_ = image;
}

void EarlierCopies::forget() {
  for (const std::unique_ptr<Disk>& disk : disks_) {
    if (disk) {
      std::fill(std::begin(disk->held), std::end(disk->held), std::int16_t{0});
    }
  }
  beginInput("", false);
  disk_ = -1;
}

EarlierCopy EarlierCopies::copyOf(const diskSet::SectorAddress& at, std::int32_t length) const {
  const std::int32_t place = placeOf(at);
  if (disk_ < 0 || place < 0) {
    return {};
  }
  // An image of this input comes after any of an input before.
  const std::int32_t image = notedInput_[disk_] == inputSerial_ ? notedImage_[disk_][place] : -1;
  if (image >= 0 && image != image_ && notedLength_[disk_][place] >= length) {
    return {nullptr, image, {input_, image, revolutions_}};
  }
  const Disk* disk = disks_[disk_].get();
  if (disk != nullptr && disk->held[place] >= length) {
    return {disk->bytes[place], -1, disk->from[place]};
  }
  return {};
}

void EarlierCopies::keep(const diskSet::SectorAddress& at, const unsigned char* bytes,
                         std::int32_t length) {
  const std::int32_t place = placeOf(at);
  if (disk_ < 0 || place < 0) {
    return;
  }
  if (!othersFollow_) {
    if (notedInput_[disk_] != inputSerial_) {
      std::fill(std::begin(notedImage_[disk_]), std::end(notedImage_[disk_]), std::int8_t{-1});
      std::fill(std::begin(notedLength_[disk_]), std::end(notedLength_[disk_]), std::int16_t{0});
      notedInput_[disk_] = inputSerial_;
    }
    // A file that takes part of a sector notes that part; a whole copy of this image stays.
    const bool partOfNoted =
        notedImage_[disk_][place] == image_ && notedLength_[disk_][place] > length;
    if (!partOfNoted) {
      notedImage_[disk_][place] = static_cast<std::int8_t>(image_);
      notedLength_[disk_][place] = static_cast<std::int16_t>(length);
    }
    return;
  }
  std::unique_ptr<Disk>& disk = disks_[disk_];
  if (!disk) {
    // The sector bytes are written before they are read. Without the memory, no copy is kept:
    // the later images are cut as they are, as with no earlier image.
    disk.reset(new (std::nothrow) Disk);
    if (!disk) {
      return;
    }
  }
  const CopySource& kept = disk->from[place];
  if (disk->held[place] > length && kept.input == input_ && kept.image == image_) {
    return;
  }
  std::memcpy(disk->bytes[place], bytes, static_cast<std::size_t>(length));
  disk->held[place] = static_cast<std::int16_t>(length);
  disk->from[place] = {input_, image_, revolutions_};
}
