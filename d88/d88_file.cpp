#include "d88_file.h"

#include <cstring>
#include <limits>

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

bool isAddressable(std::int64_t position) {
  return position >= 0 && position <= highestPosition;
}

// Size in bytes of a sector of size code n, or a size larger than any run for codes whose size
// does not fit in 32 bits.
std::int32_t sectorSizeOf(std::int32_t n) {
  return n >= 0 && n <= 23 ? 128 << n : std::numeric_limits<std::int32_t>::max();
}

}  // namespace

D88File::~D88File() {
  close();
}

bool D88File::open(const char* name) {
  close();
  if (name == nullptr) {
    return true;
  }
  file_ = std::fopen(name, "rb");
  if (file_ == nullptr) {
    return false;
  }
  // The window is the only buffer: stdio's own would copy every byte twice.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    fileLength_ = std::ftell(file_);
  }
  if (!loadWindow(0)) {
    // Opened but not readable, as a directory is on POSIX systems.
    close();
    return false;
  }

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
  return true;
}

void D88File::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  file_ = nullptr;
  fileLength_ = -1;
  imageCount_ = 0;
  mediaType_ = -1;
  windowLoaded_ = false;
}

bool D88File::selectImage(std::int32_t index) {
  if (file_ == nullptr) {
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
  if (file_ == nullptr || track < 0 || track >= d88::trackCount) {
    return -1;
  }
  const std::int32_t offset = trackOffsets_[track];
  if (offset == 0 || offset > imageSize_) {
    return -1;
  }
  const std::int64_t position = std::int64_t{imageBase_} + offset;
  return isAddressable(position) ? position : -1;
}

std::int32_t D88File::readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                 std::int32_t n, unsigned char* buffer, std::int32_t maxLength) {
  std::int64_t position = trackStart(track);
  if (position < 0) {
    return 0;
  }
  // Each record's own sector count bounds the walk, so the walk ends after at most 65,535
  // records whatever the track holds.
  for (std::int32_t i = 0;; ++i) {
    unsigned char record[d88::recordSize];
    if (readAt(position, record, d88::recordSize) < d88::recordSize) {
      return 0;
    }
    position += d88::recordSize;
    const std::int32_t sectorCount = readLe16(record + d88::recordSectorCount);
    const std::int32_t dataSize = readLe16(record + d88::recordDataSize);
    if (sectorCount == 0) {
      return 0;
    }
    if (record[d88::recordC] == c && record[d88::recordH] == h && record[d88::recordR] == r &&
        record[d88::recordN] == n) {
      const std::int32_t length = dataSize < maxLength ? dataSize : maxLength;
      return length > 0 ? readAt(position, buffer, length) : 0;
    }
    position += dataSize;
    if (i + 1 >= sectorCount) {
      return 0;
    }
  }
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
    // and track at most 163: the increments cannot overflow.
    if (r == lastSector_) {
      ++track;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        ++c;
      }
      r = firstSector_;
    } else {
      ++r;
    }
  }
  return done;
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
    if (readAt(position, record, d88::recordSize) < d88::recordSize) {
      break;
    }
    std::memcpy(buffer + written, record, 4);
    written += 4;
    position += d88::recordSize + readLe16(record + d88::recordDataSize);
    if (i + 1 == readLe16(record + d88::recordSectorCount)) {
      break;
    }
  }
  return written;
}

// Copies up to `count` bytes from file position `position` on; returns the bytes delivered,
// fewer at the end of the file or of the addressable range.
std::int32_t D88File::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (file_ == nullptr) {
    return 0;
  }
  std::int32_t delivered = 0;
  while (delivered < count) {
    const std::int64_t at = position + delivered;
    if (!isAddressable(at)) {
      break;
    }
    if (!windowCovers(at)) {
      loadWindow(static_cast<std::int32_t>(at));
    }
    const std::int64_t available = windowStart_ + std::int64_t{windowLength_} - at;
    if (available <= 0) {
      break;
    }
    const std::int32_t take =
        static_cast<std::int32_t>(available < count - delivered ? available : count - delivered);
    std::memcpy(out + delivered, window_ + (at - windowStart_), static_cast<std::size_t>(take));
    delivered += take;
  }
  return delivered;
}

bool D88File::windowCovers(std::int64_t position) const {
  if (!windowLoaded_ || position < windowStart_) {
    return false;
  }
  // A short window reaches the end of the file, so it answers for every later position too.
  return position < windowStart_ + std::int64_t{windowLength_} || windowLength_ < windowSize;
}

// Fills the window from `position` on. False on a read error; the stream is left without an
// error or end-of-file state either way, so the next read starts afresh.
bool D88File::loadWindow(std::int32_t position) {
  windowLoaded_ = true;
  windowStart_ = position;
  windowLength_ = 0;
  if (std::fseek(file_, position, SEEK_SET) != 0) {
    std::clearerr(file_);
    return false;
  }
  windowLength_ = static_cast<std::int32_t>(std::fread(window_, 1, windowSize, file_));
  const bool failed = std::ferror(file_) != 0;
  std::clearerr(file_);
  return !failed;
}
