#pragma once

#include <cstdint>

#include "cut_output.h"
#include "d88_file.h"
#include "disk_set.h"

// The buffer every read of the cutter goes into: one whole disk, so any file fits.
using CutBuffer = unsigned char[diskSet::diskBytes];

// Reads the run of a cut into `buffer` as every cut reads it: `length` bytes of 1024-byte
// sectors from sector `startSector` of track index `track` on, through the selected image of
// `reader`, whose sector numbering must be 1 to 5. What the run does not deliver is left zero,
// so a file never carries bytes of an earlier read. Returns the bytes of the whole sectors
// read.
std::int32_t readCutRun(D88File& reader, std::int32_t track, std::int32_t startSector,
                        std::int32_t length, CutBuffer& buffer);

// Reads `count` sectors from sector `startSector` of track index `track` on, prints the
// progress line and stores them as file `name`. A run that falls short still gives a file of
// the full length. False when the file could not be stored.
bool cutSectors(D88File& reader, CutBuffer& buffer, CutOutput& output, const char* name,
                std::int32_t track, std::int32_t startSector, std::int32_t count);

// The same for the first 512 bytes of one sector.
bool cutHalfSector(D88File& reader, CutBuffer& buffer, CutOutput& output, const char* name,
                   std::int32_t track, std::int32_t sector);

// Cuts every file of disk `diskNumber` in catalogue order from the selected image of `reader`.
// False when any file could not be stored; the others are stored all the same.
bool cutDisk(D88File& reader, std::int32_t diskNumber, CutBuffer& buffer, CutOutput& output);

// Selects image `index` and, when it is a disk of the set, announces it and cuts its files. The
// reader's sector numbering must be 1 to 5. False when any file could not be stored.
bool cutImage(D88File& reader, std::int32_t index, CutBuffer& buffer, CutOutput& output);

// The whole job on an open reader: every image in file order, each recognised disk announced
// and cut. False when any file could not be stored.
bool cutEveryImage(D88File& reader, CutBuffer& buffer, CutOutput& output);
