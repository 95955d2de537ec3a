#pragma once

#include <cstdint>

#include "cutter/catalogue.h"
#include "cutter/cut_output.h"
#include "cutter/damage.h"
#include "cutter/earlier_copies.h"
#include "cutter/recognition.h"
#include "images/disk_images.h"
#include "diskset/disk_set.h"

// The cut: the files of each disk of the set, read from the runs of the catalogue and handed to
// a CutOutput a piece at a time. Every sector of a run is read, also when the output cannot
// store the file, so that a read error there is still noticed; a sector the image does not give
// in full leaves zeros in its place (after the bytes it has), and the run goes on. Combining,
// the cut takes a sector the image lacks from the nearest earlier image of its disk that gave it
// good (EarlierCopies), and the images that follow may take this one's.

// Sectors of a file handed over at a time.
inline constexpr std::int32_t pieceSectors = 32;

// What a cut works in, one serving every cut in turn: the damage of the file being cut, a sector
// read again from an earlier image, and a piece of an input read by copies. A cut of an input in
// memory touches little more than the damage's counts, which come first.
struct CutBuffers {
  CutDamage damage;
  unsigned char again[diskSet::sectorSize];
  unsigned char piece[pieceSectors * diskSet::sectorSize];
};

// The images of the input being cut once more, apart from the reader that cuts, so that an
// earlier image of the input can be read again while a later one is cut.
class ImagesAgain {
 public:
  virtual ~ImagesAgain() = default;
  virtual DiskImages& images() = 0;
};

// How a cut combines the dumps of a disk: the good copies the images cut before gave, and the
// images of this input again, for those of them that are read again rather than kept.
struct Combining {
  EarlierCopies& copies;
  ImagesAgain& again;
};

// Prints the progress line of `entry` and cuts its file from the selected image of `images`.
// False when the file could not be stored.
bool cutFile(DiskImages& images, const CutEntry& entry, CutBuffers& buffers, CutOutput& output,
             Combining* combining = nullptr);

// Cuts every file of disk `diskNumber` in catalogue order from the selected image. False when
// any file could not be stored; the others are stored all the same.
bool cutDisk(DiskImages& images, std::int32_t diskNumber, CutBuffers& buffers, CutOutput& output,
             Combining* combining = nullptr);

// Cuts image `index`, of which `reason` is recognition::ofImage: a disk of the set is announced
// and its files cut; one whose disk-number sector the dump marks bad is not cut, and told to the
// output. False when any file could not be stored, or the image was not cut for its mark.
bool cutImage(DiskImages& images, std::int32_t index, const recognition::Reason& reason,
              CutBuffers& buffers, CutOutput& output, Combining* combining = nullptr);
