#pragma once

#include <cstdint>
#include <string>

#include "catalogue.h"

// How a sector of a file's run came from the image: whole, or missing (no record with its ID),
// short (its record holds fewer bytes than the file takes of it) or unreadable (the input
// failed to read it). What a sector lacks is zeros in the file.
enum class SectorState : std::uint8_t { whole, missing, shortData, unreadable };

// A sector of a file's run that the image did not give in full.
struct SectorGap {
  std::int32_t track;       // track index
  std::int32_t sector;      // sector number R
  std::int32_t bytesRead;   // what it gave: 0 for a missing sector
  std::int32_t bytesAsked;  // what the file takes of it
  SectorState state;
};

// The sectors of one file's run that the image did not give in full, in run order.
struct CutDamage {
  static constexpr std::int32_t maxGaps = longestRunSectors();

  std::int32_t gapCount = 0;
  std::int32_t zeroBytes = 0;  // bytes of the file that did not come from the image
  SectorGap gaps[maxGaps];     // the first gapCount; the others are left as they are, unread

  bool whole() const { return gapCount == 0; }
  // Adds a gap and its zero bytes; a run is never longer than maxGaps sectors.
  void note(const SectorGap& gap);
};

// The gaps in words: "track 71 sector 1 missing", "track 7 sector 1 to track 8 sector 5
// missing" for a stretch, "track 38 sector 5 short (300 of 1024 bytes)", joined by commas.
std::string describeDamage(const CutDamage& damage);
