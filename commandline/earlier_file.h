#pragma once

#include <cstdint>
#include <system_error>

#include "byte_source.h"
#include "replaced_file.h"

// The file this run left under a name, compared with the bytes of that file cut again, as from
// an input holding the same disk twice: while they match nothing needs writing, and when they
// match to its end it holds them already. So every copy of a disk costs a read of its files,
// not a replacement of each.
class EarlierFile {
 public:
  EarlierFile() = default;
  ~EarlierFile() { close(); }
  EarlierFile(const EarlierFile&) = delete;
  EarlierFile& operator=(const EarlierFile&) = delete;

  // Opens the file at `name` to compare with, a symbolic link there not followed; false when it
  // cannot be opened.
  bool open(const char* name);
  bool isOpen() const { return descriptor_ >= 0; }

  // Whether its next bytes are those of the `count` spans. They are read past either way, and
  // counted as matched only when all of them match.
  bool matches(const ByteSpan* spans, std::int32_t count);

  // Whether it holds no byte past those matched.
  bool endsHere();

  // Writes the bytes matched so far into `file`, read again from the start of this same file
  // whatever stands under its name now, and closes it.
  std::error_code copyMatchedInto(ReplacedFile& file);

  void close();

 private:
  int descriptor_ = -1;
  std::int64_t matched_ = 0;
};
