#pragma once

#include <cstdint>
#include <system_error>

#include "images/disk_images.h"
#include "io/byte_source.h"
#include "io/input_window.h"

// What every reader behind the door shares: the input it reads its file through, opened on a
// source of bytes and closed, the file's length and its first read error, and the read of a
// sector's bytes. Each reader reads its own layout when opened and forgets it when closed; the
// answers most readers give are the defaults.
class ImageReader : public DiskImages {
 public:
  // Reads `source` as the file, which must outlive its use: until the next open or close, or the
  // reader's end. Whether the reader takes the file; one that holds no image is taken too,
  // unless the reader says otherwise.
  bool open(ByteSource& source);

  // Forgets the input: nothing is readable until the next open.
  void close();

  std::int64_t fileLength() const override { return input_.length(); }
  std::error_code firstReadError() const override { return input_.readErrorReason(); }

  // Every image read lies inside the first 2 GiB.
  std::int64_t unreadImagesAt() const override { return -1; }

  // An image holds a track where it records a place for it, which lies inside the image.
  bool holdsTrack(std::int32_t track) const override { return trackOffset(track) != 0; }
  bool isTrackInside(std::int32_t track) const override { return holdsTrack(track); }

 protected:
  ImageReader() = default;
  ~ImageReader() override = default;
  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;

  // Reads the layout of the file just opened from `input_`; whether the reader takes the file.
  virtual bool readLayout() = 0;
  // Forgets what readLayout read.
  virtual void forgetLayout() = 0;

  // Reads up to `count` bytes at `position`: in place while the input lies in memory and reads
  // there, else copied into `room` (at least `count` bytes). Points `data` at them and returns
  // how many.
  std::int32_t bytesAt(std::int64_t position, std::int32_t count, unsigned char* room,
                       const unsigned char*& data) {
    if (input_.readsInPlace()) {
      const std::int32_t got = input_.inPlace(position, count, data);
      // Memory that failed to read is left; the bytes are read again by copies.
      if (input_.readsInPlace()) {
        return got;
      }
    }
    return copiedAt(position, count, room, data);
  }

  InputWindow input_;

 private:
  std::int32_t copiedAt(std::int64_t position, std::int32_t count, unsigned char* room,
                        const unsigned char*& data);
};

// Of the records of a track that match an ID, offered in the order a read walks them: the first
// the dump does not mark bad, or, when it marks all, the first.
template <typename Record>
class FirstUnmarked {
 public:
  // `none` is what is taken while no record matched.
  explicit FirstUnmarked(const Record& none) : taken_(none) {}

  // Offers a matching record and its status; true once a record not marked bad is taken, which
  // ends the search.
  bool offer(const Record& record, std::int32_t status) {
    const bool marked = sectorStatus::isMarkedBad(status);
    if (!found_ || !marked) {
      taken_ = record;
      found_ = true;
    }
    return !marked;
  }

  const Record& taken() const { return taken_; }

 private:
  Record taken_;
  bool found_ = false;
};
