#pragma once

#include <cstdint>

#include "d88_file.h"
#include "disk_set.h"

// The process-wide state of the cutter and its cut operations. The reader lives for the whole
// process and is closed by its destruction at exit; cutBuffer receives every read.
extern D88File reader;
extern unsigned char cutBuffer[diskSet::diskBytes];

// The cuts never write over this file, whatever path names it.
void protectInputFile(const char* path);

// Reads `count` 1024-byte sectors from sector `startSector` of track index `track` on, prints
// the progress line and writes them to file `name`. A run that falls short still gives a file
// of the full length, zero where nothing was read. False, with a line on standard error, when
// the file cannot be written.
bool cutSectors(const char* name, std::int32_t track, std::int32_t startSector, std::int32_t count);

// The same for the first 512 bytes of one sector.
bool cutHalfSector(const char* name, std::int32_t track, std::int32_t sector);

// Cuts every file of disk `diskNumber` in catalogue order; the selected image of `reader` is
// that disk. False when any file could not be written; the others are written all the same.
bool cutDisk(std::int32_t diskNumber);
