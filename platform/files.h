#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "io/byte_source.h"

// Files as the programs use them, on every system they run on: the input read by position, the
// identity of a directory entry, and the steps of writing a file that replaces another whole.
// Names are UTF-8 everywhere; on Windows they are opened through the wide calls, so that no
// name passes through the ANSI code page.
namespace platform {

using ::addressableBytes;

// What tells two directory entries apart: the device or volume, and the file on it.
struct FileId {
  bool known = false;
  unsigned long long device = 0;
  unsigned long long file = 0;

  bool sameAs(const FileId& other) const {
    return known && other.known && device == other.device && file == other.file;
  }
  bool isAnyOf(const std::vector<FileId>& others) const {
    for (const FileId& other : others) {
      if (sameAs(other)) {
        return true;
      }
    }
    return false;
  }
};

// How a FileSource reads: a stream is held in memory up to `streamLimit` bytes, in one block
// grown by `reallocate` (std::realloc, or a test's that fails); a regular file is mapped unless
// `mapFiles` is false, and read by position then.
struct SourceOptions {
  std::int64_t streamLimit = addressableBytes;
  void* (*reallocate)(void* block, std::size_t size) = std::realloc;
  bool mapFiles = true;
};

// The input file, read by position. An input that cannot be read that way (a pipe, a FIFO, a
// terminal) is read whole into memory when it is opened, up to the 2 GiB the reader addresses.
// A regular file is mapped into memory where the system allows it, so that the reader reads it
// in place with no copy and no call per read; one that cannot be mapped is read by position.
// A file that shrinks while it is read never ends the process: what a mapped file no longer
// holds reads as zeros, and changedWhileRead() tells that it happened.
class FileSource : public ByteSource {
 public:
  FileSource() = default;
  explicit FileSource(const SourceOptions& options) : options_(options) {}
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens `path` for reading; "-" names standard input. Fails on a file that cannot be opened
  // or read, such as a directory, on a stream that goes on past its limit, 2 GiB (EFBIG), and
  // on one there is not enough memory to hold (ENOMEM).
  std::error_code open(const char* path);
  void close();

  // The identity of the file opened, taken from the open file itself.
  const FileId& id() const { return id_; }

  std::int64_t length() const override { return length_; }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override;
  std::error_code lastReadError() const override { return lastError_; }
  const unsigned char* bytesInMemory() const override { return inMemory_ ? whole_ : mapped_; }
  bool inMemoryFaulted() const override;
  bool changedWhileRead() const override;

 private:
  std::error_code readWhole();
  void forgetWhole();
  // Reads the next bytes of a stream into `out`: how many, 0 at its end, or -1 with `error` set.
  std::int32_t readNext(unsigned char* out, std::int32_t count, std::error_code& error);
  // Reads bytes from `position` on, as many as one call of the system gives: how many, 0 at the
  // end of the file, or -1 with `error` set.
  std::int32_t readOnceAt(std::int64_t position, unsigned char* out, std::int32_t count,
                          std::error_code& error);
  void map();

  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows
  FileId id_;
  std::int64_t length_ = -1;
  std::error_code lastError_;
  bool endedEarly_ = false;  // a read by position met the end before the length opened
  bool inMemory_ = false;
  SourceOptions options_;
  unsigned char* whole_ = nullptr;  // a stream's bytes, in a block of wholeCapacity_
  std::size_t wholeCapacity_ = 0;
  const unsigned char* mapped_ = nullptr;  // the mapped file, or null
  std::size_t mappedLength_ = 0;
  int mappingSlot_ = -1;  // where the guard against a shrinking file keeps it
};

// Whether `path` is "-", which names standard input, as for every GNU tool; a file of that name
// is reached as "./-".
inline bool namesStandardInput(const char* path) {
  return path[0] == '-' && path[1] == '\0';
}

// The identity of the file that `path` names, following links (as the file is opened), or of
// the entry `path` itself, a link not followed (as a rename over it replaces it); for "-", of
// standard input. Unknown when there is no such entry.
FileId idOfFile(const char* path);
FileId idOfEntry(const char* path);

// What replacing the entry at `path` needs to know of it, from one look at it: its identity, as
// idOfEntry gives it (unknown when there is no entry), the identity of the file it leads to (a
// symbolic link followed; the entry's own otherwise), what it is, and the permission bits a new
// file takes from it (takePermissionsOnto).
struct EntryStatus {
  FileId id;
  bool regularFile = false;
  unsigned permissions = 0;  // the mode bits of a file (POSIX)
  bool folder = false;
  FileId leadsTo;

  // Whether the entry is one of `files`, or a link to one.
  bool isAnyOf(const std::vector<FileId>& files) const {
    return id.isAnyOf(files) || leadsTo.isAnyOf(files);
  }
};
EntryStatus statusOfEntry(const char* path);
// The same of the file open as `descriptor`.
EntryStatus statusOfDescriptor(int descriptor);

// Writing one file: a new file created exclusively (the descriptor, or -1 and errno set),
// written whole, closed, and renamed over its final name, or removed.
int createExclusive(const char* path);
// writeAll writes the `count` spans in order, whole; spans of a mapped input that shrank give
// zeros for what it lost, as its reads do.
std::error_code writeAll(int descriptor, const ByteSpan* spans, std::int32_t count);
std::error_code closeFile(int descriptor);
std::error_code renameOver(const char* from, const char* to);
// Opens the file at `path` for reading (the descriptor, or -1), a symbolic link there not
// followed, and reads the next bytes from it: how many, at most `count`, 0 at its end, -1 on
// an error.
int openToRead(const char* path);
std::int32_t readSome(int descriptor, unsigned char* out, std::int32_t count);
// Renames `from` to `to` in one step only when no entry named `to` exists; an error when one
// does, and also where the system or its file system cannot rename that way.
std::error_code renameIfFree(const char* from, const char* to);

// Why the entry at `name`, of which statusOfEntry told `replaced`, cannot be replaced by a new
// file: a folder is there (is a directory), or a file its owner may not write (permission
// denied), as opening it for writing would refuse; no error otherwise.
std::error_code obstacleToReplacing(const EntryStatus& replaced, const char* name);
// Before a new file, closed at `path`, replaces `name`: refuses as obstacleToReplacing does;
// otherwise gives the new file the permission bits of the file it replaces. A new name keeps
// those the file was created with.
std::error_code takePermissionsOnto(const EntryStatus& replaced, const char* name,
                                    const char* path);
// Why no new file can be created in the working directory, as far as the system tells without
// creating one; no error where it can, or cannot tell.
std::error_code obstacleToCreatingHere();
void removeFile(const char* path);

// Folders, for a run that cuts into one of its own: what stands at `path` (a link followed; a
// link that leads nowhere is something other than a folder, an entry that cannot be looked at
// is nothing, and what is done with it next says why), making it with the folders above it
// that are missing (an error, not a directory, where a file stands in the way), making it the
// working directory, and `path` as a name that reaches the same entry from any working
// directory.
enum class EntryKind { nothing, folder, other };
EntryKind kindOfEntry(const char* path);
std::error_code makeFolders(const char* path);
std::error_code enterFolder(const char* path);
std::string absoluteName(const char* path);
// Whether `c` separates the folders of a path on this system.
bool isPathSeparator(char c);

// The number of this process, for names that differ from run to run.
unsigned long processId();

// The error of the last failed call of the C library.
std::error_code lastError();

}  // namespace platform
