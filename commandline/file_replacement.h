#pragma once

#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/files.h"

// A file that appears whole under its name or not at all: written to a new temporary file in
// the same folder (".NAME.XXXXXX.tmp", created exclusively), closed, then renamed over the name.
// What stood there stays as it was until that rename, and on any failure. A replaced file keeps
// its permission bits; one its owner may not write is not replaced.
//
// One is written at a time in the process, so that an interruption can remove it.
class FileReplacement {
 public:
  // Temporary files are made by `create`, which creates a new file exclusively and returns its
  // descriptor, or -1 with errno set: platform::createExclusive, or a test's.
  explicit FileReplacement(int (*create)(const char* path) = platform::createExclusive)
      : create_(create) {}
  ~FileReplacement() { abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file for `name`, a name in the current folder. What stands under the
  // name is not looked at yet: commitUnlessItIs looks at it, only when something does.
  std::error_code begin(const char* name);
  // Appends the `count` spans in order.
  std::error_code write(const ByteSpan* spans, std::int32_t count);
  // Closes the temporary file and gives it the name: in one step when nothing stands there;
  // otherwise what stands there is looked at, left as it is and the temporary file removed when
  // it is one of the files `kept` or a link to one (`refused` set, no error), else replaced,
  // keeping its permissions.
  std::error_code commitUnlessItIs(const std::vector<platform::FileId>& kept, bool& refused);
  // Closes and removes the temporary file, if one is open.
  void abandon();
  // Opens the temporary file being written for reading, from its start: a descriptor, or -1.
  int openWritten() const;

  // The identity of the file the last commit gave its name.
  const platform::FileId& committedFile() const { return written_; }

 private:
  std::error_code closeForRename();
  void finish();

  int (*create_)(const char* path);
  const char* name_ = nullptr;
  int descriptor_ = -1;
  platform::FileId written_;
};
