/*
 * Encodes a D88 image's tracks as MFM cells and packs them into SuperCard Pro or HFE files.
 * trackCells lays out one revolution of a track and plants the bad reads in it, and both file
 * builders start from its cells. scpOf turns the distances between 1 cells into timed intervals,
 * revolution by revolution, while hfeOf packs the cells of revolution 0 eight to a byte. Random
 * numbers come from the capture's seed, so equal arguments give equal bytes. Offsets and lengths
 * are filled in as the data behind them is appended.
 */
#include "testimages/flux_builder.h"

#include <cmath>
#include <cstring>

namespace fluxBuild {

namespace {

// CRC-16/CCITT from 0xFFFF, as the marks carry it.
std::uint16_t crcOf(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFF;
  for (const std::uint8_t byte : bytes) {
    // Each byte enters at the top, so its bits count highest first, the order Writer::byte writes
    // them in.
    crc ^= std::uint32_t{byte} << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000u) != 0 ? ((crc << 1) ^ 0x1021u) & 0xFFFFu : (crc << 1) & 0xFFFFu;
    }
  }
  return static_cast<std::uint16_t>(crc);
}

// Appends MFM cells, two for each bit: a clock, then the data. The clock is 1 only between two 0
// bits, so 0x4E after a 0 bit gives 1001 0010 0101 0100, and two 1 cells never stand side by side.
// The cells are held by reference and must outlive the writer.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& cells) : cells_(cells) {}

  void byte(std::uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool data = ((value >> bit) & 1) != 0;
      cells_.push_back(!data && !last_ ? 1 : 0);
      cells_.push_back(data ? 1 : 0);
      last_ = data;
    }
  }
  void bytes(const Bytes& values) {
    for (const std::uint8_t value : values) {
      byte(value);
    }
  }
  void repeat(std::uint8_t value, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      byte(value);
    }
  }
  // A sync byte with a clock left out: A1 as 0x4489, C2 as 0x5224.
  void sync(std::uint16_t pattern) {
    for (int bit = 15; bit >= 0; --bit) {
      cells_.push_back(static_cast<std::uint8_t>((pattern >> bit) & 1));
    }
    // The pattern's last cell is a data bit, and the next clock depends on it: 0x4489 ends in 1,
    // so a 0 bit after it gets no clock.
    last_ = (pattern & 1) != 0;
  }

 private:
  std::vector<std::uint8_t>& cells_;
  bool last_ = false;
};

// A xorshift step: changes the caller's state and returns it. A state of 0 would stay 0.
std::uint32_t next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// The first matching entry wins, or null when none does. An entry with a negative revolution
// matches every revolution; one marked inCopy matches only when `copy` is set, the others match
// either way.
const BadRead* badReadOf(const Capture& capture, std::int32_t track, std::int32_t r,
                         std::int32_t revolution, bool id, bool copy) {
  for (const BadRead& bad : capture.badReads) {
    if (bad.track == track && bad.r == r && bad.id == id && (copy || !bad.inCopy) &&
        (bad.revolution == revolution || bad.revolution < 0)) {
      return &bad;
    }
  }
  return nullptr;
}

// Two cells a bit: 250 kbit/s at 300 rpm gives 30,000,000 / 300 = 100,000 cells. The division
// drops any remainder, and writtenRpm must not be 0.
std::int32_t cellsPerRevolution(const Capture& capture) {
  return capture.dataRate * 2 * 1000 * 60 / capture.writtenRpm;
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  d88Build::putLe32(bytes, at, value);
}

// The capture tracks: which track index each holds (-1 for noise), in entry order.
std::vector<std::int32_t> captureLayout(const Capture& capture) {
  std::vector<std::int32_t> layout;
  for (std::int32_t entry = 0;
       entry < (capture.doubleStep ? 2 * diskSet::trackSides : diskSet::trackSides); ++entry) {
    if (!capture.doubleStep) {
      layout.push_back(entry);
      continue;
    }
    const std::int32_t cylinder = entry / 2;
    const std::int32_t head = entry % 2;
    // With doubleStep, entry 5 is capture cylinder 2, head 1, and holds track index 3; entry 2, on
    // capture cylinder 1, holds track 0 again or noise.
    layout.push_back(cylinder % 2 == 0 ? cylinder / 2 * 2 + head
                                       : (capture.oddCopies ? cylinder / 2 * 2 + head : -1));
  }
  return layout;
}

}  // namespace

std::vector<std::uint8_t> trackCells(const d88Build::Image& image, std::int32_t track,
                                     const Capture& capture, std::int32_t revolution, bool copy) {
  std::vector<std::uint8_t> cells;
  Writer write(cells);
  // Track and revolution are mixed into the seed, so a bad read that strikes in every revolution
  // can get another wrong byte in each.
  std::uint32_t random = capture.seed * 2654435761u + static_cast<std::uint32_t>(track) * 40503u +
                         static_cast<std::uint32_t>(revolution) * 97u + 1u;
  write.repeat(0x4E, 80);
  write.repeat(0x00, 12);
  for (int i = 0; i < 3; ++i) {
    write.sync(0x5224);
  }
  write.byte(0xFC);
  write.repeat(0x4E, 50);
  const auto found = image.tracks.find(track);
  if (found != image.tracks.end()) {
    for (const d88Build::SectorRecord& record : found->second) {
      write.repeat(0x00, 12);
      for (int i = 0; i < 3; ++i) {
        write.sync(0x4489);
      }
      // The CRC covers the three A1 bytes, but sync() has already written them with their missing
      // clocks, so the write below starts at the FE.
      Bytes id = {0xA1, 0xA1, 0xA1, 0xFE, record.c, record.h, record.r, record.n};
      const std::uint16_t idCrc = crcOf(id);
      if (badReadOf(capture, track, record.r, revolution, true, copy) != nullptr) {
        // The CRC was taken before this flip of the sector number, so the ID no longer agrees with
        // it.
        id[6] ^= 0x40;
      }
      write.bytes(Bytes(id.begin() + 3, id.end()));
      write.byte(static_cast<std::uint8_t>(idCrc >> 8));
      write.byte(static_cast<std::uint8_t>(idCrc & 0xFF));
      write.repeat(0x4E, 22);
      // A record with this status gets its ID and a gap, but no data mark or data.
      if (record.status == 0xF0) {
        write.repeat(0x4E, 40);
        continue;
      }
      write.repeat(0x00, 12);
      for (int i = 0; i < 3; ++i) {
        write.sync(0x4489);
      }
      Bytes data = {0xA1, 0xA1, 0xA1,
                    static_cast<std::uint8_t>(record.status == 0x10 ? 0xF8 : 0xFB)};
      data.insert(data.end(), record.data.begin(), record.data.end());
      std::uint16_t dataCrc = crcOf(data);
      if (record.status == 0xB0) {
        dataCrc ^= 0x1234;
      }
      if (badReadOf(capture, track, record.r, revolution, false, copy) != nullptr &&
          record.data.size() > 100) {
        // The mask lies between 1 and 255, never 0, so the byte always changes while the CRC stays
        // that of the good data. Data of 100 bytes or fewer has no such byte and is left alone.
        data[4 + 100] = static_cast<std::uint8_t>(data[4 + 100] ^ (1u + next(random) % 255u));
      }
      write.bytes(Bytes(data.begin() + 3, data.end()));
      write.byte(static_cast<std::uint8_t>(dataCrc >> 8));
      write.byte(static_cast<std::uint8_t>(dataCrc & 0xFF));
      write.repeat(0x4E, 116);
    }
  }
  // Gap bytes fill the revolution 16 cells at a time and 0 cells make up the rest: 500 kbit/s at
  // 360 rpm gives 166,666 cells, the last 10 of them 0. A track already longer is not cut.
  const std::size_t wanted = static_cast<std::size_t>(cellsPerRevolution(capture));
  while (cells.size() + 16 <= wanted) {
    write.byte(0x4E);
  }
  while (cells.size() < wanted) {
    cells.push_back(0);
  }
  return cells;
}

Bytes scpOf(const d88Build::Image& image, const Capture& capture) {
  const double tickNs = 25.0 * (capture.resolution + 1);
  const std::vector<std::int32_t> layout = captureLayout(capture);
  const std::size_t tableAt = capture.extended ? 0x80 : 16;
  // Table entries start as 0 and stay so for tracks that are skipped.
  Bytes file(tableAt + 168 * 4, 0);
  file[0] = 'S';
  file[1] = 'C';
  file[2] = 'P';
  file[3] = 0x19;
  file[4] = 0x80;
  file[5] = static_cast<std::uint8_t>(capture.revolutions);
  file[6] = 0;
  file[7] = static_cast<std::uint8_t>(layout.size() - 1);
  file[8] = static_cast<std::uint8_t>(0x01 | (capture.doubleStep ? 0x02 : 0) |
                                      (capture.captureRpm == 360 ? 0x04 : 0) |
                                      (capture.extended ? 0x40 : 0));
  file[11] = static_cast<std::uint8_t>(capture.resolution);
  std::uint32_t random = capture.seed * 747796405u + 12345u;
  // The capturing drive's speed sets the time of a cell: 100,000 cells at 300 rpm last 2,000 ns
  // each, or 80 ticks of 25 ns; at 360 rpm, about 1,667 ns.
  const double cellNs = 60e9 / capture.captureRpm / cellsPerRevolution(capture);
  for (std::size_t entry = 0; entry < layout.size(); ++entry) {
    // A track the image does not hold is not captured.
    if (layout[entry] >= 0 && image.tracks.count(layout[entry]) == 0) {
      continue;
    }
    putLe32(file, tableAt + 4 * entry, static_cast<std::uint32_t>(file.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), {'T', 'R', 'K', static_cast<std::uint8_t>(entry)});
    // Room for three 32-bit fields per revolution, filled in below once its intervals are written.
    file.resize(file.size() + 12 * static_cast<std::size_t>(capture.revolutions), 0);
    for (std::int32_t revolution = 0; revolution < capture.revolutions; ++revolution) {
      std::vector<std::uint32_t> intervals;
      double total = 0;
      if (layout[entry] >= 0) {
        // The odd capture cylinders of a drive stepping twice lie between two cylinders.
        const bool copy = capture.doubleStep && entry / 2 % 2 == 1;
        const std::vector<std::uint8_t> cells =
            trackCells(image, layout[entry], capture, revolution, copy);
        std::int64_t lastTick = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
          if (cells[i] == 0) {
            continue;
          }
          const double shift =
              capture.jitter * (static_cast<double>(next(random) % 2001u) / 1000.0 - 1.0);
          // A speed that swings: the time of cell i is the integral of its varying length.
          const double turn = static_cast<double>(i) / static_cast<double>(cells.size());
          // The swing is 0 at both ends of the turn, so the revolution keeps its length. With a
          // wobble of 0.01 and 100,000 cells, the middle cell comes about 318 cells late.
          const double swing = capture.wobble * static_cast<double>(cells.size()) /
                               (2 * 3.14159265358979) * (1 - std::cos(2 * 3.14159265358979 * turn));
          const double at = (static_cast<double>(i) + swing + 0.5 + shift) * cellNs;
          // Times are rounded from the start of the revolution and then subtracted, so rounding
          // errors don't add up from one interval to the next.
          const std::int64_t tick = std::llround(at / tickNs);
          intervals.push_back(
              static_cast<std::uint32_t>(tick - lastTick > 0 ? tick - lastTick : 1));
          // Advances by the interval stored, not to `tick`, so that one raised to 1 is made up for
          // by those after it.
          lastTick += intervals.back();
        }
        total = static_cast<double>(cells.size()) * cellNs / tickNs;
      } else {
        // Noise: intervals of one to ten cells, none of them a track.
        for (std::int32_t i = 0; i < 20000; ++i) {
          intervals.push_back(
              static_cast<std::uint32_t>((1 + next(random) % 10) * cellNs / tickNs));
          total += intervals.back();
        }
      }
      const std::size_t dataAt = file.size();
      std::uint32_t words = 0;
      for (std::uint32_t interval : intervals) {
        // A zero word stands for 65,536 ticks carried into the next: 70,000 becomes 0x0000, then
        // 4,464.
        while (interval > 0xFFFF) {
          file.push_back(0);
          file.push_back(0);
          ++words;
          interval -= 0x10000;
        }
        // A remainder of 0 would read as one more carry, so it becomes 1.
        interval = interval == 0 ? 1 : interval;
        file.push_back(static_cast<std::uint8_t>(interval >> 8));
        file.push_back(static_cast<std::uint8_t>(interval & 0xFF));
        ++words;
      }
      const std::size_t head = start + 4 + 12 * static_cast<std::size_t>(revolution);
      putLe32(file, head, static_cast<std::uint32_t>(std::llround(total)));
      putLe32(file, head + 4, words);
      // Counted from the track's own header, not from the start of the file.
      putLe32(file, head + 8, static_cast<std::uint32_t>(dataAt - start));
    }
  }
  // Summed last, since it covers all that follows the first 16 bytes, the table and track headers
  // included.
  std::uint32_t checksum = 0;
  for (std::size_t i = 16; i < file.size(); ++i) {
    checksum += file[i];
  }
  putLe32(file, 12, checksum);
  return file;
}

Bytes hfeOf(const d88Build::Image& image, const Capture& capture, std::int32_t version) {
  const std::int32_t tracks = diskSet::trackSides / 2;
  // One block of 512 bytes for the header and one for the track table; what is not set below stays
  // 0xFF.
  Bytes file(1024, 0xFF);
  std::memcpy(file.data(), version == 3 ? "HXCHFEV3" : "HXCPICFE", 8);
  file[8] = 0;
  file[9] = static_cast<std::uint8_t>(tracks);
  file[10] = 2;
  file[11] = 0;  // ISO/IBM MFM
  d88Build::putLe16(file, 12, static_cast<std::uint32_t>(capture.dataRate));
  d88Build::putLe16(file, 14, static_cast<std::uint32_t>(capture.writtenRpm));
  file[16] = 7;
  file[17] = 1;
  d88Build::putLe16(file, 18, 1);
  std::uint32_t random = capture.seed;
  for (std::int32_t cylinder = 0; cylinder < tracks; ++cylinder) {
    Bytes sides[2];
    for (std::int32_t head = 0; head < 2; ++head) {
      const std::int32_t track = cylinder * 2 + head;
      const std::vector<std::uint8_t> cells = trackCells(image, track, capture, 0);
      Bytes& out = sides[head];
      std::size_t i = 0;
      // Packs cells lowest bit first, with 0 for those past the end: 1,0,0,1,0,0,1,0 gives 0x49.
      const auto cellByte = [&](std::size_t at, std::size_t count, int firstBit) {
        std::uint8_t value = 0;
        for (std::size_t k = 0; k < count; ++k) {
          value = static_cast<std::uint8_t>(value | ((at + k < cells.size() ? cells[at + k] : 0)
                                                     << (firstBit + static_cast<int>(k))));
        }
        return value;
      };
      if (version == 3) {
        // Opcodes have all four low bits set, which packed MFM cells never do. They add bytes to
        // `out` without using up cells, so the two positions part from here on.
        out.insert(out.end(), {0x8F, 0x4F, static_cast<std::uint8_t>(capture.dataRate), 0x0F});
      }
      // The sectors read weak in a version-3 file, by the cell where their data's 200th byte
      // starts; and where a skip of bits goes, in the first sector's data.
      std::vector<std::size_t> weakAt;
      std::size_t skipAt = 0;
      if (version == 3) {
        // Data records lie after every second run of syncs; their data starts 16 cells on.
        std::vector<std::size_t> runs;
        for (std::size_t k = 0; k + 16 <= cells.size(); ++k) {
          std::uint32_t word = 0;
          for (std::size_t b = 0; b < 16; ++b) {
            word = (word << 1) | cells[k + b];
          }
          // The three syncs of a run start 16 cells apart, so those at k + 16 and k + 32 are
          // passed over and a run is noted once.
          if (word == 0x4489 && (runs.empty() || k > runs.back() + 48)) {
            runs.push_back(k);
          }
        }
        const auto found = image.tracks.find(track);
        for (std::size_t s = 1; found != image.tracks.end() && s < runs.size(); s += 2) {
          // Past the run's 48 cells and the 16 of the mark byte. Where each record has both its
          // marks, run 3 is the data of record 1, hence s / 2.
          const std::size_t dataStart = runs[s] + 48 + 16;
          if (s == 1) {
            skipAt = dataStart + 16 * 10;
          }
          const std::int32_t r = found->second[s / 2].r;
          for (const BadRead& bad : capture.badReads) {
            // The entry's revolution is not looked at, so any bad data read of this track and
            // sector makes it weak.
            if (bad.track == track && bad.r == r && !bad.id && !bad.inCopy) {
              weakAt.push_back(dataStart + 16 * 200);
            }
          }
        }
      }
      while (i < cells.size()) {
        bool weak = false;
        for (const std::size_t at : weakAt) {
          // A range rather than equality, because after the skip `i` is 4 cells off the byte
          // boundaries.
          weak = weak || (i <= at && at < i + 8);
        }
        if (weak) {
          out.push_back(0x2F);
          out.push_back(0x2F);
          // Two weak bytes stand in for 16 cells, so everything after them keeps its place.
          i += 16;
          continue;
        }
        if (skipAt != 0 && i <= skipAt && skipAt < i + 8) {
          // Four cells of junk skipped, then four real ones.
          out.insert(out.end(), {0xCF, 4});
          // The low four bits are the junk and the high four the next real cells, so `i` moves by
          // 4 only.
          out.push_back(static_cast<std::uint8_t>((next(random) & 0x0F) | cellByte(i, 4, 4)));
          i += 4;
          skipAt = 0;
          continue;
        }
        out.push_back(cellByte(i, 8, 0));
        i += 8;
      }
    }
    const std::size_t length = std::max(sides[0].size(), sides[1].size());
    for (Bytes& side : sides) {
      // The table holds one length for both sides, so the shorter is filled up, with no-ops in
      // version 3.
      side.resize(length, version == 3 ? 0x0F : 0x55);
    }
    const std::size_t blocks = (length + 255) / 256;
    // The track's offset in 512-byte blocks, taken before its data is appended. Tracks are written
    // in whole blocks, so the division is exact.
    d88Build::putLe16(file, 512 + 4 * static_cast<std::size_t>(cylinder),
                      static_cast<std::uint32_t>(file.size() / 512));
    // Both sides' bytes without the last block's filling: 100,000 cells in version 1 are 12,500
    // bytes a side, so 25,000 here, though 49 blocks are written.
    d88Build::putLe16(file, 512 + 4 * static_cast<std::size_t>(cylinder) + 2,
                      static_cast<std::uint32_t>(length * 2));
    for (std::size_t block = 0; block < blocks; ++block) {
      // Each block holds 256 bytes of side 0, then 256 of side 1.
      for (const Bytes& side : sides) {
        for (std::size_t k = 0; k < 256; ++k) {
          const std::size_t at = block * 256 + k;
          file.push_back(at < side.size() ? side[at] : 0x55);
        }
      }
    }
  }
  return file;
}

}  // namespace fluxBuild
