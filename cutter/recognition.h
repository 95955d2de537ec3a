#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "images/disk_images.h"
#include "texts/formatted.h"

// Whether an image is a disk of the set, and why not, as values: which check decided and the
// numbers it saw. Each front end words them in its own languages; the English words d88probe
// prints come from here too, so that both say the same thing.
namespace recognition {

// The ID bytes of one sector record.
struct SectorId {
  std::int32_t c;
  std::int32_t h;
  std::int32_t r;
  std::int32_t n;
};

// What decided whether an image is a disk of the set, in the order the checks are made.
enum class Verdict {
  recognised,       // the identification sector gives number 0 to 7: disk `number`
  noTrack,          // the track table has no entry for the identification track
  trackOutside,     // its entry `offset` lies outside the image
  noIdSector,       // the track holds no identification sector; `records` lists what it holds
  zeroCountFirst,   // a record with a sector count of 0 ends the walk of the track before the
                    // identification sector; `records` lists those before it
  idSectorEmpty,    // the identification sector is on the track but gives no data
  numberAbove,      // the number read, `number`, is above `highest`
  numberMarkedBad,  // the dump marks the identification sector bad with `status`; it reads
                    // `number`
};

struct Reason {
  Verdict verdict = Verdict::noTrack;
  std::int32_t track = 0;         // the identification track's index, 79
  SectorId idSector = {};         // the identification sector's ID, C 39 H 1 R 5 N 3
  std::uint32_t offset = 0;       // trackOutside: the track table entry, an unsigned field
  std::int32_t number = -1;       // recognised, numberAbove, numberMarkedBad: the number read
  std::int32_t status = 0;        // numberMarkedBad: the identification sector's status byte
  std::int32_t highest = 0;       // the highest disk number of the set, 7
  std::vector<SectorId> records;  // noIdSector: the IDs of the track's records, in track order

  bool isRecognised() const { return verdict == Verdict::recognised; }
};

// Why the selected image of `reader` is or is not a disk of the set.
Reason ofImage(DiskImages& reader);

// The reason in d88probe's words: "disk A", or "no, " and why: "no track 79", "track 79 lies
// outside the image (offset N)", "no sector C 39 H 1 R 5 N 3 on track 79; it holds: ...",
// "the walk of track 79 ends at a sector count of 0 before sector C 39 H 1 R 5 N 3; it holds:
// ...",
// "sector C 39 H 1 R 5 N 3 is on track 79 but gives no data", "disk number N is above 7",
// "the disk-number sector has a data CRC error in the dump (it reads N)".
std::string describe(const Reason& reason);

// Why an image that is not recognised is not, as describe() says it after "no, ": "no track
// 79", ...; empty for a recognised one.
std::string whyNot(const Reason& reason);

// The IDs of the records of a track of the selected image, in track order.
std::vector<SectorId> trackRecords(DiskImages& reader, std::int32_t track);

// The IDs in words, "C 0 H 0 R 1 N 3, ...", or "no records".
std::string describeRecords(const std::vector<SectorId>& records);

// Why an image is not a disk of the set, in plain words in both languages: the sentence of each
// verdict, whose %s is the image (thisImage, imageNumbered); null formats for `recognised`.
texts::SentenceFormats plainReasonOf(Verdict verdict);

}  // namespace recognition
