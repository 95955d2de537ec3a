#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/files.h"

namespace platform {

namespace {

constexpr std::int64_t addressableBytes =
    std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

bool readsByPosition(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
}

FileId idOf(const struct stat& status) {
  return {true, static_cast<unsigned long long>(status.st_dev),
          static_cast<unsigned long long>(status.st_ino)};
}

}  // namespace

std::error_code lastError() {
  return {errno, std::generic_category()};
}

FileSource::~FileSource() {
  close();
}

std::error_code FileSource::open(const char* path) {
  close();
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return lastError();
  }
  handle_ = descriptor;
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    const std::error_code error = lastError();
    close();
    return error;
  }
  if (S_ISDIR(status.st_mode)) {
    close();
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (!readsByPosition(status)) {
    const std::error_code error = readWhole();
    if (error) {
      close();
    }
    return error;
  }
  const off_t end = lseek(descriptor, 0, SEEK_END);
  length_ = end >= 0 ? static_cast<std::int64_t>(end) : -1;
  return {};
}

// Reads a stream that cannot be read by position to its end, into memory.
std::error_code FileSource::readWhole() {
  constexpr std::size_t chunk = 1 << 20;
  std::size_t filled = 0;
  for (;;) {
    if (whole_.size() - filled < chunk) {
      whole_.resize(filled + chunk);
    }
    const ssize_t got = ::read(static_cast<int>(handle_), whole_.data() + filled, chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return lastError();
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
    if (static_cast<std::int64_t>(filled) > addressableBytes) {
      return std::make_error_code(std::errc::file_too_large);
    }
  }
  whole_.resize(filled);
  inMemory_ = true;
  length_ = static_cast<std::int64_t>(filled);
  return {};
}

void FileSource::close() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
  handle_ = -1;
  length_ = -1;
  inMemory_ = false;
  whole_.clear();
  whole_.shrink_to_fit();
}

std::int32_t FileSource::readAt(std::int64_t position, unsigned char* out, std::int32_t count) {
  if (inMemory_) {
    return MemorySource(whole_.data(), length_).readAt(position, out, count);
  }
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t got = pread(static_cast<int>(handle_), out + done,
                              static_cast<std::size_t>(count - done), position + done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      lastError_ = lastError();
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::int32_t>(got);
  }
  return done;
}

FileId idOfFile(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 ? idOf(status) : FileId{};
}

FileId idOfEntry(const char* path) {
  struct stat status {};
  return lstat(path, &status) == 0 ? idOf(status) : FileId{};
}

EntryStatus statusOfEntry(const char* path) {
  struct stat status {};
  if (lstat(path, &status) != 0) {
    return {};
  }
  return {idOf(status), S_ISREG(status.st_mode), static_cast<unsigned>(status.st_mode & 07777)};
}

int createExclusive(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

std::error_code writeAll(int descriptor, const unsigned char* bytes, std::int32_t length) {
  std::int32_t done = 0;
  while (done < length) {
    const ssize_t written =
        ::write(descriptor, bytes + done, static_cast<std::size_t>(length - done));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 ? lastError() : std::make_error_code(std::errc::io_error);
    }
    done += static_cast<std::int32_t>(written);
  }
  return {};
}

std::error_code closeFile(int descriptor) {
  return ::close(descriptor) == 0 ? std::error_code{} : lastError();
}

std::error_code renameOver(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? std::error_code{} : lastError();
}

std::error_code takePermissionsOf(const char* name, int descriptor) {
  return takePermissionsOf(statusOfEntry(name), name, descriptor);
}

std::error_code takePermissionsOf(const EntryStatus& replaced, const char*, int descriptor) {
  if (!replaced.id.known || !replaced.regularFile) {
    return {};
  }
  if ((replaced.permissions & S_IWUSR) == 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  // The set-user-ID, set-group-ID and sticky bits are not carried over to a new file.
  fchmod(descriptor, static_cast<mode_t>(replaced.permissions & 0777));
  return {};
}

void removeFile(const char* path) {
  unlink(path);
}

unsigned long processId() {
  return static_cast<unsigned long>(getpid());
}

}  // namespace platform
