/*
 * Walks the images of an open D88 file once to note zero sizes and overruns, then uses the last
 * image's end to tell further images from stray bytes.
 */
#include "d88/scan_notes.h"

namespace d88 {

ScanNotes scanNotes(const D88File& reader) {
  ScanNotes notes;
  notes.fileLength = reader.fileLength();
  notes.imageCount = reader.imageCount();
  notes.headerSize = d88::headerSize;
  notes.notD88 = reader.isNotD88();
  for (std::int32_t index = 0; index < notes.imageCount; ++index) {
    const std::int64_t missing = reader.imageBytesMissing(index);
    if (reader.imageSizeAt(index) == 0 && notes.zeroSizeImage < 0) {
      notes.zeroSizeImage = index;
      notes.zeroSizeOffset = reader.imageOffset(index);
    } else if (missing > 0) {
      notes.overruns.push_back({index, missing});
    }
  }
  // Without images there is no last one, and the index below would be -1.
  if (notes.imageCount == 0) {
    return notes;
  }
  // Widened before adding, so a large offset plus size cannot overflow 32 bits.
  const std::int64_t next = std::int64_t{reader.imageOffset(notes.imageCount - 1)} +
                            reader.imageSizeAt(notes.imageCount - 1);
  // A zero-size image repeats until the count is full, so a full count then proves no further
  // images.
  if (notes.imageCount == d88::maxImages && notes.zeroSizeImage < 0 && next >= 0 &&
      next + d88::headerSize <= notes.fileLength) {
    notes.moreImagesAt = next;
  } else if (next >= 0 && next < notes.fileLength && next + d88::headerSize > notes.fileLength) {
    // If the last image ends at 1000 in a 1010-byte file, 10 bytes are left, too few for a header.
    notes.trailingBytes = notes.fileLength - next;
  }
  return notes;
}

}  // namespace d88
