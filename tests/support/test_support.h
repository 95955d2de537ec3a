#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "io/byte_source.h"
#include "testimages/d88_builder.h"

// Skips a test that needs what the machine may lack (FUSE, a bind mount, a sparse file), saying
// why; where MARLSPLIT_REQUIRE_FAULT_TESTS is set, as CI sets it, fails it instead, so that a
// fault left untested is never taken for one tested.
#define SKIP_WITHOUT(why)                                          \
  do {                                                             \
    if (std::getenv("MARLSPLIT_REQUIRE_FAULT_TESTS") != nullptr) { \
      FAIL() << "cannot run here, and CI requires it: " << (why);  \
    }                                                              \
    GTEST_SKIP() << (why);                                         \
  } while (false)

namespace testSupport {

using d88Build::Bytes;

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. `work()` is where a test's files and a program's run go; the streams that a
// run captures are kept beside it, so that `work()` holds only what the program left.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path work() const { return root_ / "work"; }
  // Path of `name` inside work(), as a string for the APIs that take one.
  std::string file(const std::string& name) const { return (work() / name).string(); }

 private:
  std::filesystem::path root_;
};

// A test that runs in a fresh folder of its own, temp.work(), made the current directory for
// the test and left again after it.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(temp.work());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempDir temp;

 private:
  std::filesystem::path previous_;
};

struct RunResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended the program, if one did (POSIX)
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
};

// How a run's standard output is set up, and limits the run is held to (POSIX only, but for
// the default).
struct RunOptions {
  enum class Output {
    captured,    // into a file, read back into RunResult::out
    full,        // /dev/full: every write fails for lack of space
    closedPipe,  // a pipe whose reading end is closed before the program starts
    closed,      // no standard output at all
    terminal,    // standard output and error on a terminal, read back into RunResult::out
  };
  Output output = Output::captured;
  // Largest file the program may write, in bytes (RLIMIT_FSIZE, SIGXFSZ left as it is by
  // default: it would end the program); -1 for no limit.
  long long fileSizeLimit = -1;
  // Settings of the environment, "NAME=VALUE", over the test's own.
  std::vector<std::string> environment;
  // A file whose bytes are the program's standard input, through a pipe (POSIX) or the file
  // itself (Windows, and POSIX with standardInputIsTheFile); empty for an empty input.
  std::string standardInput;
  bool standardInputIsTheFile = false;
};

// Runs `program` with `args` in work() of `temp` and captures its streams. Arguments reach the
// program exactly as given.
RunResult runProgram(const std::string& program, const TempDir& temp,
                     const std::vector<std::string>& args, const RunOptions& options = {});

// The names of every entry directly in `dir`, links and hidden files included.
std::set<std::string> entriesIn(const std::filesystem::path& dir);

// Every regular file directly in `dir`, by name, with its contents.
std::map<std::string, Bytes> filesIn(const std::filesystem::path& dir);

// The data of sectors (track index, sector number) of `image`, one after the other; an absent
// sector adds nothing.
Bytes sectorsOf(const d88Build::Image& image, const std::vector<std::pair<int, int>>& list);

Bytes readFile(const std::filesystem::path& path);

// A source of the first `length` bytes of `bytes` (all of them when -1), which lasts to the end of
// the test program, for a reader that keeps the source it is opened on.
MemorySource& memoryOf(const Bytes& bytes, std::int64_t length = -1);
std::string readText(const std::filesystem::path& path);

// The shared vector `vectors`/KIND/disk-LETTER.KIND.xz unpacked with xz into `unpackedDir`, once,
// under a name of its own while it is written (`writer` tells the test programs apart, as they
// may run at once); empty, with `why`, when it or xz is missing or xz fails.
std::filesystem::path unpackedVector(const std::filesystem::path& vectors,
                                     const std::filesystem::path& unpackedDir,
                                     const std::string& kind, char letter, const char* writer,
                                     std::string& why);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

// The bytes of a file, failing every read that touches [failFrom, failTo): always when the
// error lasts, or only the first such read when a retry gets past it; and, from `largeFrom` on,
// every read of more than a sector, so that only exact reads of a few bytes get through there.
// With `upToTheError`, a read that starts before failFrom gives the bytes up to it, as a read
// of a file that meets a bad block on the way does.
class FailingSource : public ByteSource {
 public:
  FailingSource(const Bytes& bytes, std::int64_t failFrom, std::int64_t failTo, bool lasting,
                std::int64_t largeFrom = -1, bool upToTheError = false)
      : bytes_(bytes.data(), static_cast<std::int64_t>(bytes.size())),
        failFrom_(failFrom),
        failTo_(failTo),
        largeFrom_(largeFrom),
        lasting_(lasting),
        upToTheError_(upToTheError) {}

  std::int64_t length() const override { return bytes_.length(); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    const bool touches = position < failTo_ && position + count > failFrom_;
    if (touches && (lasting_ || !failedOnce_)) {
      failedOnce_ = true;
      return upToTheError_ && position < failFrom_
                 ? bytes_.readAt(position, out, static_cast<std::int32_t>(failFrom_ - position))
                 : -1;
    }
    if (largeFrom_ >= 0 && position >= largeFrom_ && count > 1024) {
      return -1;
    }
    return bytes_.readAt(position, out, count);
  }

 private:
  MemorySource bytes_;
  std::int64_t failFrom_, failTo_, largeFrom_;
  bool lasting_;
  bool upToTheError_;
  bool failedOnce_ = false;
};

// The bytes of a file that another program cuts short at `cutAt` once a read reaches that byte:
// that read and every later one find the file ending there, and it says it has changed.
class ShrinkingSource : public ByteSource {
 public:
  ShrinkingSource(const Bytes& bytes, std::int64_t cutAt) : bytes_(bytes), cutAt_(cutAt) {}

  std::int64_t length() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    changed_ = changed_ || (position <= cutAt_ && position + count > cutAt_);
    const std::int64_t end = changed_ ? cutAt_ : static_cast<std::int64_t>(bytes_.size());
    return MemorySource(bytes_.data(), end).readAt(position, out, count);
  }
  bool changedWhileRead() const override { return changed_; }

 private:
  const Bytes& bytes_;
  std::int64_t cutAt_;
  bool changed_ = false;
};

// A file in memory whose memory fails to read, as a mapped file's does on a failing medium: once
// it is handed out, or, with `failsLater`, only from fail() on, as when the medium fails while
// the file is read. It then holds zeros in [zeroFrom, zeroTo), as the guard of mapped files
// leaves them, while reads by copies give every byte.
class FaultingMemorySource : public ByteSource {
 public:
  FaultingMemorySource(const Bytes& bytes, std::size_t zeroFrom, std::size_t zeroTo,
                       bool failsLater = false)
      : bytes_(bytes),
        memory_(bytes),
        zeroFrom_(zeroFrom),
        zeroTo_(zeroTo),
        failsLater_(failsLater) {
    if (!failsLater_) {
      zero();
    }
  }

  // The memory fails from now on.
  void fail() {
    zero();
    faulted_ = true;
  }

  std::int64_t length() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    return MemorySource(bytes_.data(), length()).readAt(position, out, count);
  }
  const unsigned char* bytesInMemory() const override {
    faulted_ = faulted_ || !failsLater_;
    return memory_.data();
  }
  bool inMemoryFaulted() const override { return faulted_; }

 private:
  void zero() {
    std::fill(memory_.begin() + static_cast<long>(zeroFrom_),
              memory_.begin() + static_cast<long>(zeroTo_), 0);
  }

  Bytes bytes_, memory_;
  std::size_t zeroFrom_, zeroTo_;
  bool failsLater_;
  mutable bool faulted_ = false;
};

// The texts as lines, each ended as the programs end their console lines on this platform.
std::string linesOf(const std::vector<std::string>& texts);

}  // namespace testSupport
