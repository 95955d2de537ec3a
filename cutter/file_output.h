#pragma once

#include <cstdint>

#include "cut_output.h"

// The command line's output: lines on standard output, files in the current directory. A file
// that cannot be written is reported on standard error and the others are written all the same.
class FileOutput : public CutOutput {
 public:
  // The cuts never write over the file at `inputPath`, whatever path names it.
  explicit FileOutput(const char* inputPath) : inputPath_(inputPath) {}

  void printLine(const char* line) override;
  bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length) override;

 private:
  bool isInputFile(const char* name) const;

  const char* inputPath_;
};
