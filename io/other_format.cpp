#include "io/other_format.h"

#include "io/little_endian.h"
#include "texts/english.h"
#include "texts/japanese.h"

namespace {

constexpr OtherFormat pc98Hdm = {"pc98-2hd", english::pc98HdmImage, japanese::pc98HdmImage};
constexpr OtherFormat fdi = {"fdi", english::fdiImage, japanese::fdiImage};
constexpr OtherFormat dcp = {"dcp", english::dcpImage, japanese::dcpImage};
constexpr OtherFormat pc88 = {"pc88-2d", english::pc88Image, japanese::pc88Image};
constexpr OtherFormat dd640 = {"2dd", english::dd640Image, japanese::dd640Image};
constexpr OtherFormat dd720 = {"2dd", english::dd720Image, japanese::dd720Image};
constexpr OtherFormat hd12 = {"2hd", english::hd12Image, japanese::hd12Image};
constexpr OtherFormat hd144 = {"2hd", english::hd144Image, japanese::hd144Image};

// Sector images laid out whole, told by their size alone: 77 cylinders of eight 1024-byte
// sectors a side (PC-98 2HD), 40 of sixteen 256-byte ones (PC-88 2D), 80 of eight or nine
// 512-byte ones (2DD), 80 of fifteen or eighteen (2HD).
struct SizedFormat {
  std::int64_t size;
  const OtherFormat* format;
};
constexpr SizedFormat sizedFormats[] = {
    {1261568, &pc98Hdm}, {327680, &pc88},  {655360, &dd640},
    {737280, &dd720},    {1228800, &hd12}, {1474560, &hd144},
};

// FDI: a header of 4096 bytes whose fields, 32-bit little-endian, give its own size at offset 8
// and the size of the sector data after it at offset 12.
constexpr std::int32_t fdiHeaderSize = 4096;

// DCP and DCU: a media code, then a flag (0 or 1) for each of 160 track sides and one for all
// of them: 162 bytes before the tracks.
constexpr std::int32_t dcpHeaderSize = 162;
constexpr unsigned char dcpMediaCodes[] = {0x01, 0x02, 0x03, 0x04, 0x05,
                                           0x08, 0x09, 0x11, 0x19, 0x21};

std::int64_t readLe32(const unsigned char* bytes) {
  return littleEndian::u32(bytes);
}

bool isFdi(const unsigned char* header, std::int32_t got, std::int64_t length) {
  return got >= 16 && readLe32(header) == 0 && readLe32(header + 8) == fdiHeaderSize &&
         readLe32(header + 12) > 0 && length == fdiHeaderSize + readLe32(header + 12);
}

bool isDcp(const unsigned char* header, std::int32_t got, std::int64_t length) {
  if (got < dcpHeaderSize || length <= dcpHeaderSize) {
    return false;
  }
  bool knownCode = false;
  for (const unsigned char code : dcpMediaCodes) {
    knownCode = knownCode || header[0] == code;
  }
  for (std::int32_t at = 1; at < dcpHeaderSize; ++at) {
    if (header[at] > 1) {
      return false;
    }
  }
  return knownCode;
}

}  // namespace

const OtherFormat* otherFormatOf(ByteSource& source) {
  const std::int64_t length = source.length();
  for (const SizedFormat& sized : sizedFormats) {
    if (length == sized.size) {
      return sized.format;
    }
  }
  unsigned char header[dcpHeaderSize] = {};
  const std::int32_t got = source.readAt(0, header, dcpHeaderSize);
  if (isFdi(header, got, length)) {
    return &fdi;
  }
  return isDcp(header, got, length) ? &dcp : nullptr;
}
