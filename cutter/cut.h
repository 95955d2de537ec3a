#pragma once

#include <cstdint>

#include "cutter/catalogue.h"
#include "cutter/cut_output.h"
#include "cutter/earlier_copies.h"
#include "disks/disk_images.h"
#include "diskset/disk_set.h"

// The cut: the files of each disk of the set, read from the runs of the catalogue and handed to
// a CutOutput a piece at a time. Every sector of a run is read, also when the output cannot
// store the file, so that a read error there is still noticed; a sector the image does not give
// in full leaves zeros in its place (after the bytes it has), and the run goes on. Given
// `copies`, the cut combines the dumps of a disk: a sector the image lacks is taken from the
// nearest earlier image that gave it good (EarlierCopies), and the images that follow may take
// this one's.

// Sectors of a file handed over at a time.
inline constexpr std::int32_t pieceSectors = 32;

// Where a piece of an input read by copies is assembled; one serves every cut in turn.
using PieceBuffer = unsigned char[pieceSectors * diskSet::sectorSize];

// Prints the progress line of `entry` and cuts its file from the selected image of `reader`.
// False when the file could not be stored.
bool cutFile(DiskImages& reader, const CutEntry& entry, PieceBuffer& buffer, CutOutput& output,
             EarlierCopies* copies = nullptr);

// Cuts every file of disk `diskNumber` in catalogue order from the selected image. False when
// any file could not be stored; the others are stored all the same.
bool cutDisk(DiskImages& reader, std::int32_t diskNumber, PieceBuffer& buffer, CutOutput& output,
             EarlierCopies* copies = nullptr);

// Selects image `index` and, when it is a disk of the set, announces it and cuts its files.
// An image whose disk-number sector the dump marks bad is not cut, and told to the output.
// False when any file could not be stored, or the image was not cut for its mark.
bool cutImage(DiskImages& reader, std::int32_t index, PieceBuffer& buffer, CutOutput& output,
              EarlierCopies* copies = nullptr);

// Every image of the open file in file order, each disk of the set announced and cut. False
// when any file could not be stored, or an image was not cut for the mark on its number.
bool cutEveryImage(DiskImages& reader, PieceBuffer& buffer, CutOutput& output,
                   EarlierCopies* copies = nullptr);
