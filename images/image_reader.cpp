/*
 * Opens and closes a reader's input together with its layout, and copies bytes when they cannot be
 * read in place.
 */
#include "images/image_reader.h"

bool ImageReader::open(ByteSource& source) {
  // Clears the earlier layout first: ImdFile, for one, files a track only where its entry is still
  // 0.
  close();
  input_.open(source);
  return readLayout();
}

void ImageReader::close() {
  input_.close();
  forgetLayout();
}

std::int32_t ImageReader::copiedAt(std::int64_t position, std::int32_t count, unsigned char* room,
                                   const unsigned char*& data) {
  data = room;
  const std::int32_t got = input_.readAt(position, room, count);
  // A negative count becomes 0, so it never reaches a caller as a length.
  return got > 0 ? got : 0;
}
