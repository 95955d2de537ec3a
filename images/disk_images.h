#pragma once

#include <cstdint>
#include <system_error>

// What a dump recorded of each sector it read: its status byte, as D88 images hold it and other
// containers are read into. A read without error gives normal or deleted data; any other value
// records an error of that read (a CRC error, a missing address or data mark), and the sector's
// bytes are what the drive gave, not what the disk holds.
namespace sectorStatus {

inline constexpr std::int32_t normal = 0x00;
inline constexpr std::int32_t deletedData = 0x10;
inline constexpr std::int32_t idCrcError = 0xA0;
inline constexpr std::int32_t dataCrcError = 0xB0;
inline constexpr std::int32_t noAddressMark = 0xE0;
inline constexpr std::int32_t noDataMark = 0xF0;

constexpr bool isMarkedBad(std::int32_t status) {
  return status != normal && status != deletedData;
}

}  // namespace sectorStatus

// The kind of disk an image says it holds, as D88 images give it and other containers are read
// into: the set's disks are 2D.
namespace mediaType {

inline constexpr std::int32_t type2D = 0x00;
inline constexpr std::int32_t type2DD = 0x10;
inline constexpr std::int32_t type2HD = 0x20;
inline constexpr std::int32_t type1D = 0x30;
inline constexpr std::int32_t type1DD = 0x40;

}  // namespace mediaType

// A capture's revolutions are numbered from 1, as capture tools number them; they are its images
// 0 on.
constexpr std::int32_t revolutionNumber(std::int32_t image) {
  return image + 1;
}

// A file of images laid end to end (D88, raw) is read for at most this many; where it holds more,
// that is said.
inline constexpr std::int32_t maxImagesEndToEnd = 64;

// A file of floppy-disk images as the cut and the recognition read it, whatever container holds
// them: one image selected at a time, each a set of tracks of sector records found by their four
// ID bytes C, H, R, N, with the status the dump gave each. Every container is read through this
// door; the D88 reader is the first. Results report success: false, or a count of 0 for nothing.
class DiskImages {
 public:
  virtual ~DiskImages() = default;

  virtual std::int32_t imageCount() const = 0;

  // Whether the images are the revolutions of a flux capture.
  virtual bool imagesAreRevolutions() const { return false; }

  // The file's length (-1 when it cannot be told), and where images start that lie past what is
  // read of it (-1 when none do).
  virtual std::int64_t fileLength() const = 0;
  virtual std::int64_t unreadImagesAt() const = 0;

  // Makes image `index` the selected one. On failure no image is selected and every read finds
  // nothing.
  virtual bool selectImage(std::int32_t index) = 0;

  // An image as its container declares it: where it starts in the file (-1 outside the images),
  // its size, the bytes of it the file does not hold (0 when it holds it whole or cannot tell),
  // its name as the container holds it (Shift_JIS in a D88 header; empty when none) and its
  // media type byte (-1 when none).
  struct Image {
    std::int64_t start = -1;
    std::int64_t size = 0;
    std::int64_t bytesMissing = 0;
    const char* name = "";
    std::int32_t mediaType = -1;
  };
  // Selects image `index` and says what its container declares of it.
  virtual Image image(std::int32_t index) = 0;

  // What a read of one sector gave: its bytes, where the images hold them in memory or copied
  // into the caller's room; how many (0 when the sector is not found); the status of its record
  // (sectorStatus::normal when none was found); and whether a read of the file failed on the way.
  struct SectorRead {
    const unsigned char* bytes;
    std::int32_t length;
    std::int32_t status;
    bool failed;
  };

  // Reads sector (c, h, r, n) of track index `track` of the selected image, at most `maxLength`
  // bytes; `room` holds that many when the bytes must be copied.
  virtual SectorRead sector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                            std::int32_t n, unsigned char* room, std::int32_t maxLength) = 0;

  // Why the first read of the file that failed since it was opened did; no error when none did.
  virtual std::error_code firstReadError() const = 0;

  // Whether the selected image holds track index `track`; where it lies, as the container
  // records it, for showing (0 when the image holds no such track); and whether that lies inside
  // the image, so that it is read.
  virtual bool holdsTrack(std::int32_t track) const = 0;
  virtual std::int32_t trackOffset(std::int32_t track) const = 0;
  virtual bool isTrackInside(std::int32_t track) const = 0;

  // How the walk over the records of track `track` ends: after its last record, at a record that
  // ends the walk before it counts (a sector count of 0), or where the file ends before a whole
  // record; noTrack when the image holds no such track.
  enum class WalkEnd { noTrack, countReached, zeroCount, inputEnds };
  virtual WalkEnd walkEnd(std::int32_t track) = 0;

  // Lists the ID bytes C, H, R, N of the records of track `track` in the order a read walks
  // them, four bytes each, while fewer than `maxLength` bytes are written. `buffer` must hold
  // `maxLength` rounded up to a multiple of 4. Returns the bytes written.
  virtual std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer,
                                     std::int32_t maxLength) = 0;
};
