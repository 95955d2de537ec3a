#pragma once

#include <cstdint>

#include "flux/flux_images.h"

// An HxC Floppy Emulator file (.hfe), version 1 ("HXCPICFE") or 3 ("HXCHFEV3"): a 512-byte
// header (tracks, sides, encoding, bit rate, rpm, where the track table lies in 512-byte
// blocks), the table (each track's first block and its length in bytes, both sides), and each
// track's bit cells in 512-byte blocks, 256 bytes of side 0 then 256 of side 1, each byte's
// cells least-significant bit first. Version 3 adds opcodes among the cells: no-op, index, bit
// rate, skip bits and weak byte. One revolution of each side, read into the cells as they are.
class HfeFile : public FluxImages {
 public:

  // Whether `opening` (at least `signatureSize` bytes) starts an HFE file.
  static bool isHfe(const unsigned char* opening);
  static constexpr std::int32_t signatureSize = 8;

 protected:
  void readTable() override;
  bool startRevolution(std::int32_t entry, std::int32_t revolution, Revolution& told) override;
  std::int32_t nextCells(mfm::CellByte* cells, Revolution& told) override;

 private:
  static constexpr std::int32_t maxTracks = maxEntries / 2;
  // Where version 3's opcodes have left the cells: what the next byte is (its operand, a skip's
  // count, or the cells it skips into), the cells a skip leaves out, and the sequence a weak
  // byte reads as.
  struct Opcodes {
    enum class Next { cells, bitRate, skipCount, skipped };
    Next next = Next::cells;
    std::int32_t skip = 0;
    std::uint32_t weak = 0;
  };
  // Puts the cells the `count` bytes at `data` of a version 3 file give into `cells`, following
  // its opcodes; returns how many cell bytes they give.
  std::int32_t version3Cells(const unsigned char* data, std::int32_t count, mfm::CellByte* cells);
  // Puts the cells byte `byte` of a version 3 file gives into `cells`, following its opcodes;
  // false when it gives none.
  static bool cellsOf(std::uint32_t byte, Opcodes& opcodes, mfm::CellByte& cells);

  bool version3_ = false;
  std::int32_t kilobitsPerSecond_ = 0;  // the header's bit rate
  std::int32_t trackLengths_[maxTracks] = {};
  // The started side: where its next half block lies, its bytes and how many of them are read,
  // and where the opcodes have left its cells.
  std::int64_t at_ = 0;
  std::int32_t sideBytes_ = 0;
  std::int32_t done_ = 0;
  Opcodes opcodes_;
  unsigned char half_[256];
};
