#pragma once

#include <cstdint>

#include "byte_source.h"

// The sectors of a file's run that the image did not give in full: each is missing (no record
// with its ID, or one that could not be read) or short (its record holds fewer bytes than a
// sector). Their place in the file holds zeros.
struct SectorGap {
  std::int32_t track;       // track index
  std::int32_t sector;      // sector number R
  std::int32_t bytesRead;   // 0 for a missing sector; what a short one gave
  std::int32_t bytesAsked;  // what the file takes of the sector
};

struct CutDamage {
  // A run has at most this many sectors: the largest file of the catalogue, 235.
  static constexpr std::int32_t maxGaps = 235;

  std::int32_t gapCount = 0;
  std::int32_t zeroBytes = 0;  // bytes of the file that did not come from the image
  SectorGap gaps[maxGaps];     // the first gapCount; the others are left as they are, unread

  bool whole() const { return gapCount == 0; }
};

// Where the cutter's results go: the lines it prints on standard output and the files it cuts.
// The command line writes the files into the current directory; other front ends keep them.
class CutOutput {
 public:
  virtual ~CutOutput() = default;

  // One line of standard output, its line feed included.
  virtual void printLine(const char* line) = 0;

  // An image was recognised as disk `diskNumber` (0 to 7); its line and its files follow.
  virtual void diskRecognised(std::int32_t /*diskNumber*/) {}

  // Stores a finished file `name` of `length` bytes, replacing one of that name; `damage` says
  // which of its sectors the image did not give. False when it could not be stored; the output
  // itself tells the user why.
  virtual bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length,
                         const CutDamage& damage) = 0;

  // An output that stores a file as its bytes are read says how many bytes it takes at a time,
  // a whole number of 1024-byte sectors; 0 (the default) has each file assembled whole and
  // handed to storeFile. The cut then calls beginFile, storePiece for the bytes in order, and,
  // when beginFile succeeded, finishFile with the damage of the whole file. False from
  // beginFile or finishFile when the file could not be stored; the output tells the user why.
  // A piece comes as spans, valid during the call: the sectors where the input holds them and
  // zeros, when the reader reads its input in place, or else the piece copied out whole.
  virtual std::int32_t pieceBytes() const { return 0; }
  virtual bool beginFile(const char* /*name*/, std::int32_t /*length*/) { return false; }
  virtual void storePiece(const ByteSpan* /*spans*/, std::int32_t /*count*/) {}
  virtual bool finishFile(const CutDamage& /*damage*/) { return false; }
};
