#pragma once

#include <cstdint>
#include <vector>

#include "testimages/d88_builder.h"

// Builds flux captures of disks, SuperCard Pro and HxC files, through an MFM encoder of its own,
// for the tests, the benchmarks and the fuzzing corpus: each track side of an image written as
// IBM MFM (index mark, IDs and data records with their CRCs, gaps of 4E), then read as a drive
// of a chosen speed would, with jitter, several revolutions, and reads that go wrong.
namespace fluxBuild {

using d88Build::Bytes;

// A read of a sector that goes wrong: a byte of its data (or its ID) read wrong in revolution
// `revolution`, or, for -1, a different wrong byte in every revolution, as a weak bit gives.
struct BadRead {
  std::int32_t track = 0;  // track index
  std::int32_t r = 1;
  std::int32_t revolution = 0;
  bool id = false;  // the ID's CRC fails instead of the data's
  // Only in the copy of its cylinder a drive of 80 tracks reads between two (Capture::oddCopies).
  bool inCopy = false;
};

struct Capture {
  std::int32_t dataRate = 250;    // kbit/s, as the disk was written
  std::int32_t writtenRpm = 300;  // the speed of the drive that wrote it
  std::int32_t captureRpm = 300;  // the speed of the drive that reads it
  double jitter = 0.0;            // each transition moves up to this fraction of a cell either way
  double wobble = 0.0;  // the speed swings by up to this fraction, once up and down a revolution
  std::int32_t revolutions = 2;
  std::int32_t resolution = 0;  // a SuperCard Pro file's flux times tick every (this + 1) x 25 ns
  bool extended = false;        // a SuperCard Pro file's table after 0x80 bytes of header
  // A drive of 80 tracks: cylinder C read at capture cylinder 2C; the odd ones between hold
  // noise, or, with oddCopies, the cylinder before read again.
  bool doubleStep = false;
  bool oddCopies = false;
  std::vector<BadRead> badReads;
  std::uint32_t seed = 1;
};

// The MFM cells of track index `track` of `image`, one a byte (0 or 1), in revolution
// `revolution` of `capture`, or of the copy of its cylinder between two: at least as many as the
// drive that wrote it fits in a revolution.
std::vector<std::uint8_t> trackCells(const d88Build::Image& image, std::int32_t track,
                                     const Capture& capture, std::int32_t revolution,
                                     bool copy = false);

// The image as a SuperCard Pro file: index-cued revolutions at `capture`'s resolution; a track
// the image does not hold is not captured.
Bytes scpOf(const d88Build::Image& image, const Capture& capture = {});

// The image as an HFE file of version 1, or 3 with opcodes among the cells (index, bit rate,
// no-op and a skip of bits on every track, and two weak bytes in each sector of `capture`'s
// bad reads). One revolution.
Bytes hfeOf(const d88Build::Image& image, const Capture& capture = {}, std::int32_t version = 1);

}  // namespace fluxBuild
