// The record memory against a plain walk over the same bytes: whatever it remembers, in
// whatever order walks come, it finds what reading record by record finds, and it reads a
// remembered record no more.
#include "d88/record_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d88/d88_format.h"
#include "images/disk_images.h"

namespace {

// Records laid end to end, each with a few bytes of data, as a source that counts the records
// read from it. It refuses every read of more than a record, so that no window of it is ever
// loaded and each record the memory reads is one read here.
class RecordRun : public ByteSource {
 public:
  RecordRun(int records, std::uint32_t seed) {
    std::uint32_t state = seed;
    const auto next = [&state](std::uint32_t below) {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % below;
    };
    for (int i = 0; i < records; ++i) {
      starts.push_back(static_cast<std::int64_t>(bytes.size()));
      const std::uint32_t kind = next(1000);
      // Mostly walks that go on, some that end soon after and a few records that end them.
      const std::uint32_t count = kind < 960 ? 65535 : kind < 995 ? 1 + next(300) : 0;
      const std::uint32_t dataSize = next(24);
      unsigned char record[d88::recordSize] = {};
      record[d88::recordC] = static_cast<unsigned char>(next(3));
      record[d88::recordH] = static_cast<unsigned char>(next(2));
      record[d88::recordR] = static_cast<unsigned char>(1 + next(5));
      record[d88::recordN] = 3;
      record[d88::recordSectorCount] = static_cast<unsigned char>(count & 0xFF);
      record[d88::recordSectorCount + 1] = static_cast<unsigned char>(count >> 8);
      record[d88::recordDataSize] = static_cast<unsigned char>(dataSize);
      // A dump's marks: a fifth of the records read with an error, some as deleted data.
      const std::uint32_t mark = next(10);
      record[d88::recordStatus] = mark < 2 ? 0xB0 : mark < 3 ? 0xE0 : mark < 4 ? 0x10 : 0x00;
      bytes.insert(bytes.end(), record, record + d88::recordSize);
      bytes.insert(bytes.end(), dataSize, static_cast<unsigned char>(i));
    }
  }

  std::int64_t length() const override { return static_cast<std::int64_t>(bytes.size()); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    if (count > d88::recordSize) {
      return -1;
    }
    ++reads;
    return MemorySource(bytes.data(), length()).readAt(position, out, count);
  }

  // The walk from `start` read record by record: the first record with the ID that is not
  // marked bad, else the first marked one.
  RecordMemory::Found plainWalk(std::int64_t start, std::uint32_t id) const {
    RecordMemory::Found firstMarked{false, 0, 0, false};
    std::int64_t at = start;
    for (std::int32_t counted = 0;; ++counted) {
      if (at + d88::recordSize > static_cast<std::int64_t>(bytes.size())) {
        return firstMarked;
      }
      const unsigned char* record = bytes.data() + at;
      const std::int32_t count = d88::readLe16(record + d88::recordSectorCount);
      if (count == 0) {
        return firstMarked;
      }
      const std::int32_t dataSize = d88::readLe16(record + d88::recordDataSize);
      if (d88::recordIdOf(record) == id) {
        const bool marked = sectorStatus::isMarkedBad(record[d88::recordStatus]);
        if (!marked) {
          return {true, at + d88::recordSize, dataSize, false};
        }
        if (!firstMarked.found) {
          firstMarked = {true, at + d88::recordSize, dataSize, true};
        }
      }
      if (counted + 1 >= count) {
        return firstMarked;
      }
      at += d88::recordSize + dataSize;
    }
  }

  std::vector<unsigned char> bytes;
  std::vector<std::int64_t> starts;
  long reads = 0;
};

bool operator==(const RecordMemory::Found& a, const RecordMemory::Found& b) {
  return a.found == b.found && a.dataPosition == b.dataPosition && a.dataSize == b.dataSize &&
         a.markedBad == b.markedBad;
}

TEST(RecordMemoryTest, FindsWhatAPlainWalkFindsFromAnyRecordInAnyOrder) {
  RecordRun run(20000, 7);
  InputWindow input;
  input.open(run);
  RecordMemory memory;
  std::uint32_t state = 99;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1664525u + 1013904223u;
    const std::int64_t start = run.starts[(state >> 8) % run.starts.size()];
    // Common IDs, one no record holds, and one with a wrong N.
    const std::uint32_t id =
        i % 9 == 0   ? d88::idOf(9, 9, 9, 3)
        : i % 9 == 1 ? d88::idOf(0, 0, 1, 2)
                     : d88::idOf(int(state % 3), int(state >> 3 & 1), 1 + int(state >> 5) % 5, 3);
    RecordMemory::Found found{};
    ASSERT_TRUE(memory.find(start, id, input, found));
    ASSERT_TRUE(found == run.plainWalk(start, id)) << "walk " << i << " from " << start;
  }
}

TEST(RecordMemoryTest, ARememberedWalkIsNotReadAgainUntilItIsForgotten) {
  RecordRun run(5000, 3);
  InputWindow input;
  input.open(run);
  RecordMemory memory;
  RecordMemory::Found found{};
  const std::uint32_t absent = d88::idOf(9, 9, 9, 3);
  ASSERT_TRUE(memory.find(0, absent, input, found));
  const long firstReads = run.reads;
  EXPECT_GT(firstReads, 32);
  ASSERT_TRUE(memory.find(0, absent, input, found));
  EXPECT_EQ(run.reads, firstReads) << "the same walk again reads nothing";
  memory.forget();
  ASSERT_TRUE(memory.find(0, absent, input, found));
  EXPECT_EQ(run.reads, 2 * firstReads) << "after forget() it is read again";
  EXPECT_TRUE(found == run.plainWalk(0, absent));
}

}  // namespace
