#pragma once

#include <cstdint>

#include "io/byte_source.h"

// A disk image of a format common on the same machines that cannot hold a disk of this set,
// told by the file's size or header: a PC-98 2HD image, an FDI or DCP/DCU image, a PC-88 2D
// image, a 2DD or a 2HD image of the usual sizes.
struct OtherFormat {
  const char* code;      // for scripts: "pc98-2hd", "fdi", "dcp", "pc88-2d", "2dd", "2hd"
  const char* english;   // "a PC-98 2HD image (1.2 MB)"
  const char* japanese;  // "PC-98 の 2HD イメージ (1.2 MB)"
};

// The format `source` is in, when it is one of those; null for any other file.
const OtherFormat* otherFormatOf(ByteSource& source);
