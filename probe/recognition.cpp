/*
 * Puts into words whether the selected image is a disk of the set, and if not, why. The disk
 * number is asked for first; when that gives nothing, the track table and then the track's records
 * are searched for the reason, from the coarsest cause to the finest. A track's record IDs pass
 * through one listing, which serves both the search for the identification sector and the text
 * shown. Nothing is kept between calls, so an image must be selected on the reader beforehand.
 */
#include "recognition.h"

#include <cstdio>

#include "disk_set.h"

namespace recognition {

namespace {

// Room for the ID entries of the longest track a listing shows.
constexpr std::int32_t maxListedRecords = 256;

// Four bytes a record, in the order C, H, R, N. `bytes` counts bytes, not records: two records
// give 8.
struct Listing {
  unsigned char ids[maxListedRecords * 4];
  std::int32_t bytes;
};

Listing listTrack(D88File& reader, std::int32_t track) {
  Listing listing{};
  listing.bytes = reader.readSectorIds(track, listing.ids, sizeof listing.ids);
  return listing;
}

// All four bytes must match, so a record with the right C, H and R but another N does not count.
bool listsIdSector(const Listing& listing) {
  for (std::int32_t at = 0; at < listing.bytes; at += 4) {
    if (listing.ids[at] == diskSet::idCylinder && listing.ids[at + 1] == diskSet::idHead &&
        listing.ids[at + 2] == diskSet::idSector && listing.ids[at + 3] == diskSet::sizeCode) {
      return true;
    }
  }
  return false;
}

std::string idsOf(const Listing& listing) {
  if (listing.bytes == 0) {
    return "no records";
  }
  std::string text;
  for (std::int32_t at = 0; at < listing.bytes; at += 4) {
    // The longest entry, ", C 255 H 255 R 255 N 255", takes 25 characters and the closing null.
    char entry[48];
    std::snprintf(entry, sizeof entry, "%sC %d H %d R %d N %d", at == 0 ? "" : ", ",
                  listing.ids[at], listing.ids[at + 1], listing.ids[at + 2], listing.ids[at + 3]);
    text += entry;
  }
  return text;
}

// Both numbers are passed as long long, so a format must use %lld for each; one with a single %lld
// leaves `second` unused.
std::string formatted(const char* format, std::int64_t first, std::int64_t second = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<long long>(first),
                static_cast<long long>(second));
  return text;
}

// The identification sector's ID, "C 39 H 1 R 5 N 3".
std::string idSector() {
  char text[32];
  std::snprintf(text, sizeof text, "C %d H %d R %d N %d", diskSet::idCylinder, diskSet::idHead,
                diskSet::idSector, diskSet::sizeCode);
  return text;
}

// Why the identification sector of the selected image could not be read.
std::string whyNotRead(D88File& reader) {
  // Offset 0 marks an absent track, so it is tested before the offset is compared with the image's
  // size.
  const std::int32_t offset = reader.trackOffset(diskSet::idTrack);
  if (offset == 0) {
    return formatted("no, no track %lld", diskSet::idTrack);
  }
  if (!isInsideImage(reader, offset)) {
    return formatted("no, track %lld lies outside the image (offset %lld)", diskSet::idTrack,
                     offset);
  }
  const Listing listing = listTrack(reader, diskSet::idTrack);
  const std::string track = formatted("track %lld", diskSet::idTrack);
  if (listsIdSector(listing)) {
    return "no, sector " + idSector() + " is on " + track + " but gives no data";
  }
  return "no, no sector " + idSector() + " on " + track + "; it holds: " + idsOf(listing);
}

// The disk number of the selected image, or -1 when its identification sector gives nothing.
std::int32_t readDiskNumber(D88File& reader) {
  unsigned char number = 0;
  return diskSet::readDiskNumber(reader, &number);
}

}  // namespace

bool isInsideImage(D88File& reader, std::int32_t offset) {
  return d88::isTrackInsideImage(offset, reader.imageSize());
}

std::string ofSelectedImage(D88File& reader) {
  const std::int32_t number = readDiskNumber(reader);
  // A negative number means that nothing was read, and must be sorted out before the upper limit
  // is tested: past both tests the number has a letter.
  if (number < 0) {
    return whyNotRead(reader);
  }
  if (number > diskSet::highestDiskNumber) {
    return formatted("no, disk number %lld is above %lld", number, diskSet::highestDiskNumber);
  }
  return std::string("disk ") + diskSet::diskLetter(number);
}

bool isRecognised(D88File& reader) {
  const std::int32_t number = readDiskNumber(reader);
  return number >= 0 && number <= diskSet::highestDiskNumber;
}

std::string trackIds(D88File& reader, std::int32_t track) {
  return idsOf(listTrack(reader, track));
}

std::string noImage(std::int64_t fileLength) {
  return formatted("no image: the file's %lld bytes are too few for an image header", fileLength);
}

}  // namespace recognition
