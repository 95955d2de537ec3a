#pragma once

#include <cstdint>
#include <memory>
#include <system_error>

#include "io/byte_source.h"

// The reader's input by position, within the first 2 GiB: through a 64 KiB window of a source
// read by copies, or in place when its bytes lie in memory. A window that fails to load is read
// again for the bytes asked alone, so that an error leaves every other place readable. Memory
// that fails to read (a mapped file on a bad medium) is left at the first failure, and the input
// is read by copies from then on.
class InputWindow {
 public:
  // Reads `source` from now on; it must outlive its use, until the next open or close.
  void open(ByteSource& source);
  void close();
  bool isOpen() const { return source_ != nullptr; }

  // Length of the input in bytes; -1 when none is open or it cannot be told.
  std::int64_t length() const { return length_; }

  // Copies up to `count` bytes from `position` on into `out`; returns the bytes delivered,
  // fewer at the end of the input or of the first 2 GiB, or where the source cannot read.
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count);

  // Reads the `length` bytes of the record at `position`, which follows the record of the same
  // walk at `previous` (-1: it starts the walk). A record more than a window past the one before
  // it is read alone, so that records far apart cost their own bytes rather than a window each.
  bool readRecord(std::int64_t position, std::int64_t previous, unsigned char* record,
                  std::int32_t length);

  // Whether the input is read in place, and then the bytes from `position` on, at most `count`:
  // points `data` at them and returns how many, once every page of them has been read; 0 when
  // not read in place, past the end, or when they cannot be read there (readsInPlace() is false
  // from then on).
  bool readsInPlace() const { return bytes_ != nullptr && bytes_ != storage_.get(); }
  std::int32_t inPlace(std::int64_t position, std::int32_t count, const unsigned char*& data);

  // Whether a read of the source has failed since the open, and why the first one did; and
  // whether one has failed since forgetFailure().
  bool readError() const { return static_cast<bool>(readError_); }
  std::error_code readErrorReason() const { return readError_; }
  bool failedSinceForgotten() const { return failed_; }
  void forgetFailure() { failed_ = false; }

 private:
  static constexpr std::int32_t windowSize = 64 * 1024;

  std::int32_t readFromSource(std::int64_t position, unsigned char* out, std::int32_t count);
  void noteFailure();
  bool endsBefore(std::int64_t position) const;
  bool covers(std::int64_t position) const;
  bool load(std::int32_t position);
  bool leftFaultedMemory();

  ByteSource* source_ = nullptr;
  std::int64_t length_ = -1;
  std::error_code readError_;
  bool failed_ = false;
  // The window: bytes [start_, start_ + windowLength_) of the input, at bytes_ (storage_ for a
  // source read by copies, the source's own memory otherwise). When reachesEnd_ is set, nothing
  // follows it.
  bool loaded_ = false;
  bool reachesEnd_ = false;
  std::int32_t start_ = 0;
  std::int32_t windowLength_ = 0;
  const unsigned char* bytes_ = nullptr;
  std::unique_ptr<unsigned char[]> storage_;
};
