#pragma once

#include <cstdint>
#include <memory>

#include "io/input_window.h"
#include "images/disk_images.h"

// The sector records long walks over a track have met, by file position, for every track and
// image alike: ID, sector count, data size and the record that follows. A walk that reaches a
// known record goes on along known ones, crossing stretches of them in one step: a walk over
// 65,535 records takes about 300 steps once they are known.
//
// Made when first used, at most 7,389,952 bytes whatever the input, touched only as far as it is
// used; forgotten when full, and filled again from there.
class RecordMemory {
 public:
  // A record found by a walk: where its data lies, how many bytes its record declares, and
  // whether its status byte marks it bad (sectorStatus::isMarkedBad).
  struct Found {
    bool found;
    std::int64_t dataPosition;
    std::int32_t dataSize;
    bool markedBad;
  };

  RecordMemory();
  ~RecordMemory();
  RecordMemory(const RecordMemory&) = delete;
  RecordMemory& operator=(const RecordMemory&) = delete;

  // Finds the record with ID `id` (C, H, R, N, one byte each from the lowest) in the walk from
  // the record at `start`, by the rule of every walk (D88File): the first not marked bad, or the
  // first. Records not yet known are read from `input`. False when the memory cannot be had,
  // and the caller walks by reading.
  bool find(std::int64_t start, std::uint32_t id, InputWindow& input, Found& found);

  // Forgets every record, as when the input changes.
  void forget();

 private:
  struct Table;
  // Where a walk stands: the slot of its record, and the records counted before it.
  struct Place {
    std::uint32_t slot;
    std::int64_t counted;
  };
  struct TableDeleter {
    void operator()(Table* table) const;
  };

  bool make();
  void emptySlots(bool keepIndexSize);
  std::uint32_t slotAt(std::int64_t position) const;
  std::uint32_t slotAfter(std::uint32_t previous, std::int64_t position, InputWindow& input);
  std::uint32_t remember(std::int64_t position, const unsigned char* record);
  void clearIndexes();
  void indexSlot(std::uint32_t slot);
  void link(std::uint32_t from, std::uint32_t to);
  std::uint32_t walkTo(Place& at, std::uint32_t id, bool unmarkedOnly, InputWindow& input);
  bool stepOn(Place& at, InputWindow& input);
  Found foundAt(std::uint32_t slot) const;
  std::uint32_t firstInUnit(std::int32_t level, std::uint32_t unit, std::uint32_t id,
                            bool unmarkedOnly) const;
  std::uint32_t lookUp(const std::uint32_t* index, std::int32_t level, std::uint32_t unit,
                       std::uint32_t id) const;
  void noteInUnit(std::uint32_t* index, std::int32_t level, std::uint32_t slot);

  // count_ slots of the table are taken, and its indexes use their first 2^indexBits_ entries.
  std::unique_ptr<Table, TableDeleter> table_;
  std::uint32_t count_ = 0;
  std::int32_t indexBits_ = 0;
  bool unmarkedIndexed_ = false;  // byUnitUnmarked holds an entry
};
