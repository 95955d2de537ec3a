#pragma once

#include <cstdint>

#include "cut_output.h"
#include "platform/files.h"

// The command line's output: lines on standard output, files in the current directory, each
// replaced whole or not at all. A file that cannot be written, and a file written with bytes
// the image did not give, are reported on standard error; the others are written all the same.
class OutputDirectory : public CutOutput {
 public:
  // The cuts never write over the file at `inputPath`, whatever path or link names it.
  explicit OutputDirectory(const char* inputPath);

  void printLine(const char* line) override;
  bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length,
                 const CutDamage& damage) override;

  // Whether every file written so far came whole from the image.
  bool allWhole() const { return allWhole_; }

 private:
  platform::FileId input_;
  bool allWhole_ = true;
};
