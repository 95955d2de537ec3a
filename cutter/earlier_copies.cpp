#include "earlier_copies.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr std::int32_t sectorsOfDisk = diskSet::trackSides * diskSet::sectorsPerTrack;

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

EarlierCopies::EarlierCopies() = default;
EarlierCopies::~EarlierCopies() = default;

void EarlierCopies::beginImage(std::int32_t diskNumber, std::int32_t image, bool keep) {
  std::unique_ptr<Disk>& disk = disks_[diskNumber];
  if (!disk && keep) {
    disk.reset(new Disk);  // the sector bytes are written before they are read
  }
  current_ = disk.get();
  keeping_ = keep;
  image_ = image;
}

void EarlierCopies::forget() {
  for (const std::unique_ptr<Disk>& disk : disks_) {
    if (disk) {
      std::fill(std::begin(disk->held), std::end(disk->held), std::int16_t{0});
    }
  }
  current_ = nullptr;
  keeping_ = false;
}

const unsigned char* EarlierCopies::copyOf(const diskSet::SectorAddress& at, std::int32_t length,
                                           CopySource& from) const {
  const std::int32_t place = placeOf(at);
  if (current_ == nullptr || place < 0 || current_->held[place] < length) {
    return nullptr;
  }
  from = current_->from[place];
  return current_->bytes[place];
}

void EarlierCopies::keep(const diskSet::SectorAddress& at, const unsigned char* bytes,
                         std::int32_t length) {
  const std::int32_t place = placeOf(at);
  if (!keeping_ || place < 0) {
    return;
  }
  // A file that takes part of a sector keeps that part; a whole copy this image gave stays.
  const CopySource& kept = current_->from[place];
  if (current_->held[place] > length && kept.input == input_ && kept.image == image_) {
    return;
  }
  std::memcpy(current_->bytes[place], bytes, static_cast<std::size_t>(length));
  current_->held[place] = static_cast<std::int16_t>(length);
  current_->from[place] = {input_, image_};
}
