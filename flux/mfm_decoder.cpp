#include "flux/mfm_decoder.h"

#include <cstring>

#include "images/disk_images.h"

namespace mfm {

namespace {

struct CrcTable {
  std::uint16_t entries[256];
  constexpr CrcTable() : entries() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t crc = i << 8;
      for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ 0x1021u : crc << 1;
      }
      entries[i] = static_cast<std::uint16_t>(crc & 0xFFFFu);
    }
  }
};
constexpr CrcTable crcTable;

// The data bits of a byte of cells, the second of each pair: four bits.
struct DataBits {
  unsigned char entries[256];
  constexpr DataBits() : entries() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      entries[i] = static_cast<unsigned char>(((i >> 3) & 8u) | ((i >> 2) & 4u) | ((i >> 1) & 2u) |
                                              (i & 1u));
    }
  }
};
constexpr DataBits dataBits;

constexpr unsigned char idMark = 0xFE;
constexpr unsigned char dataMark = 0xFB;
constexpr unsigned char deletedMark = 0xF8;
constexpr std::int32_t cellsPerByte = 16;
// A data mark further than this from its ID belongs to none: the gap between them is 22 bytes
// of 4E and 12 of 00 after the ID's 7 bytes, with room for a drive that wrote it long.
constexpr std::int32_t idToDataCells = 96 * cellsPerByte;
// The CRC of the three A1 bytes of a sync.
constexpr unsigned char syncBytes[3] = {0xA1, 0xA1, 0xA1};

std::uint16_t crcAfterSync(unsigned char mark) {
  return crc16(crc16(0xFFFF, syncBytes, 3), &mark, 1);
}

// For each value of the eight cells before the last eight, the places a sync could end.
struct SyncEnds {
  unsigned char entries[256];
  constexpr SyncEnds() : entries() {
    for (std::uint32_t back = 0; back < 8; ++back) {
      const std::uint32_t middle = (0x4489u >> (8 - back)) & 0xFFu;
      entries[middle] = static_cast<unsigned char>(entries[middle] | (1u << back));
    }
  }
};
constexpr SyncEnds syncEndsTable;

}  // namespace

std::uint32_t Cells::syncEnds(std::uint32_t middle) {
  return syncEndsTable.entries[middle & 0xFFu];
}

std::uint16_t crc16(std::uint16_t crc, const unsigned char* bytes, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ crcTable.entries[((crc >> 8) ^ bytes[i]) & 0xFF]);
  }
  return crc;
}

void Cells::pushCellBytes(const CellByte* bytes, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    // Nearly every byte is eight cells: those are added with the count known.
    if (bytes[i].count == 8) {
      pushCells(bytes[i].cells, 8);
    } else {
      pushCells(bytes[i].cells, bytes[i].count);
    }
  }
}

void Cells::clear() {
  const std::int32_t used = count_ / 8 + 1;
  std::memset(bits_, 0, static_cast<std::size_t>(used < maxCells / 8 ? used : maxCells / 8) + 8);
  count_ = 0;
  shift_ = 0;
  syncCount_ = 0;
}

unsigned char Cells::byteAt(std::int32_t at) const {
  const std::int32_t i = at >> 3;
  const std::uint32_t window = (std::uint32_t{bits_[i]} << 16) |
                               (std::uint32_t{bits_[i + 1]} << 8) | std::uint32_t{bits_[i + 2]};
  const std::uint32_t cells = (window >> (8 - (at & 7))) & 0xFFFFu;
  return static_cast<unsigned char>((dataBits.entries[cells >> 8] << 4) |
                                    dataBits.entries[cells & 0xFFu]);
}

std::uint16_t Cells::bytesAt(std::int32_t at, unsigned char* out, std::int32_t count,
                             std::uint16_t crc) const {
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char byte = byteAt(at + i * cellsPerByte);
    out[i] = byte;
    crc = static_cast<std::uint16_t>((crc << 8) ^ crcTable.entries[((crc >> 8) ^ byte) & 0xFF]);
  }
  return crc;
}

void Cells::readData(std::int32_t at, unsigned char mark, Record& record, Track& track) const {
  const std::int32_t sizeCode = record.id[3];
  const std::int32_t size = sizeCode <= largestSizeCode ? 128 << sizeCode : 0;
  // A record the revolution ends inside, or that the track's room cannot hold, is not read.
  if (size == 0 || at > count_ - (size + 3) * cellsPerByte || track.dataUsed + size > dataRoom) {
    return;
  }
  unsigned char* data = track.data + track.dataUsed;
  unsigned char crcBytes[2];
  const std::uint16_t crc = bytesAt(at + cellsPerByte, data, size, crcAfterSync(mark));
  const bool good = bytesAt(at + (size + 1) * cellsPerByte, crcBytes, 2, crc) == 0;
  record.status = !good                 ? sectorStatus::dataCrcError
                  : mark == deletedMark ? sectorStatus::deletedData
                                        : sectorStatus::normal;
  record.dataAt = track.dataUsed;
  record.length = size;
  track.dataUsed += size;
}

void Cells::decode(Track& track) const {
  track.count = 0;
  track.dataUsed = 0;
  Record pending{};
  bool hasPending = false;
  std::int32_t pendingAt = 0;
  const auto file = [&track](const Record& record) {
    if (track.count < maxRecords) {
      track.records[track.count++] = record;
    }
  };
  for (std::int32_t k = 0; k < syncCount_; ++k) {
    const std::int32_t at = syncs_[k];
    // A mark follows the last sync of a run of them.
    if ((k + 1 < syncCount_ && syncs_[k + 1] == at + cellsPerByte) || at > count_ - cellsPerByte) {
      continue;
    }
    const unsigned char mark = byteAt(at);
    if (mark == idMark) {
      unsigned char id[6];
      if (at > count_ - 7 * cellsPerByte) {
        continue;
      }
      const bool good = bytesAt(at + cellsPerByte, id, 6, crcAfterSync(mark)) == 0;
      if (hasPending) {
        file(pending);
      }
      // An ID whose CRC fails names no sector: none is found from it.
      hasPending = good;
      pendingAt = at;
      pending = Record{{id[0], id[1], id[2], id[3]}, sectorStatus::noDataMark, 0, 0};
      continue;
    }
    if ((mark != dataMark && mark != deletedMark) || !hasPending ||
        at - pendingAt > idToDataCells) {
      continue;
    }
    hasPending = false;
    readData(at, mark, pending, track);
    file(pending);
  }
  if (hasPending) {
    file(pending);
  }
}

void Pll::start(double cellTicks) {
  period_ = cellTicks;
  inverse_ = 1.0 / cellTicks;
  lowest_ = cellTicks * 0.85;
  highest_ = cellTicks * 1.15;
  carry_ = 0.0;
  pending_ = 0.0;
  sincePeriod_ = 0;
}

double Pll::cellFromHistogram(const std::uint32_t* histogram, std::int32_t bins) {
  // below[i]: how many intervals are shorter than i ticks.
  constexpr std::int32_t mostBins = 4096;
  bins = bins < mostBins ? bins : mostBins;
  std::uint64_t below[mostBins + 1];
  below[0] = 0;
  for (std::int32_t i = 0; i < bins; ++i) {
    below[i + 1] = below[i] + histogram[i];
  }
  const std::uint64_t total = below[bins];
  if (total < 64) {
    return 0.0;
  }
  // The first interval at which an eighth of them start a cluster an eighth wide: two cells.
  for (std::int32_t i = 1; i < bins; ++i) {
    const std::int32_t end = i + (i / 8 > 0 ? i / 8 : 1) + 1;
    if ((below[end < bins ? end : bins] - below[i]) * 8 < total) {
      continue;
    }
    // Their mean over the cluster, which ends well before three cells.
    const std::int32_t last = i + i * 3 / 8 + 2;
    std::uint64_t count = 0;
    std::uint64_t sum = 0;
    for (std::int32_t j = i; j < last && j < bins; ++j) {
      count += histogram[j];
      sum += histogram[j] * static_cast<std::uint64_t>(j);
    }
    return static_cast<double>(sum) / static_cast<double>(count) / 2.0;
  }
  return 0.0;
}

}  // namespace mfm
