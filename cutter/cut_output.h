#pragma once

#include <cstdint>

// Where the cutter's results go: the lines it prints on standard output and the files it cuts.
// The command line writes the files into the current directory; other front ends keep them.
class CutOutput {
 public:
  virtual ~CutOutput() = default;

  // One line of standard output, its line feed included.
  virtual void printLine(const char* line) = 0;

  // Stores a finished file `name` of `length` bytes, replacing one of that name. False when
  // it could not be stored; the output itself tells the user why.
  virtual bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length) = 0;
};
