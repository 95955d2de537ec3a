/*
 * Serves a file of raw sectors by arithmetic alone, as nothing in the file describes it. Opening
 * it turns its length into a number of images, 0 when the length does not fit, and that is no
 * failure. The image selected last decides which disk the track and sector calls answer for; with
 * none selected they hold no track. Sector IDs are worked out from the track number, as the file
 * stores none.
 */
#include "raw/raw_images.h"

#include <cstring>

#include "diskset/disk_set.h"

namespace {

constexpr std::int32_t trackBytes = diskSet::sectorsPerTrack * diskSet::sectorSize;

}  // namespace

bool RawImages::isRawSize(std::int64_t length) {
  // Zero is a multiple too, so it is ruled out first: an empty file holds no image.
  return length > 0 && length % diskSet::diskBytes == 0;
}

bool RawImages::readLayout() {
  const std::int64_t length = input_.length();
  if (isRawSize(length)) {
    const std::int64_t disks = length / diskSet::diskBytes;
    imageCount_ = static_cast<std::int32_t>(disks < maxImagesEndToEnd ? disks : maxImagesEndToEnd);
  }
  return true;
}

void RawImages::forgetLayout() {
  imageCount_ = 0;
  selected_ = -1;
}

std::int64_t RawImages::moreImagesAt() const {
  const std::int64_t end = std::int64_t{imageCount_} * diskSet::diskBytes;
  // Only a count at the cap can leave images unread; a file that ends exactly there gives -1.
  return imageCount_ == maxImagesEndToEnd && input_.length() > end ? end : -1;
}

DiskImages::Image RawImages::image(std::int32_t index) {
  // Asking for an image also selects it, and a bad index leaves none selected.
  if (!selectImage(index)) {
    return {};
  }
  return {std::int64_t{index} * diskSet::diskBytes, diskSet::diskBytes, 0, "", mediaType::type2D};
}

bool RawImages::selectImage(std::int32_t index) {
  selected_ = index >= 0 && index < imageCount_ ? index : -1;
  return selected_ >= 0;
}

bool RawImages::holdsTrack(std::int32_t track) const {
  return selected_ >= 0 && track >= 0 && track < diskSet::trackSides;
}

std::int32_t RawImages::trackOffset(std::int32_t track) const {
  // The 1 added keeps track 0, which starts the image, apart from the 0 for no track.
  return holdsTrack(track) ? track * trackBytes + 1 : 0;
}

DiskImages::SectorRead RawImages::sector(std::int32_t track, std::int32_t c, std::int32_t h,
                                         std::int32_t r, std::int32_t n, unsigned char* room,
                                         std::int32_t maxLength) {
  // Cleared before the read, so that the failure returned at the end is this read's own.
  input_.forgetFailure();
  const diskSet::SectorAddress at = diskSet::sectorAt(track, r);
  // The ID asked for must be the one its place implies: on track 79 that is C 39 H 1, and any
  // other C or H gets no data.
  const bool held = holdsTrack(track) && c == at.c && h == at.h && r >= diskSet::firstSector &&
                    r <= diskSet::lastSector && n == diskSet::sizeCode;
  const std::int32_t length = maxLength < diskSet::sectorSize ? maxLength : diskSet::sectorSize;
  if (!held || length <= 0) {
    return {room, 0, sectorStatus::normal, false};
  }
  const std::int64_t position = std::int64_t{selected_} * diskSet::diskBytes +
                                std::int64_t{track} * trackBytes +
                                std::int64_t{r - diskSet::firstSector} * diskSet::sectorSize;
  const unsigned char* data = room;
  const std::int32_t got = bytesAt(position, length, room, data);
  return {data, got, sectorStatus::normal, input_.failedSinceForgotten()};
}

DiskImages::WalkEnd RawImages::walkEnd(std::int32_t track) {
  return holdsTrack(track) ? WalkEnd::countReached : WalkEnd::noTrack;
}

std::int32_t RawImages::readSectorIds(std::int32_t track, unsigned char* buffer,
                                      std::int32_t maxLength) {
  if (!holdsTrack(track)) {
    return 0;
  }
  // C and H stay the same along a track, so the first sector's serve for each ID; only R changes.
  const diskSet::SectorAddress first = diskSet::sectorAt(track, diskSet::firstSector);
  std::int32_t written = 0;
  for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector && written < maxLength;
       ++r) {
    const unsigned char id[4] = {static_cast<unsigned char>(first.c),
                                 static_cast<unsigned char>(first.h), static_cast<unsigned char>(r),
                                 static_cast<unsigned char>(diskSet::sizeCode)};
    std::memcpy(buffer + written, id, 4);
    written += 4;
  }
  return written;
}
