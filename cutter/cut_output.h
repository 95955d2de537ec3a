#pragma once

#include <cstdint>

#include "cutter/damage.h"
#include "io/byte_source.h"

// A piece of a file as the cut hands it over: its bytes as spans, valid during the call (the
// sectors where the input holds them or copied out, and zeros for what the image lacks), and
// the state of each of its sectors in run order.
struct CutPiece {
  const ByteSpan* spans;
  std::int32_t spanCount;
  const SectorState* states;
  std::int32_t sectorCount;
};

// What the cut hands an output after a piece: the next one, or the file again from its first
// piece. An output that compares a file with one it holds asks for it again, once, where they
// differ, and stores it anew from the pieces that come then.
enum class NextPiece { following, fromTheStart };

// Where the cut's results go: the lines it prints on standard output and the files it cuts.
// The command line writes the files into a folder; the page and the fuzz targets keep them.
// For each file the cut calls beginFile, then storePiece for its bytes in order, then, when
// beginFile succeeded, finishFile with the damage of the whole file. False from beginFile or
// finishFile when the file could not be stored; the output tells the user why.
class CutOutput {
 public:
  virtual ~CutOutput() = default;

  // One line of standard output, its line feed included.
  virtual void printLine(const char* line) = 0;

  // Image `index` was recognised as disk `diskNumber` (0 to 7); its line and its files follow.
  // `revolution` tells that the image is a revolution of a flux capture.
  virtual void diskRecognised(std::int32_t /*diskNumber*/, std::int32_t /*index*/,
                              bool /*revolution*/) {}

  // Image `index` is not cut: its disk-number sector reads `diskNumber`, but the dump marks it
  // bad with status byte `status`.
  virtual void diskNumberMarkedBad(std::int32_t /*index*/, std::int32_t /*diskNumber*/,
                                   std::int32_t /*status*/) {}

  // The file of `entry`, its name and length; a row of the catalogue or one of a test's own.
  virtual bool beginFile(const CutEntry& entry) = 0;
  virtual NextPiece storePiece(const CutPiece& piece) = 0;
  virtual bool finishFile(const CutDamage& damage) = 0;
};

// The output of a cut whose report is all that is wanted: it prints nothing and stores no file,
// and the cut reads each file through all the same.
class NoOutput : public CutOutput {
 public:
  void printLine(const char*) override {}
  bool beginFile(const CutEntry&) override { return false; }
  NextPiece storePiece(const CutPiece&) override { return NextPiece::following; }
  bool finishFile(const CutDamage&) override { return false; }
};
