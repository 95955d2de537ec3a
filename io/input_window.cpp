#include "io/input_window.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// No system pages memory in smaller units.
constexpr std::int32_t smallestPage = 4096;

bool isAddressable(std::int64_t position) {
  return position >= 0 && position <= highestPosition;
}

}  // namespace

void InputWindow::open(ByteSource& source) {
  close();
  source_ = &source;
  length_ = source.length();
  if (const unsigned char* bytes = source.bytesInMemory()) {
    // The source's memory is the window, whole and for good.
    const std::int64_t size = length_ > 0 ? length_ : 0;
    bytes_ = bytes;
    loaded_ = true;
    reachesEnd_ = true;
    start_ = 0;
    windowLength_ = static_cast<std::int32_t>(size < highestPosition ? size : highestPosition);
    return;
  }
  if (!storage_) {
    // Without it, every read goes straight to the source.
    storage_.reset(new (std::nothrow) unsigned char[windowSize]);
  }
  bytes_ = storage_.get();
}

void InputWindow::close() {
  source_ = nullptr;
  length_ = -1;
  readError_.clear();
  failed_ = false;
  loaded_ = false;
  bytes_ = nullptr;
}

std::int32_t InputWindow::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (source_ == nullptr) {
    return 0;
  }
  std::int32_t delivered = 0;
  while (delivered < count) {
    const std::int64_t at = position + delivered;
    if (!isAddressable(at)) {
      break;
    }
    if (!covers(at) && !load(static_cast<std::int32_t>(at))) {
      // The window could not be read whole: exactly the bytes asked, read on their own, may
      // still be readable.
      return delivered + readFromSource(at, out + delivered, count - delivered);
    }
    const std::int64_t available = start_ + std::int64_t{windowLength_} - at;
    if (available <= 0) {
      break;
    }
    const std::int32_t take =
        static_cast<std::int32_t>(available < count - delivered ? available : count - delivered);
    std::memcpy(out + delivered, bytes_ + (at - start_), static_cast<std::size_t>(take));
    if (leftFaultedMemory()) {
      continue;  // the copy may hold zeros for bytes unread: made again by copies
    }
    delivered += take;
  }
  return delivered;
}

bool InputWindow::readRecord(std::int64_t position, std::int64_t previous, unsigned char* record,
                             std::int32_t length) {
  if (source_ == nullptr || !isAddressable(position)) {
    return false;
  }
  const bool covered = covers(position) && covers(position + length - 1);
  const bool far = previous >= 0 && position - previous >= windowSize;
  if (covered || !far || readsInPlace()) {
    return readAt(position, record, length) == length;
  }
  return readFromSource(position, record, length) == length;
}

std::int32_t InputWindow::inPlace(std::int64_t position, std::int32_t count,
                                  const unsigned char*& data) {
  const std::int64_t held = start_ + std::int64_t{windowLength_} - position;
  if (!readsInPlace() || position < 0 || held <= 0 || count <= 0) {
    return 0;
  }
  const std::int32_t length = static_cast<std::int32_t>(count < held ? count : held);
  // Every page read once here, so that a page the medium cannot give fails now, before the
  // bytes are handed on, rather than in whatever reads them later.
  const volatile unsigned char* bytes = bytes_ + (position - start_);
  for (std::int32_t at = 0; at < length; at += smallestPage) {
    static_cast<void>(bytes[at]);
  }
  static_cast<void>(bytes[length - 1]);
  if (leftFaultedMemory()) {
    return 0;
  }
  data = bytes_ + (position - start_);
  return length;
}

// Leaves the source's memory for reads by copies once a read of it has failed; true when it
// did so now.
bool InputWindow::leftFaultedMemory() {
  if (!readsInPlace() || !source_->inMemoryFaulted()) {
    return false;
  }
  if (!storage_) {
    storage_.reset(new (std::nothrow) unsigned char[windowSize]);
  }
  bytes_ = storage_.get();
  loaded_ = false;
  reachesEnd_ = false;
  return true;
}

// Reads straight from the source, below the 2 GiB limit: the bytes it gives up to the end of
// the input or a read error, which is noted.
std::int32_t InputWindow::readFromSource(std::int64_t position, unsigned char* out,
                                         std::int32_t count) {
  const std::int64_t room = highestPosition + 1 - position;
  const std::int32_t asked = static_cast<std::int32_t>(count < room ? count : room);
  std::int32_t done = 0;
  while (done < asked) {
    const std::int32_t got = source_->readAt(position + done, out + done, asked - done);
    if (got < 0) {
      noteFailure();
      break;
    }
    done += got;
    if (got == 0 || endsBefore(position + done)) {
      break;
    }
  }
  return done;
}

void InputWindow::noteFailure() {
  if (!readError_) {
    readError_ = source_->lastReadError();
  }
  failed_ = true;
}

// Whether the input is known to end at or before `position`; a read that stops short of its
// length stopped at an error, which a read from there tells.
bool InputWindow::endsBefore(std::int64_t position) const {
  return length_ < 0 || position >= length_;
}

bool InputWindow::covers(std::int64_t position) const {
  if (!loaded_ || position < start_) {
    return false;
  }
  // A window that reaches the end of the input answers for every later position too.
  return position < start_ + std::int64_t{windowLength_} || reachesEnd_;
}

// Fills the window from `position` on. False, with no window kept, when the source cannot
// read it: nothing is known then of the bytes it would have held.
bool InputWindow::load(std::int32_t position) {
  if (bytes_ == nullptr || readsInPlace()) {
    return false;  // the source's memory is the window, or there is no window to fill
  }
  // Nothing past the first 2 GiB is loaded: the window ends there at the latest.
  const std::int64_t room = highestPosition + 1 - position;
  const std::int32_t asked = static_cast<std::int32_t>(room < windowSize ? room : windowSize);
  const std::int32_t length = source_->readAt(position, storage_.get(), asked);
  loaded_ = length >= 0;
  if (length < 0) {
    return false;
  }
  start_ = position;
  windowLength_ = length;
  reachesEnd_ = length < asked && endsBefore(position + std::int64_t{length});
  return true;
}
