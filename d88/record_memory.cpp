#include "d88/record_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "d88/d88_format.h"
#include "images/disk_images.h"

namespace {

constexpr std::int32_t capacityBits = 17;
constexpr std::uint32_t capacity = 1u << capacityBits;
// The indexes have at least twice as many entries as there are slots: never more than half full.
constexpr std::int32_t largestIndexBits = capacityBits + 1;
constexpr std::uint32_t largestIndexSize = 1u << largestIndexBits;
constexpr std::int32_t smallestIndexBits = 10;
// Slots are grouped in units of 64 (level 0) and 4,096 (level 1) that a walk can cross in one step.
constexpr std::int32_t levelCount = 2;
constexpr std::int32_t unitBits[levelCount] = {6, 12};
constexpr std::uint32_t noSlot = 0xFFFFFFFFu;

// Slot of `key` in an index of 2^bits entries (Fibonacci hashing).
std::uint32_t hashOf(std::uint64_t key, std::int32_t bits) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// Slot of a record's position in an index of 2^bits entries: the 16 records that a run of
// records without data holds in 256 bytes take 16 entries side by side, so that a walk over
// such a run finds them in one line of memory; the 256-byte pieces of the file are spread over
// the index by hashing.
std::uint32_t positionHashOf(std::uint32_t position, std::int32_t bits) {
  return hashOf(position >> 8, bits - 4) << 4 | (position >> 4 & 15);
}

// The bit of `id` in a unit's set of IDs.
std::uint64_t idBit(std::uint32_t id) {
  return std::uint64_t{1} << hashOf(id, 6);
}

}  // namespace

struct RecordMemory::Table {
  // A file position is below 2^31: its top bit tells a record marked bad.
  static constexpr std::uint32_t markedBit = 0x80000000u;

  struct Record {
    std::uint32_t place;  // file position of the record, with markedBit for one marked bad
    std::uint32_t id;     // C, H, R, N, one byte each
    std::uint32_t next;   // slot of the record that follows it, noSlot while not known
    std::uint16_t sectorCount;
    std::uint16_t dataSize;

    std::uint32_t position() const { return place & ~markedBit; }
    bool markedBad() const { return (place & markedBit) != 0; }
  };

  // What a unit of slots tells a walk, so that it may cross the unit in one step.
  struct Unit {
    // The largest slot + 65,537 - sector count of its records (the largest value a count of 0
    // gives): a walk at slot k that has counted w records ends inside the unit only if
    // reach >= 65,536 - w + k.
    std::uint32_t reach;
    std::uint32_t linked;     // records whose next is the slot after: all, in one stretch of a walk
    std::uint64_t ids;        // a bit for each ID held, one of 64 by a hash: clear, no look-up
    std::uint64_t markedIds;  // the same for IDs marked bad: clear, the first of that ID is good
  };

  // The indexes hold slot + 1 (0 is free): byPosition one entry per slot, byUnitId one per ID
  // and unit, for the first slot of that ID in the unit, byUnitUnmarked the same for the first
  // slot of that ID not marked bad, entered only where a record marked bad may come first.
  Record records[capacity];
  std::uint32_t byPosition[largestIndexSize];
  std::uint32_t byUnitId[levelCount][largestIndexSize];
  std::uint32_t byUnitUnmarked[levelCount][largestIndexSize];
  Unit blocks[capacity >> unitBits[0]];
  Unit groups[capacity >> unitBits[1]];

  Unit* unitsOf(std::int32_t level) { return level == 0 ? blocks : groups; }
  const Unit* unitsOf(std::int32_t level) const { return level == 0 ? blocks : groups; }
};

RecordMemory::RecordMemory() = default;

RecordMemory::~RecordMemory() = default;

void RecordMemory::TableDeleter::operator()(Table* table) const {
  std::free(table);
}

bool RecordMemory::make() {
  static_assert(sizeof(Table) == 7389952, "the size the header states");
  // Zeroed by the allocator: the pages of a large block are only touched once used.
  table_.reset(static_cast<Table*>(std::calloc(1, sizeof(Table))));
  count_ = 0;
  indexBits_ = smallestIndexBits;
  return static_cast<bool>(table_);
}

void RecordMemory::forget() {
  emptySlots(false);
}

// Forgets every record. The indexes go back to their smallest size unless `keepIndexSize`:
// when the slots were all taken, the next records will take them again.
void RecordMemory::emptySlots(bool keepIndexSize) {
  if (!table_ || count_ == 0) {
    return;
  }
  clearIndexes();
  for (std::int32_t level = 0; level < levelCount; ++level) {
    const std::uint32_t unitsUsed = (count_ + (1u << unitBits[level]) - 1) >> unitBits[level];
    std::memset(table_->unitsOf(level), 0, unitsUsed * sizeof(Table::Unit));
  }
  count_ = 0;
  if (!keepIndexSize) {
    indexBits_ = smallestIndexBits;
  }
}

// Remembered records are not read again: the walk goes along their slots, crossing whole units
// of them where it can, and reads from the input only what it meets for the first time.
bool RecordMemory::find(std::int64_t start, std::uint32_t id, InputWindow& input, Found& found) {
  found = {false, 0, 0, false};
  if (!table_ && !make()) {
    return false;
  }
  Place at{slotAfter(noSlot, start, input), 0};
  const std::uint32_t first = walkTo(at, id, false, input);
  if (first == noSlot) {
    return true;
  }
  found = foundAt(first);
  // The dump marks that copy bad: a later copy it does not mark is found instead, if any.
  if (found.markedBad && stepOn(at, input)) {
    const std::uint32_t good = walkTo(at, id, true, input);
    if (good != noSlot) {
      found = foundAt(good);
    }
  }
  return true;
}

// Goes along the walk from `at` to the first record with ID `id` (not marked bad, with
// `unmarkedOnly`) and returns its slot, `at` standing there; noSlot when the walk ends first.
std::uint32_t RecordMemory::walkTo(Place& at, std::uint32_t id, bool unmarkedOnly,
                                   InputWindow& input) {
  // In locals, which the compiler keeps in registers through the loop.
  std::uint32_t slot = at.slot;
  std::int64_t counted = at.counted;
  while (slot != noSlot) {
    // Whole units from here on, the largest that starts here first: all linked, so the walk
    // goes through every record of the unit in slot order, and none of them ends it.
    for (std::int32_t level = levelCount - 1; level >= 0; --level) {
      const std::uint32_t size = 1u << unitBits[level];
      if (slot % size != 0 || slot + size > count_) {
        continue;
      }
      const Table::Unit& unit = table_->unitsOf(level)[slot >> unitBits[level]];
      if (unit.linked != size || unit.reach >= 65536 - counted + slot) {
        continue;
      }
      const std::uint32_t first = firstInUnit(level, slot >> unitBits[level], id, unmarkedOnly);
      if (first != noSlot) {
        at = {first, counted + (first - slot)};
        return first;
      }
      slot += size;
      counted += size;
      level = levelCount;  // from the largest unit again
    }
    const Table::Record& record = table_->records[slot];
    if (record.sectorCount == 0) {
      break;
    }
    if (record.id == id && !(unmarkedOnly && record.markedBad())) {
      at = {slot, counted};
      return slot;
    }
    if (counted + 1 >= record.sectorCount) {
      break;
    }
    ++counted;
    slot =
        record.next != noSlot
            ? record.next
            : slotAfter(slot, std::int64_t{record.position()} + d88::recordSize + record.dataSize,
                        input);
  }
  at = {noSlot, counted};
  return noSlot;
}

// Moves `at` on to the record after its own in the walk; false, with no slot, when the walk
// ends with its record or the next cannot be read.
bool RecordMemory::stepOn(Place& at, InputWindow& input) {
  const Table::Record& record = table_->records[at.slot];
  if (at.counted + 1 >= record.sectorCount) {
    at.slot = noSlot;
    return false;
  }
  ++at.counted;
  at.slot =
      record.next != noSlot
          ? record.next
          : slotAfter(at.slot, std::int64_t{record.position()} + d88::recordSize + record.dataSize,
                      input);
  return at.slot != noSlot;
}

RecordMemory::Found RecordMemory::foundAt(std::uint32_t slot) const {
  const Table::Record& record = table_->records[slot];
  return {true, std::int64_t{record.position()} + d88::recordSize, record.dataSize,
          record.markedBad()};
}

// Empties the part of the indexes in use.
void RecordMemory::clearIndexes() {
  const std::size_t used = (std::size_t{1} << indexBits_) * sizeof(std::uint32_t);
  std::memset(table_->byPosition, 0, used);
  for (std::int32_t level = 0; level < levelCount; ++level) {
    std::memset(table_->byUnitId[level], 0, used);
    if (unmarkedIndexed_) {
      std::memset(table_->byUnitUnmarked[level], 0, used);
    }
  }
  unmarkedIndexed_ = false;
}

// The indexes use the first 2^indexBits_ entries of their tables, at most half of them taken:
// a few records touch a few pages, not the whole tables. Past half, they use twice as many and
// every slot is entered again, which costs as much again as all the entries made before.
void RecordMemory::indexSlot(std::uint32_t slot) {
  if (slot + 1 > (1u << indexBits_) / 2 && indexBits_ < largestIndexBits) {
    clearIndexes();
    ++indexBits_;
    for (std::uint32_t earlier = 0; earlier < slot; ++earlier) {
      indexSlot(earlier);
    }
  }
  const std::uint32_t mask = (1u << indexBits_) - 1;
  const Table::Record& record = table_->records[slot];
  std::uint32_t at = positionHashOf(record.position(), indexBits_);
  while (table_->byPosition[at] != 0) {
    at = (at + 1) & mask;
  }
  table_->byPosition[at] = slot + 1;
  for (std::int32_t level = 0; level < levelCount; ++level) {
    // A record with the ID of the slot before it in the same unit is not its unit's first.
    const bool sameAsBefore =
        slot % (1u << unitBits[level]) != 0 && table_->records[slot - 1].id == record.id;
    if (!sameAsBefore) {
      noteInUnit(table_->byUnitId[level], level, slot);
    }
    const Table::Unit& unit = table_->unitsOf(level)[slot >> unitBits[level]];
    if (!record.markedBad() && (unit.markedIds & idBit(record.id)) != 0) {
      noteInUnit(table_->byUnitUnmarked[level], level, slot);
      unmarkedIndexed_ = true;
    }
  }
}

// Slot of the remembered record at `position`, or noSlot.
std::uint32_t RecordMemory::slotAt(std::int64_t position) const {
  if (position < 0 || position > highestPosition) {
    return noSlot;
  }
  const std::uint32_t wanted = static_cast<std::uint32_t>(position);
  const std::uint32_t mask = (1u << indexBits_) - 1;
  for (std::uint32_t at = positionHashOf(wanted, indexBits_);; at = (at + 1) & mask) {
    const std::uint32_t entry = table_->byPosition[at];
    if (entry == 0) {
      return noSlot;
    }
    if (table_->records[entry - 1].position() == wanted) {
      return entry - 1;
    }
  }
}

// Slot of the record at `position`, which follows the record at slot `previous` in a walk
// (noSlot: it starts the walk): remembered, or read now and remembered. noSlot when it cannot
// be read whole.
std::uint32_t RecordMemory::slotAfter(std::uint32_t previous, std::int64_t position,
                                      InputWindow& input) {
  std::uint32_t slot = slotAt(position);
  if (slot == noSlot) {
    unsigned char record[d88::recordSize];
    const std::int64_t previousPosition =
        previous != noSlot ? std::int64_t{table_->records[previous].position()} : -1;
    if (position < 0 || position > highestPosition ||
        !input.readRecord(position, previousPosition, record, d88::recordSize)) {
      return noSlot;
    }
    if (count_ == capacity) {
      emptySlots(true);
    }
    // After the slots were cleared, `previous` is no longer a slot of this record's walk.
    const bool previousKept = count_ != 0;
    slot = remember(position, record);
    if (!previousKept) {
      return slot;
    }
  }
  if (previous != noSlot) {
    link(previous, slot);
  }
  return slot;
}

// Takes the next slot for the record read at `position`; there is room for it.
std::uint32_t RecordMemory::remember(std::int64_t position, const unsigned char* record) {
  const std::uint32_t slot = count_++;
  Table::Record& kept = table_->records[slot];
  kept.place = static_cast<std::uint32_t>(position) |
               (sectorStatus::isMarkedBad(record[d88::recordStatus]) ? Table::markedBit : 0);
  kept.id = d88::recordIdOf(record);
  kept.next = noSlot;
  kept.sectorCount = static_cast<std::uint16_t>(d88::readLe16(record + d88::recordSectorCount));
  kept.dataSize = static_cast<std::uint16_t>(d88::readLe16(record + d88::recordDataSize));

  const std::uint32_t reach =
      kept.sectorCount == 0 ? 0xFFFFFFFFu : slot + 65537u - kept.sectorCount;
  for (std::int32_t level = 0; level < levelCount; ++level) {
    Table::Unit& unit = table_->unitsOf(level)[slot >> unitBits[level]];
    if (reach > unit.reach) {
      unit.reach = reach;
    }
    unit.ids |= idBit(kept.id);
    if (kept.markedBad()) {
      unit.markedIds |= idBit(kept.id);
    }
  }
  indexSlot(slot);
  return slot;
}

// Notes that the record at slot `to` follows the one at slot `from`.
void RecordMemory::link(std::uint32_t from, std::uint32_t to) {
  Table::Record& record = table_->records[from];
  if (record.next != noSlot) {
    return;
  }
  record.next = to;
  if (to == from + 1) {
    for (std::int32_t level = 0; level < levelCount; ++level) {
      ++table_->unitsOf(level)[from >> unitBits[level]].linked;
    }
  }
}

// The first slot of unit `unit` of `level` whose record has ID `id` (and is not marked bad,
// with `unmarkedOnly`), or noSlot.
std::uint32_t RecordMemory::firstInUnit(std::int32_t level, std::uint32_t unit, std::uint32_t id,
                                        bool unmarkedOnly) const {
  if ((table_->unitsOf(level)[unit].ids & idBit(id)) == 0) {
    return noSlot;
  }
  const std::uint32_t first = lookUp(table_->byUnitId[level], level, unit, id);
  if (!unmarkedOnly || first == noSlot || !table_->records[first].markedBad()) {
    return first;
  }
  return lookUp(table_->byUnitUnmarked[level], level, unit, id);
}

// The slot `index` holds for ID `id` in unit `unit` of `level`, or noSlot.
std::uint32_t RecordMemory::lookUp(const std::uint32_t* index, std::int32_t level,
                                   std::uint32_t unit, std::uint32_t id) const {
  const std::uint32_t mask = (1u << indexBits_) - 1;
  for (std::uint32_t at = hashOf(std::uint64_t{unit} << 32 | id, indexBits_);;
       at = (at + 1) & mask) {
    const std::uint32_t entry = index[at];
    if (entry == 0) {
      return noSlot;
    }
    if (table_->records[entry - 1].id == id && (entry - 1) >> unitBits[level] == unit) {
      return entry - 1;
    }
  }
}

// Enters slot `slot` in `index` as the first of its ID in its unit of `level`, unless an earlier
// slot is.
void RecordMemory::noteInUnit(std::uint32_t* index, std::int32_t level, std::uint32_t slot) {
  const std::uint32_t unit = slot >> unitBits[level];
  const std::uint32_t id = table_->records[slot].id;
  const std::uint32_t mask = (1u << indexBits_) - 1;
  for (std::uint32_t at = hashOf(std::uint64_t{unit} << 32 | id, indexBits_);;
       at = (at + 1) & mask) {
    const std::uint32_t entry = index[at];
    if (entry == 0) {
      index[at] = slot + 1;
      return;
    }
    if (table_->records[entry - 1].id == id && (entry - 1) >> unitBits[level] == unit) {
      return;
    }
  }
}
