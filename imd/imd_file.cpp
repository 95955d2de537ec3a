#include "imd/imd_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A header longer than this is none: the file holds no track.
constexpr std::int32_t longestHeader = 64 * 1024;

// The walk of the file stops after this many track records, four for every track index.
constexpr std::int32_t mostTrackRecords = 4 * ImdFile::trackIndexes;

// The code kept for a sector whose data record lies past where the walk of the file ended.
constexpr unsigned char notInFile = 0xFF;

// Modes 0 and 3 are read at 500 kbit/s.
constexpr bool isHighDensity(std::int32_t mode) {
  return mode == 0 || mode == 3;
}

using mediaType::type1D;
using mediaType::type1DD;
using mediaType::type2D;
using mediaType::type2DD;
using mediaType::type2HD;
constexpr std::int32_t mostCylindersOf2D = 44;

}  // namespace

bool ImdFile::readLayout() {
  unsigned char opening[imd::signatureSize] = {};
  isImd_ = input_.readAt(0, opening, imd::signatureSize) == imd::signatureSize &&
           std::memcmp(opening, imd::signature, imd::signatureSize) == 0;
  if (isImd_) {
    walkFile();
  }
  return true;
}

void ImdFile::forgetLayout() {
  isImd_ = false;
  selected_ = false;
  mediaType_ = -1;
  std::memset(trackRecords_, 0, sizeof trackRecords_);
  track_.index = -1;
}

// Files every track record from the header's end on, as far as the file is whole.
void ImdFile::walkFile() {
  std::int64_t position = -1;
  unsigned char chunk[256];
  for (std::int32_t at = 0; at < longestHeader && position < 0; at += sizeof chunk) {
    const std::int32_t got = input_.readAt(at, chunk, sizeof chunk);
    const void* end =
        std::memchr(chunk, imd::headerEnd, static_cast<std::size_t>(got > 0 ? got : 0));
    if (end != nullptr) {
      position = at + (static_cast<const unsigned char*>(end) - chunk) + 1;
    } else if (got < static_cast<std::int32_t>(sizeof chunk)) {
      return;
    }
  }
  std::int32_t firstMode = -1;
  std::int32_t highestCylinder = -1;
  bool headOne = false;
  for (std::int32_t records = 0; records < mostTrackRecords && position >= 0; ++records) {
    std::int64_t next = 0;
    if (!readTrack(position, track_, next)) {
      break;
    }
    if (track_.head <= 1 && trackRecords_[track_.cylinder * 2 + track_.head] == 0) {
      trackRecords_[track_.cylinder * 2 + track_.head] = static_cast<std::int32_t>(position);
      firstMode = firstMode < 0 ? track_.mode : firstMode;
      highestCylinder = track_.cylinder > highestCylinder ? track_.cylinder : highestCylinder;
      headOne = headOne || track_.head == 1;
    }
    position = track_.whole ? next : -1;
  }
  track_.index = -1;
  if (firstMode < 0) {
    return;
  }
  const bool twoSided = headOne;
  if (isHighDensity(firstMode)) {
    mediaType_ = type2HD;
  } else if (highestCylinder < mostCylindersOf2D) {
    mediaType_ = twoSided ? type2D : type1D;
  } else {
    mediaType_ = twoSided ? type2DD : type1DD;
  }
}

// Reads the track record at `position` into `track`: its IDs from the maps, and where the data
// record of each sector lies, walked as far as the file holds them whole. `next` is where the
// record after it starts. False when its opening bytes or maps are not all in the file, or hold
// a mode or size code the format does not define.
bool ImdFile::readTrack(std::int64_t position, Track& track, std::int64_t& next) {
  unsigned char opening[imd::trackHeadSize];
  if (position > highestPosition ||
      input_.readAt(position, opening, imd::trackHeadSize) < imd::trackHeadSize) {
    return false;
  }
  const imd::TrackHead head = imd::trackHeadOf(opening);
  if (!imd::isValid(head)) {
    return false;
  }
  unsigned char maps[imd::maxMapsSize];
  const std::int32_t mapsSize = imd::mapsSize(head);
  if (input_.readAt(position + imd::trackHeadSize, maps, mapsSize) < mapsSize) {
    return false;
  }
  const std::int64_t reach = readMaps(head, maps, mapsSize, track);
  next = walkRecords(position + imd::trackHeadSize + mapsSize, reach, track);
  return true;
}

// Files in `track` what the opening and maps of its record say: each sector's ID and size, its
// data record not yet found. The bytes the sectors' data records take at most.
std::int64_t ImdFile::readMaps(const imd::TrackHead& head, const unsigned char* maps,
                               std::int32_t mapsSize, Track& track) {
  const std::int32_t count = head.sectorCount;
  const unsigned char* sectorMap = maps;
  const unsigned char* cylinderMap = head.hasCylinderMap ? sectorMap + count : nullptr;
  const unsigned char* headMap =
      head.hasHeadMap ? sectorMap + count * (head.hasCylinderMap ? 2 : 1) : nullptr;
  const unsigned char* sizeTable =
      head.sizeCode == imd::sizeTableCode ? maps + mapsSize - 2 * count : nullptr;
  track.mode = head.mode;
  track.cylinder = head.cylinder;
  track.head = head.head;
  track.count = count;
  std::int64_t reach = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t size =
        sizeTable != nullptr ? sizeTable[2 * i] + sizeTable[2 * i + 1] * 256 : 128 << head.sizeCode;
    const std::int32_t c = cylinderMap != nullptr ? cylinderMap[i] : head.cylinder;
    const std::int32_t h = headMap != nullptr ? headMap[i] : head.head;
    track.ids[i] = idKey(c, h, sectorMap[i], imd::sizeCodeFor(size));
    track.numbers[i] = sectorMap[i];
    track.sizes[i] = size;
    track.codes[i] = notInFile;
    track.records[i] = -1;
    reach += 1 + size;
  }
  return reach;
}

// Walks the data records of the sectors of `track` from `at`, at most `reach` bytes, as far as
// the file holds them whole: the code of each and where its data lies. Where the walk ended.
std::int64_t ImdFile::walkRecords(std::int64_t at, std::int64_t reach, Track& track) {
  // The records in place where the input lies in memory, as far as they can reach: each data
  // code is then read there rather than by a copy of its own.
  const unsigned char* records = nullptr;
  const std::int32_t inPlace =
      input_.readsInPlace() ? input_.inPlace(at,
                                             static_cast<std::int32_t>(std::min<std::int64_t>(
                                                 reach, std::numeric_limits<std::int32_t>::max())),
                                             records)
                            : 0;
  const std::int64_t recordsAt = at;
  track.whole = true;
  for (std::int32_t i = 0; i < track.count; ++i) {
    unsigned char code = notInFile;
    const bool held = at - recordsAt < inPlace;
    if (held) {
      code = records[at - recordsAt];
    }
    if (!track.whole || at > highestPosition || (!held && input_.readAt(at, &code, 1) < 1) ||
        !imd::isDataCode(code)) {
      track.whole = false;
      continue;
    }
    track.codes[i] = code;
    track.records[i] = static_cast<std::int32_t>(at + 1);
    at += 1 + imd::dataSize(code, track.sizes[i]);
    // A record cut off by the end of the file gives what it holds; none follows.
    track.whole = input_.length() < 0 || at <= input_.length();
  }
  return at;
}

// Makes track index `track` the track read last. False when the image holds no such track.
bool ImdFile::loadTrack(std::int32_t track) {
  if (!selected_ || track < 0 || track >= trackIndexes || trackRecords_[track] == 0) {
    return false;
  }
  if (track_.index == track) {
    return true;
  }
  std::int64_t next = 0;
  const bool read = readTrack(trackRecords_[track], track_, next);
  // A track read while a read failed is read again next time.
  track_.index = read && !input_.failedSinceForgotten() ? track : -1;
  return read;
}

bool ImdFile::selectImage(std::int32_t index) {
  selected_ = isImd_ && index == 0;
  return selected_;
}

DiskImages::Image ImdFile::image(std::int32_t index) {
  if (!selectImage(index)) {
    return {};
  }
  return {0, input_.length() > 0 ? input_.length() : 0, 0, "", mediaType_};
}

std::int32_t ImdFile::trackOffset(std::int32_t track) const {
  return selected_ && track >= 0 && track < trackIndexes ? trackRecords_[track] : 0;
}

DiskImages::SectorRead ImdFile::sector(std::int32_t track, std::int32_t c, std::int32_t h,
                                       std::int32_t r, std::int32_t n, unsigned char* room,
                                       std::int32_t maxLength) {
  input_.forgetFailure();
  const std::int32_t found = loadTrack(track) ? findSector(c, h, r, n) : -1;
  if (found < 0 || track_.codes[found] == notInFile) {
    return {room, 0, sectorStatus::normal, input_.failedSinceForgotten()};
  }
  return readData(found, room, maxLength);
}

// The sector of the track read last whose ID is (c, h, r, n): the first match the dump does not
// mark bad, or the first of all when it marks every one; -1 for none. Sought by the sector
// number first, a byte search. An ID byte is never above 255, so no sector matches such a value.
std::int32_t ImdFile::findSector(std::int32_t c, std::int32_t h, std::int32_t r,
                                 std::int32_t n) const {
  const bool inRange = ((c | h | r | n) & ~0xFF) == 0;
  const std::uint32_t key = idKey(c, h, r, n);
  FirstUnmarked<std::int32_t> match(-1);
  for (std::int32_t i = 0; inRange && i < track_.count; ++i) {
    const void* number =
        std::memchr(track_.numbers + i, r, static_cast<std::size_t>(track_.count - i));
    if (number == nullptr) {
      break;
    }
    i = static_cast<std::int32_t>(static_cast<const unsigned char*>(number) - track_.numbers);
    if (track_.ids[i] != key) {
      continue;
    }
    if (match.offer(i, imd::statusOf(track_.codes[i]))) {
      break;
    }
  }
  return match.taken();
}

// At most `maxLength` bytes of the data of sector `found` of the track read last, whose data
// record is in the file: made in `room` when compressed, else in place or copied into `room`.
DiskImages::SectorRead ImdFile::readData(std::int32_t found, unsigned char* room,
                                         std::int32_t maxLength) {
  const std::int32_t code = track_.codes[found];
  const std::int32_t status = imd::statusOf(code);
  const std::int32_t size = track_.sizes[found];
  const std::int32_t length = maxLength < size ? maxLength : size;
  const std::int64_t position = track_.records[found];
  if (code == imd::unavailable || length <= 0) {
    return {room, 0, status, input_.failedSinceForgotten()};
  }
  if (imd::isCompressed(code)) {
    unsigned char fill = 0;
    const bool got = input_.readAt(position, &fill, 1) == 1;
    if (got) {
      std::memset(room, fill, static_cast<std::size_t>(length));
    }
    return {room, got ? length : 0, status, input_.failedSinceForgotten()};
  }
  const unsigned char* data = room;
  const std::int32_t got = bytesAt(position, length, room, data);
  return {data, got, status, input_.failedSinceForgotten()};
}

DiskImages::WalkEnd ImdFile::walkEnd(std::int32_t track) {
  if (!loadTrack(track)) {
    return WalkEnd::noTrack;
  }
  return track_.whole ? WalkEnd::countReached : WalkEnd::inputEnds;
}

std::int32_t ImdFile::readSectorIds(std::int32_t track, unsigned char* buffer,
                                    std::int32_t maxLength) {
  if (!loadTrack(track)) {
    return 0;
  }
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < track_.count && written < maxLength; ++i) {
    for (std::int32_t byte = 0; byte < 4; ++byte) {
      buffer[written + byte] = static_cast<unsigned char>(track_.ids[i] >> (8 * byte));
    }
    written += 4;
  }
  return written;
}
