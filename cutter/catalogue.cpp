/*
 * Reads a run of sectors into a buffer cleared first, so that bytes the reader leaves untouched
 * are zero.
 */
#include "catalogue.h"

#include <cstring>

#include "d88_file.h"

std::int32_t readCutRun(D88File& reader, std::int32_t track, std::int32_t firstSector,
                        std::int32_t length, unsigned char* buffer) {
  std::memset(buffer, 0, static_cast<std::size_t>(length));
  return reader.readSectors(track, track / 2, track % 2, firstSector, diskSet::sizeCode, buffer,
                            length);
}
