#pragma once

#include <cstdint>

// How much of what its table lists a flux capture holds, as a file cut short leaves it: the
// capture tracks the table lists, and those whose every revolution the file holds whole, counted
// and from the lowest to the highest. Tracks are added in the order of their capture track
// numbers.
struct CaptureExtent {
  std::int32_t listed = 0;
  std::int32_t held = 0;
  std::int32_t lowestHeld = -1;
  std::int32_t highestHeld = -1;
  // Whether the tracks held are all those listed from the lowest to the highest held.
  bool heldInOneRun = true;
  // Whether a track not held was listed after one held.
  bool missedSinceHeld = false;

  bool isCutOff() const { return held < listed; }
  // Whether the tracks held are said as a range, "tracks 0 to 39", rather than counted.
  bool heldAsRange() const { return heldInOneRun && held > 1; }

  void add(std::int32_t entry, bool whole) {
    ++listed;
    if (!whole) {
      missedSinceHeld = held > 0;
      return;
    }
    heldInOneRun = heldInOneRun && !missedSinceHeld;
    lowestHeld = held == 0 ? entry : lowestHeld;
    highestHeld = entry;
    ++held;
  }
};
