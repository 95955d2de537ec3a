#pragma once

#include <cstdint>
#include <system_error>

// The bytes of an input the readers address, 2 GiB: positions 0 to highestPosition. The most of
// an input that is mapped or held, and where images past it are said not to be read.
inline constexpr std::int64_t addressableBytes = std::int64_t{1} << 31;
inline constexpr std::int64_t highestPosition = addressableBytes - 1;

// Bytes that lie in memory: a sector where the input holds it, a piece of a file, zeros.
struct ByteSpan {
  const unsigned char* bytes;
  std::int32_t length;
};

// Where the reader's bytes come from: a file, memory, a file in a browser, or a test's source
// that fails on purpose. The reader asks for bytes by position and never assumes more.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Length of the input in bytes; -1 when it cannot be told.
  virtual std::int64_t length() const = 0;

  // Copies up to `count` bytes from `position` on into `out`. Returns the bytes copied, fewer
  // where the input ends or where a read error stops the copy (a read from there tells which),
  // or -1 on a read error before the first byte.
  virtual std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) = 0;

  // Why the last read that returned -1 failed.
  virtual std::error_code lastReadError() const {
    return std::make_error_code(std::errc::io_error);
  }

  // The whole input, when it lies in memory and stays unchanged while it is read, so that the
  // reader can use it in place; null otherwise.
  virtual const unsigned char* bytesInMemory() const { return nullptr; }

  // Whether a read of that memory has failed, as a mapped file's does where the medium cannot
  // be read: its bytes read since may be zeros that stand for bytes unread. From then on the
  // input is to be read by readAt, which reads by position and says where it fails.
  virtual bool inMemoryFaulted() const { return false; }

  // Whether the input has shrunk since it was opened, as when another program cuts it short
  // while it is read: bytes read since may be zeros or missing for bytes it no longer holds.
  virtual bool changedWhileRead() const { return false; }
};

// The caller's bytes as a source; they must stay unchanged while they are read.
class MemorySource : public ByteSource {
 public:
  MemorySource() = default;
  MemorySource(const unsigned char* data, std::int64_t size) : data_(data), size_(size) {}

  std::int64_t length() const override { return size_; }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override;
  const unsigned char* bytesInMemory() const override { return data_; }

 private:
  const unsigned char* data_ = nullptr;
  std::int64_t size_ = 0;
};
