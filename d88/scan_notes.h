#pragma once

#include <cstdint>
#include <vector>

#include "d88/d88_file.h"

namespace d88 {

// What the scan of the whole file shows, beside the images themselves.
struct ScanNotes {
  std::int64_t fileLength = 0;
  std::int32_t imageCount = 0;
  std::int32_t headerSize = 0;  // the bytes an image header takes
  // The file opens with a header no D88 image has, as text, random bytes or another container
  // do: it holds no image.
  bool notD88 = false;
  // The first image whose image-size field is 0, so that the scan finds it again and again at
  // the same offset (every later image is that one); -1 when none.
  std::int32_t zeroSizeImage = -1;
  std::int32_t zeroSizeOffset = 0;
  // Images that run past the end of the file, and by how many bytes.
  struct Overrun {
    std::int32_t image;
    std::int64_t bytes;
  };
  std::vector<Overrun> overruns;
  // Where more images start when the file holds more than the 64 that are read; -1 otherwise.
  std::int64_t moreImagesAt = -1;
  // Bytes after the last image, too few for an image header; 0 when none.
  std::int64_t trailingBytes = 0;
};

// The scan notes of the file `reader` has open.
ScanNotes scanNotes(const D88File& reader);

}  // namespace d88
