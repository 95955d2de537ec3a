#pragma once

#include <cstdint>

#include "cut_output.h"

// The command line's output: lines on standard output, files in the current directory, each
// replaced whole or not at all. A file that cannot be written is reported on standard error
// and the others are written all the same.
class FileOutput : public CutOutput {
 public:
  // The cuts never write over the file at `inputPath` (UTF-8 on Windows), whatever path or link
  // names it.
  explicit FileOutput(const char* inputPath);

  void printLine(const char* line) override;
  bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length) override;

 private:
  bool isInputFile(const char* name) const;

#ifdef _WIN32
  const char* inputPath_;
#else
  // The input's identity, when it could be told, and whether its only name lies in another
  // folder.
  bool inputKnown_ = false;
  bool inputElsewhere_ = false;
  unsigned long long inputDevice_ = 0;
  unsigned long long inputInode_ = 0;
#endif
};
