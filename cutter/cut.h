#pragma once

#include <cstdint>
#include <string>

#include "cut_output.h"
#include "d88_file.h"
#include "disk_set.h"

// The buffer every read of the cutter goes into: one whole disk, so any file fits.
using CutBuffer = unsigned char[diskSet::diskBytes];

// Reads the run of a cut into `buffer` as every cut reads it: `length` bytes of 1024-byte
// sectors from sector `startSector` of track index `track` on, through the selected image of
// `reader`, whose sector numbering must be 1 to 5. Every sector of the run is read: one the
// image does not give in full leaves zeros in its place (or after the bytes it has), is noted
// in `damage`, and the run goes on, so a file holds every byte that is there and never one of
// an earlier read.
void readCutRun(D88File& reader, std::int32_t track, std::int32_t startSector, std::int32_t length,
                CutBuffer& buffer, CutDamage& damage);

// The sectors a file lacks, in words: "track 71 sector 1 missing", "track 7 sector 1 to track 8
// sector 5 missing" for a stretch, "track 38 sector 5 short (300 of 1024 bytes)", joined by
// commas in run order.
std::string describeDamage(const CutDamage& damage);

// Reads `count` sectors from sector `startSector` of track index `track` on, prints the
// progress line and stores them as file `name`. A run that the image does not hold in full
// still gives a file of the full length. False when the file could not be stored.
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
