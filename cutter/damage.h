#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "cutter/earlier_copies.h"
#include "images/disk_images.h"

// How a sector of a file's run came from the image. What a sector lacks is zeros in the file.
enum class SectorState : std::uint8_t {
  whole,
  deletedData,  // whole, and marked by the dump as deleted data, which is no damage
  missing,      // no record with its ID
  shortData,    // fewer bytes than the file takes: its record's, or the part read before an error
  unreadable,   // the input failed to read any of it
  markedBad,    // the dump marks its read bad; its bytes are what the drive gave
  taken  // an earlier image's good copy: the image lacks it, or more good reads give that one
};

// Whether a sector of a file holds bytes some dump of the run gave good: its image's own, or
// taken from an earlier image.
constexpr bool holdsGoodBytes(SectorState state) {
  return state == SectorState::whole || state == SectorState::deletedData ||
         state == SectorState::taken;
}

// A sector of a file's run that the image did not give in full.
struct SectorGap {
  std::int32_t track;       // track index
  std::int32_t sector;      // sector number R
  std::int32_t bytesRead;   // what it gave: 0 for a missing sector
  std::int32_t bytesAsked;  // what the file takes of it
  SectorState state;
  std::int32_t status;  // the status byte of its record, for one marked bad
};

// A sector of a file's run that the image lacked and an earlier image of the disk gave.
struct SectorTaken {
  std::int32_t track;   // track index
  std::int32_t sector;  // sector number R
  CopySource from;
};

// A sector of a file's run whose good reads in the run differ: where the version that stands
// came from, and how many of the sector's good reads give it.
struct SectorConflict {
  std::int32_t track;   // track index
  std::int32_t sector;  // sector number R
  CopySource from;
  std::int32_t agreeing;
  std::int32_t reads;
  bool outvoted;  // the image read it good, but more reads give another image's version
};

// The sectors of one file's run that the image did not give in full or that the dump marks bad,
// and that no earlier image gave either (gaps), in run order; those an earlier image gave
// (taken); and all the image itself lacked (lacking), both kinds, in run order. Apart, those
// whose good reads differ (conflicts), which leave the file whole.
struct CutDamage {
  static constexpr std::int32_t maxGaps = longestRunSectors();

  // The counts stand together, so that a file cut whole touches only their few bytes.
  std::int32_t gapCount = 0;
  std::int32_t zeroBytes = 0;  // bytes of the file that did not come from any image
  std::int32_t takenCount = 0;
  std::int32_t lackingCount = 0;
  std::int32_t deletedCount = 0;
  std::int32_t conflictCount = 0;
  SectorGap gaps[maxGaps];            // the first gapCount; the others are left as they are, unread
  SectorTaken taken[maxGaps];         // the first takenCount
  SectorGap lacking[maxGaps];         // the first lackingCount
  SectorGap deleted[maxGaps];         // the first deletedCount: deleted data, which is no damage
  SectorConflict conflicts[maxGaps];  // the first conflictCount

  bool whole() const { return gapCount == 0; }
  // Whether some sector holds another image's version though this one read it good.
  bool outvoted() const;
  // Forgets every sector noted, for the next file.
  void clear() {
    gapCount = zeroBytes = takenCount = lackingCount = deletedCount = conflictCount = 0;
  }
  // Adds a gap and its zero bytes; a run is never longer than maxGaps sectors.
  void note(const SectorGap& gap);
  // Adds a sector taken from an earlier image, which this one gave as `lacked`.
  void noteTaken(const SectorTaken& sector, const SectorGap& lacked);
  // Adds a sector the dump marks as deleted data.
  void noteDeleted(const SectorGap& sector);
  // Adds a sector whose good reads differ.
  void noteConflict(const SectorConflict& sector);
};

// Sectors of a file that are worded as one, from `first` to `last` (the same for one alone):
// missing ones that follow one another in its run, or taken ones from one image of one input.
template <typename Sector>
struct Stretch {
  Sector first;
  Sector last;

  bool alone() const { return first.track == last.track && first.sector == last.sector; }
};

// The stretches of `count` gaps, in run order: of those that left zeros in the file (missing
// ones together, a short one alone), and of those the dump marks bad (each alone); and of `count`
// taken sectors.
std::vector<Stretch<SectorGap>> zeroStretches(const SectorGap* gaps, std::int32_t count);
std::vector<Stretch<SectorGap>> markStretches(const SectorGap* gaps, std::int32_t count);
std::vector<Stretch<SectorTaken>> takenStretches(const SectorTaken* taken, std::int32_t count);
// The stretches of `count` sectors whose good reads differ: those that follow one another in the
// run, from one image, with as many reads giving each.
std::vector<Stretch<SectorConflict>> conflictStretches(const SectorConflict* conflicts,
                                                       std::int32_t count);

// The sectors of `gaps` (`count` of them, in run order) that left zeros in the file, in words:
// "track 71 sector 1 missing", "track 7 sector 1 to track 8 sector 5 missing" for a stretch,
// "track 38 sector 5 short (300 of 1024 bytes)", joined by commas; empty when none did.
std::string describeZeros(const SectorGap* gaps, std::int32_t count);

// The sectors of `gaps` the dump marks bad, in words: "track 71 sector 1 has a data CRC error
// in the dump", joined by commas; empty when it marks none.
std::string describeMarks(const SectorGap* gaps, std::int32_t count);

// Both, joined by a comma.
std::string describeDamage(const SectorGap* gaps, std::int32_t count);

// An image in words: "image 0 of a1.d88", or "revolution 1 of a.scp" for a flux capture's.
std::string describeSource(const CopySource& from);

// The sectors taken from earlier images, in words: "track 71 sector 3 taken from image 0 of
// a1.d88" ("... taken from revolution 1 of a.scp" for a flux capture's), a stretch from one image
// as "track 7 sector 1 to track 8 sector 5 taken from ...", joined by commas; empty when none
// was. The inputs' names are as given, in UTF-8.
std::string describeTaken(const SectorTaken* taken, std::int32_t count);

// The sectors whose good reads differ, in words: "track 71 sector 1 as revolution 2 of a.scp
// gives it (2 of 3 good reads)", a stretch as "track 7 sector 1 to track 8 sector 5 as image 1
// of b.d88 gives them (1 of 2 good reads each)", joined by commas.
std::string describeConflicts(const SectorConflict* conflicts, std::int32_t count);

// The sectors of `sectors` (`count` of them) one by one, in words: "track 71 sector 1, track 71
// sector 2".
std::string describeSectors(const SectorGap* sectors, std::int32_t count);

// What a status byte that marks a read bad records, in words: "a data CRC error", "no address
// mark", or "error mark 0x20" for a value without a name.
std::string markName(std::int32_t status);
