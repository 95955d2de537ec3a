#include "disks/image_reader.h"

bool ImageReader::open(ByteSource& source) {
  close();
  input_.open(source);
  return readLayout();
}

void ImageReader::close() {
  input_.close();
  forgetLayout();
}

std::int32_t ImageReader::bytesAt(std::int64_t position, std::int32_t count, unsigned char* room,
                                  const unsigned char*& data) {
  if (input_.readsInPlace()) {
    const std::int32_t got = input_.inPlace(position, count, data);
    // Memory that failed to read is left; the bytes are read again by copies.
    if (input_.readsInPlace()) {
      return got;
    }
  }
  data = room;
  const std::int32_t got = input_.readAt(position, room, count);
  return got > 0 ? got : 0;
}
