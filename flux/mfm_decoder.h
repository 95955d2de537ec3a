#pragma once

#include <cstdint>

// IBM MFM as the set's disks are written: a digital PLL turns flux intervals into bit cells, or a
// bitstream is taken as cells already; address marks are found by the A1 sync with its missing
// clock (0x4489), and the IDs and data records after them are checked by their CRC-16/CCITT.
// Everything lives in fixed tables: a revolution is read into at most `maxCells` cells, and a
// track keeps at most `maxRecords` sectors and `dataRoom` bytes of data.
namespace mfm {

inline constexpr std::int32_t maxCells = 1 << 20;
inline constexpr std::int32_t maxSyncs = 2048;
inline constexpr std::int32_t maxRecords = 64;
inline constexpr std::int32_t dataRoom = 48 * 1024;
// The largest sector a record holds: N 6, 8192 bytes.
inline constexpr std::int32_t largestSizeCode = 6;

// CRC-16/CCITT (polynomial 0x1021) of `count` bytes, from `crc` on; the marks' CRC starts at
// 0xFFFF and covers the three A1 bytes of the sync.
std::uint16_t crc16(std::uint16_t crc, const unsigned char* bytes, std::int32_t count);

// A sector as one revolution read it: its ID, its status (images/disk_images.h), and where its
// bytes lie in the track's data room (length 0 for none).
struct Record {
  unsigned char id[4];
  std::int32_t status;
  std::int32_t dataAt;
  std::int32_t length;
};

// How a revolution read: the data rate its cells came at, in bits a second (half the cells'
// rate), and how long it lasted, in milliseconds, 0 where the file does not tell; and how many
// cells it gave.
struct Timing {
  double bitRate = 0.0;
  double milliseconds = 0.0;
  std::int32_t cells = 0;
};

// The sectors one revolution of a track gave, in the order they pass the head.
struct Track {
  Timing timing;
  std::int32_t count = 0;
  std::int32_t dataUsed = 0;
  Record records[maxRecords];
  unsigned char data[dataRoom];
};

// A byte of bit cells: `count` (1 to 8) of them, the low bits of `cells`, the first most
// significant.
struct CellByte {
  unsigned char cells;
  unsigned char count;
};

// The cells of one revolution, and where each A1 sync ends in them.
class Cells {
 public:
  void clear();
  bool full() const { return count_ >= maxCells; }
  std::int32_t count() const { return count_; }

  // Adds `zeros` cells without a flux transition and then one with.
  void pushFlux(std::int64_t zeros) {
    if (zeros >= maxCells - count_) {
      count_ = maxCells;
      return;
    }
    const std::int32_t at = count_ + static_cast<std::int32_t>(zeros);
    bits_[at >> 3] = static_cast<unsigned char>(bits_[at >> 3] | (0x80u >> (at & 7)));
    count_ = at + 1;
    shift_ = zeros >= 31 ? 1u : (shift_ << (zeros + 1)) | 1u;
    // The sync pattern ends in a transition, so it is only looked for after one.
    if ((shift_ & 0xFFFFu) == 0x4489u && syncCount_ < maxSyncs) {
      syncs_[syncCount_++] = count_;
    }
  }

  // Adds `count` cells (1 to 8), the low bits of `value`, the first most significant: the cells
  // of a bitstream, a byte at a time. A sync is looked for where the byte before the last could
  // hold its middle.
  void pushCells(std::uint32_t value, std::int32_t count) {
    if (count_ > maxCells - count) {
      count_ = maxCells;
      return;
    }
    const std::int32_t at = count_;
    const std::uint32_t placed = value << (16 - (at & 7) - count);
    bits_[at >> 3] = static_cast<unsigned char>(bits_[at >> 3] | (placed >> 8));
    bits_[(at >> 3) + 1] = static_cast<unsigned char>(bits_[(at >> 3) + 1] | (placed & 0xFFu));
    count_ += count;
    shift_ = (shift_ << count) | value;
    const std::uint32_t candidates = syncEnds(shift_ >> 8) & ((1u << count) - 1u);
    if (candidates != 0) {
      for (std::int32_t back = count - 1; back >= 0; --back) {
        if (((candidates >> back) & 1u) != 0 && ((shift_ >> back) & 0xFFFFu) == 0x4489u &&
            syncCount_ < maxSyncs) {
          syncs_[syncCount_++] = count_ - back;
        }
      }
    }
  }

  // Adds the cells of `count` cell bytes, as pushCells does.
  void pushCellBytes(const CellByte* bytes, std::int32_t count);

  // Finds the sectors of the cells into `track`.
  void decode(Track& track) const;

 private:
  // Where a sync could end among the last cells when the eight before the last eight are
  // `middle`: bit k set for a sync ending k cells before the last.
  static std::uint32_t syncEnds(std::uint32_t middle);

  // The data byte whose 16 cells start at cell `at`; the cells must lie inside.
  unsigned char byteAt(std::int32_t at) const;
  // Reads the data record whose mark `mark` ends at cell `at` into the track's data room, as the
  // sector `record` names, and says how it read in `record`; leaves `record` as it is when the
  // record cannot be read.
  void readData(std::int32_t at, unsigned char mark, Record& record, Track& track) const;
  // Decodes `count` bytes from cell `at` on into `out`, returning their CRC from `crc` on.
  std::uint16_t bytesAt(std::int32_t at, unsigned char* out, std::int32_t count,
                        std::uint16_t crc) const;

  std::int32_t count_ = 0;
  std::uint32_t shift_ = 0;
  std::int32_t syncCount_ = 0;
  std::int32_t syncs_[maxSyncs] = {};
  unsigned char bits_[maxCells / 8 + 8] = {};
};

// A digital PLL over flux intervals in ticks of any length: its cell period is first found from
// a histogram of the intervals (the shortest MFM interval, two cells, is the first crowded one),
// then follows the intervals in frequency and in phase.
class Pll {
 public:
  // Starts at a cell of `cellTicks`, and lets the period stray up to 15 % from it.
  void start(double cellTicks);
  // The cell found from a histogram of intervals (`bins` bins of one tick each, at most 4096), or
  // 0 when it holds too few to tell.
  static double cellFromHistogram(const std::uint32_t* histogram, std::int32_t bins);

  // Feeds one interval; adds its cells.
  void flux(double ticks, Cells& cells) {
    const double time = carry_ + ticks;
    // Rounded to the nearest whole cell by adding and taking away 1.5 x 2^52, which keeps the
    // chain from one interval to the next short; at least one cell.
    double whole = (time * inverse_ + roundingMagic) - roundingMagic;
    whole = whole < 1.0 ? 1.0 : whole;
    const double error = time - whole * period_;
    // The phase moves most of the way to the transition.
    carry_ = error * (1.0 - phaseGain);
    // The frequency follows the error slowly, shared among the cells of an interval, applied a
    // few intervals at a time.
    if (whole <= 4.0) {
      pending_ += error / whole;
    }
    if (++sincePeriod_ == periodEvery) {
      follow();
    }
    cells.pushFlux(static_cast<std::int64_t>(whole < maxCells ? whole : maxCells) - 1);
  }

  double period() const { return period_; }

  static constexpr double frequencyGain = 0.05;
  static constexpr double phaseGain = 0.6;
  static constexpr std::int32_t periodEvery = 8;
  static constexpr double roundingMagic = 6755399441055744.0;

 private:
  double period_ = 1.0;
  double inverse_ = 1.0;
  double lowest_ = 1.0;
  double highest_ = 1.0;
  double carry_ = 0.0;
  double pending_ = 0.0;
  std::int32_t sincePeriod_ = 0;

  // Moves the period by the errors pending, within its bounds. Inline, so that the PLL's state
  // stays in registers from one interval to the next.
  void follow() {
    period_ += pending_ * frequencyGain;
    period_ = period_ < lowest_ ? lowest_ : (period_ > highest_ ? highest_ : period_);
    inverse_ = 1.0 / period_;
    pending_ = 0.0;
    sincePeriod_ = 0;
  }
};

}  // namespace mfm
