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
  const char* containerCode() const override { return "hfe"; }

  // Whether `opening` (at least `signatureSize` bytes) starts an HFE file.
  static bool isHfe(const unsigned char* opening);
  static constexpr std::int32_t signatureSize = 8;

 protected:
  void readLayout() override;
  bool readCells(std::int32_t entry, std::int32_t revolution, mfm::Cells& cells,
                 mfm::Timing& timing) override;

 private:
  static constexpr std::int32_t maxTracks = maxEntries / 2;
  bool version3_ = false;
  std::int32_t kilobitsPerSecond_ = 0;  // the header's bit rate
  std::int32_t trackLengths_[maxTracks] = {};
  unsigned char half_[256];
};
