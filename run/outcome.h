#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "cutter/catalogue.h"
#include "cutter/damage.h"
#include "diskset/disk_set.h"
#include "run/input_run.h"

namespace run {

// What a whole run left, input after input, for the words that close it: the disks of the set
// it found, and each file of the catalogue as the last image of its disk cut it, with the
// sectors no dump of the run gave good and those whose good reads are not settled.
class Outcome {
 public:
  static constexpr std::int32_t rows = static_cast<std::int32_t>(std::size(cutCatalogue));

  // Adds what one input of the run gave, after those added before.
  void add(const InputReport& report);

  bool found(std::int32_t diskNumber) const { return found_[diskNumber]; }
  // Whether the last dump of disk `diskNumber` was a flux capture.
  bool captured(std::int32_t diskNumber) const { return captured_[diskNumber]; }
  bool foundAny() const;
  // Whether every disk with files, A to G, was found.
  bool complete() const;

  // Whether the file of catalogue row `row` was cut and is not whole, and the sectors it lacks,
  // in run order.
  bool notWhole(std::int32_t row) const { return !gaps_[row].empty(); }
  const std::vector<SectorGap>& gapsOf(std::int32_t row) const { return gaps_[row]; }
  // The sectors of that file whose good reads differ with no version given by more than half of
  // them, in run order; where each came from is not kept, as the inputs' names end with the run.
  const std::vector<SectorConflict>& unsettledOf(std::int32_t row) const { return unsettled_[row]; }

 private:
  bool found_[diskSet::highestDiskNumber + 1] = {};
  bool captured_[diskSet::highestDiskNumber + 1] = {};
  std::vector<SectorGap> gaps_[rows];
  std::vector<SectorConflict> unsettled_[rows];
};

}  // namespace run
