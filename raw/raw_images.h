#pragma once

#include <cstdint>
#include <system_error>

#include "images/image_reader.h"

// A file of raw sector images of the set's disks laid end to end, through the door every
// container shares: each disk's sectors in track order (cylinder 0 head 0, cylinder 0 head 1,
// ...), every sector whole with normal status and no record of its own. Such a file is told by
// its size alone, a whole multiple of a disk's; a file of any other size holds no image. At most
// as many images are read as of a D88 file.
class RawImages : public ImageReader {
 public:
  // Whether a file of `length` bytes is raw images of the set by its size.
  static bool isRawSize(std::int64_t length);

  std::int32_t imageCount() const override { return imageCount_; }
  // Where more images start when the file holds more than are read; -1 otherwise.
  std::int64_t moreImagesAt() const;
  // A raw image holds neither a name nor a media type: the set's disks are 2D.
  Image image(std::int32_t index) override;

  bool selectImage(std::int32_t index) override;

  SectorRead sector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, unsigned char* room, std::int32_t maxLength) override;

  // Where a track lies in its image, counted from 1, as 0 says that the image holds no such
  // track: every track of the set is inside.
  bool holdsTrack(std::int32_t track) const override;
  std::int32_t trackOffset(std::int32_t track) const override;

  WalkEnd walkEnd(std::int32_t track) override;
  std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer,
                             std::int32_t maxLength) override;

 protected:
  // Counts the images by the file's size.
  bool readLayout() override;
  void forgetLayout() override;

 private:
  std::int32_t imageCount_ = 0;
  std::int32_t selected_ = -1;
};
