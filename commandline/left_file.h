#pragma once

#include <cstdint>

#include "cutter/cut_output.h"
#include "io/byte_source.h"
#include "platform/files.h"

// The file this run left under a name, compared with the bytes of that file cut again, as from
// an input holding the same disk twice: while they match nothing needs writing, and when they
// match to its end it holds them already. So every copy of a disk costs a read of its files,
// not a replacement of each. Only the very file the run wrote is compared: whatever else has
// taken its name since is not.
class LeftFile {
 public:
  LeftFile() = default;
  ~LeftFile() { close(); }
  LeftFile(const LeftFile&) = delete;
  LeftFile& operator=(const LeftFile&) = delete;

  // Opens the entry at `name` to compare with, when it is still the regular file `written`
  // (checked on the open file, a symbolic link there not followed); false otherwise.
  bool open(const char* name, const platform::FileId& written);
  // Opens the regular file at `name`, whoever left it there, as a folder a run cuts into again
  // holds the files of an earlier run; false when there is none.
  bool openStanding(const char* name);
  bool isOpen() const { return descriptor_ >= 0; }

  // Whether its next bytes are those of the `count` spans. They are read past either way.
  bool matches(const ByteSpan* spans, std::int32_t count);
  // Whether its next bytes are those of the piece in every sector that holds bytes a dump gave
  // good; the others are not compared. They are read past either way.
  bool matchesWhereGood(const CutPiece& piece);
  // Whether its next `length` bytes are the first `length` of the file open as `descriptor`.
  bool matchesStartOf(int descriptor, std::int64_t length);

  // Whether it holds no byte past those matched.
  bool endsHere();

  void close();

 private:
  bool openIfRegular(const char* name, const platform::FileId* written);

  int descriptor_ = -1;
};
