#pragma once

#include <cstdint>

#include "flux/flux_images.h"

// A SuperCard Pro capture (.scp): a 16-byte header ("SCP", the revolutions of each track, the
// flags, the heads and the tick of its flux times, (n + 1) x 25 ns), a table of up to 168 track
// offsets (capture track cylinder x 2 + head; 0 for none), and for each track "TRK" with, per
// revolution, its index time, flux count and where its flux times start. A flux time is a
// big-endian 16-bit count of ticks, where 0 adds 65,536 to the next. What capture programs
// write is read as it is: a table cut short by the first track, revolutions left empty, a
// footer. Every read is bounded by the file, and a revolution ends at a run of zeros longer than
// the revolution itself, after which nothing of it can be read.
class ScpFile : public FluxImages {
 public:

  // Whether `opening` (at least `signatureSize` bytes) starts an SCP file.
  static bool isScp(const unsigned char* opening);
  static constexpr std::int32_t signatureSize = 3;

  bool failsItsChecksum() override;

  // The flux times looked at since the file was opened, zeros among them: the work of decoding,
  // for the tests that bound it.
  std::int64_t fluxWordsRead() const { return fluxWordsRead_; }

 protected:
  // Three letters alone could open a D88 image's name: a capture also points at a "TRK".
  bool readLayout() override;
  void readTable() override;
  bool startRevolution(std::int32_t entry, std::int32_t revolution, Revolution& told) override;
  std::int32_t nextIntervals(std::uint32_t* ticks, std::int32_t room) override;

 private:
  static constexpr std::int32_t chunkSize = 64 * 1024;
  // Whether the file holds the flux of every revolution of the track at `start`.
  bool holdsEveryRevolution(std::int64_t start);
  // Reads the next chunk of the started revolution's flux times; false at its end.
  bool nextChunk();

  double tickNanoseconds_ = 25.0;
  std::uint32_t checksum_ = 0;  // the header's, or 0 when none is kept
  std::int64_t fluxWordsRead_ = 0;
  // The started revolution: how long a run of zeros may last before it ends it, in ticks, where
  // its next flux time lies, the bytes of them left after the chunk, the 65,536s of zeros
  // carried to the next, and the chunk read and how far into it.
  std::uint64_t longestGap_ = 0;
  std::int64_t position_ = 0;
  std::int64_t left_ = 0;
  std::uint64_t carried_ = 0;
  const unsigned char* data_ = nullptr;
  std::int32_t got_ = 0;
  std::int32_t at_ = 0;
  unsigned char chunk_[chunkSize];
};
