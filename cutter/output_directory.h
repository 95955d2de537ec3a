#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "catalogue.h"
#include "command_line.h"
#include "cut_output.h"
#include "platform/files.h"
#include "replaced_file.h"

// The command line's output: lines on standard output, files in the current directory, each
// replaced whole or not at all. A file that cannot be written, and a file written with bytes
// the image did not give, are reported on standard error; the others are written all the same.
class OutputDirectory : public CutOutput {
 public:
  // The cuts never write over the file at `inputPath`, whatever path or link names it.
  explicit OutputDirectory(const char* inputPath);
  ~OutputDirectory() override;
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  void printLine(const char* line) override;
  void diskRecognised(std::int32_t diskNumber) override;
  bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length,
                 const CutDamage& damage) override;

  // Each file is written as it is read, in pieces of 32 KiB, so that a cut touches no more
  // memory than one piece.
  std::int32_t pieceBytes() const override { return 32 * 1024; }
  bool beginFile(const char* name, std::int32_t length) override;
  void storePiece(const ByteSpan* spans, std::int32_t count) override;
  bool finishFile(const CutDamage& damage) override;

  // Whether every file written so far came whole from the image.
  bool allWhole() const { return summary_.filesNotWhole == 0; }

  // The letters of the disks recognised so far, each once.
  const std::string& disks() const { return summary_.disks; }

  // Adds what was done to `summary`.
  void addTo(RunSummary& summary) const;

 private:
  bool reportUnwritable(const char* name, const std::string& reason);
  bool stillMatchesEarlier(const ByteSpan* spans, std::int32_t count);
  void writeAnewFromHere();
  void closeEarlier();

  platform::FileId input_;
  RunSummary summary_;
  // The catalogue's files written so far. A file written again, as from an input holding the
  // same disk twice, is first compared with the one this run left under its name: while its
  // bytes match, nothing is written, and when they match to the end the name keeps that file,
  // which holds them already. Where they differ, the file is written anew from its start, as
  // any file is. So every copy of a disk costs a read of its files, not a replacement of each.
  bool written_[std::size(cutCatalogue)] = {};
  int earlier_ = -1;          // the earlier file, open while the new bytes match it
  std::int64_t matched_ = 0;  // the bytes of it they have matched
  // The file being written: its name and catalogue row, its temporary file and the first error
  // writing it.
  const char* name_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t row_ = -1;
  ReplacedFile file_;
  std::error_code writeError_;
};
