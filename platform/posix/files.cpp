#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/files.h"

namespace platform {

namespace {

bool readsByPosition(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
}

FileId idOf(const struct stat& status) {
  return {true, static_cast<unsigned long long>(status.st_dev),
          static_cast<unsigned long long>(status.st_ino)};
}

// The guard of mapped inputs. A page of a mapped file raises SIGBUS when it is read and cannot
// be had: it lies past the file's end, because the file was truncated after it was mapped, or
// the medium fails to read it. The handler tells the two apart by the file's size now, notes
// which it was, puts a page of zeros in its place and lets the read go on. The mappings are
// kept in slots the handler can read: lock-free atomics, set before a mapping is used and
// cleared before it is unmapped.
struct MappingSlot {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> length{0};
  std::atomic<int> descriptor{-1};
  std::atomic<bool> shrank{false};
  std::atomic<bool> faulted{false};  // a page within the file's size could not be read
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
constexpr int mappingSlotCount = 16;
MappingSlot mappingSlots[mappingSlotCount];
std::atomic<std::uintptr_t> pageSize{0};
struct sigaction earlierBusAction {};

void onBusError(int signalNumber, siginfo_t* info, void* context) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MappingSlot& slot : mappingSlots) {
    const std::uintptr_t start = slot.start;
    if (start != 0 && address >= start && address - start < slot.length) {
      const std::uintptr_t page = address & ~(pageSize - 1);
      struct stat status {};
      const bool withinFile = fstat(slot.descriptor, &status) == 0 && status.st_size >= 0 &&
                              address - start < static_cast<std::uintptr_t>(status.st_size);
      void* zeros = mmap(reinterpret_cast<void*>(page), pageSize, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros != MAP_FAILED) {
        (withinFile ? slot.faulted : slot.shrank) = true;
        return;  // the read is made again, and finds the zeros
      }
    }
  }
  // Not a read of a mapped input: the fault is handled as it was before the guard.
  if ((earlierBusAction.sa_flags & SA_SIGINFO) != 0 && earlierBusAction.sa_sigaction != nullptr) {
    earlierBusAction.sa_sigaction(signalNumber, info, context);
    return;
  }
  if (earlierBusAction.sa_handler != SIG_DFL && earlierBusAction.sa_handler != SIG_IGN) {
    earlierBusAction.sa_handler(signalNumber);
    return;
  }
  signal(signalNumber, SIG_DFL);  // the read faults again and ends the process, as it would have
}

// Installs the guard once; false when it cannot be installed, and then nothing is mapped.
bool guardInstalled() {
  static const bool installed = [] {
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    return pageSize != 0 && sigaction(SIGBUS, &action, &earlierBusAction) == 0;
  }();
  return installed;
}

// A free slot for a mapping, or -1.
int takeMappingSlot() {
  for (int i = 0; i < mappingSlotCount; ++i) {
    std::uintptr_t free = 0;
    if (mappingSlots[i].start.compare_exchange_strong(free, 1)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

std::error_code FileSource::open(const char* path) {
  close();
  // Standard input is read through a descriptor of its own, which close() may close.
  const int descriptor = namesStandardInput(path) ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                                  : ::open(path, O_RDONLY | O_CLOEXEC);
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
  id_ = idOf(status);
  if (!readsByPosition(status)) {
    const std::error_code error = readWhole();
    if (error) {
      close();
    }
    return error;
  }
  const off_t end = lseek(descriptor, 0, SEEK_END);
  length_ = end >= 0 ? static_cast<std::int64_t>(end) : -1;
  if (S_ISREG(status.st_mode) && length_ > 0 && options_.mapFiles) {
    map();
  }
  return {};
}

// Maps the file, as much of it as the reader addresses; without a slot, the guard or the
// mapping, the file is read by position instead.
void FileSource::map() {
  const std::int64_t wanted = length_ < addressableBytes ? length_ : addressableBytes;
  if (static_cast<std::uint64_t>(wanted) > std::numeric_limits<std::size_t>::max() ||
      !guardInstalled()) {
    return;
  }
  const int slot = takeMappingSlot();
  if (slot < 0) {
    return;
  }
  const std::size_t length = static_cast<std::size_t>(wanted);
  void* mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, static_cast<int>(handle_), 0);
  if (mapping == MAP_FAILED) {
    mappingSlots[slot].start = 0;
    return;
  }
  mappingSlots[slot].shrank = false;
  mappingSlots[slot].faulted = false;
  mappingSlots[slot].descriptor = static_cast<int>(handle_);
  mappingSlots[slot].length = length;
  mappingSlots[slot].start = reinterpret_cast<std::uintptr_t>(mapping);
  mapped_ = static_cast<const unsigned char*>(mapping);
  mappedLength_ = length;
  mappingSlot_ = slot;
}

bool FileSource::inMemoryFaulted() const {
  return mapped_ != nullptr && mappingSlots[mappingSlot_].faulted;
}

bool FileSource::changedWhileRead() const {
  return endedEarly_ || (mapped_ != nullptr && mappingSlots[mappingSlot_].shrank);
}

std::int32_t FileSource::readNext(unsigned char* out, std::int32_t count, std::error_code& error) {
  const std::int32_t got = readSome(static_cast<int>(handle_), out, count);
  if (got < 0) {
    error = lastError();
  }
  return got;
}

void FileSource::close() {
  if (mapped_ != nullptr) {
    // The guard forgets the mapping before it goes.
    mappingSlots[mappingSlot_].length = 0;
    mappingSlots[mappingSlot_].start = 1;
    munmap(const_cast<unsigned char*>(mapped_), mappedLength_);
    mappingSlots[mappingSlot_].shrank = false;
    mappingSlots[mappingSlot_].faulted = false;
    mappingSlots[mappingSlot_].descriptor = -1;
    mappingSlots[mappingSlot_].start = 0;
    mapped_ = nullptr;
    mappedLength_ = 0;
    mappingSlot_ = -1;
  }
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
  handle_ = -1;
  id_ = {};
  length_ = -1;
  endedEarly_ = false;
  forgetWhole();
}

std::int32_t FileSource::readOnceAt(std::int64_t position, unsigned char* out, std::int32_t count,
                                    std::error_code& error) {
  for (;;) {
    const ssize_t got =
        pread(static_cast<int>(handle_), out, static_cast<std::size_t>(count), position);
    if (got >= 0) {
      return static_cast<std::int32_t>(got);
    }
    if (errno != EINTR) {
      error = lastError();
      return -1;
    }
  }
}

FileId idOfFile(const char* path) {
  struct stat status {};
  const int found = namesStandardInput(path) ? fstat(STDIN_FILENO, &status) : stat(path, &status);
  return found == 0 ? idOf(status) : FileId{};
}

FileId idOfEntry(const char* path) {
  struct stat status {};
  const int found = namesStandardInput(path) ? fstat(STDIN_FILENO, &status) : lstat(path, &status);
  return found == 0 ? idOf(status) : FileId{};
}

namespace {

EntryStatus entryStatusOf(const struct stat& status) {
  return {idOf(status), S_ISREG(status.st_mode), static_cast<unsigned>(status.st_mode & 07777),
          S_ISDIR(status.st_mode), idOf(status)};
}

}  // namespace

EntryStatus statusOfEntry(const char* path) {
  struct stat status {};
  if (lstat(path, &status) != 0) {
    return {};
  }
  EntryStatus entry = entryStatusOf(status);
  if (S_ISLNK(status.st_mode)) {
    entry.leadsTo = idOfFile(path);
  }
  return entry;
}

EntryStatus statusOfDescriptor(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    return {};
  }
  return entryStatusOf(status);
}

int createExclusive(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

namespace {

// Reads a byte of every page the vectors cover. A page of a mapped input that lies past its end
// now is then replaced by zeros by the guard, which notes that the input shrank.
void readEveryPage(const iovec* vectors, int count) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < count; ++i) {
    const volatile unsigned char* bytes = static_cast<const unsigned char*>(vectors[i].iov_base);
    for (std::size_t at = 0; at < vectors[i].iov_len; at += page) {
      static_cast<void>(bytes[at]);
    }
    if (vectors[i].iov_len > 0) {
      static_cast<void>(bytes[vectors[i].iov_len - 1]);
    }
  }
}

}  // namespace

// The spans go out in as few calls as the system takes them. A span of a mapped input that
// shrank makes the system refuse the write (EFAULT) where a read of it would raise SIGBUS: its
// pages are read here once, so that the guard gives zeros for what the input lost, and the
// write is made again.
std::error_code writeAll(int descriptor, const ByteSpan* spans, std::int32_t count) {
  constexpr int batch = 64;
  iovec vectors[batch];
  std::int32_t next = 0;   // the first span not yet written whole
  std::size_t done = 0;    // bytes of span `next` written
  bool pagesRead = false;  // the pages of the vectors below were read after a refusal
  while (true) {
    while (next < count && done == static_cast<std::size_t>(spans[next].length)) {
      ++next;
      done = 0;
    }
    if (next == count) {
      return {};
    }
    int used = 0;
    for (std::int32_t i = next; i < count && used < batch; ++i) {
      const std::size_t skip = i == next ? done : 0;
      vectors[used].iov_base = const_cast<unsigned char*>(spans[i].bytes) + skip;
      vectors[used].iov_len = static_cast<std::size_t>(spans[i].length) - skip;
      ++used;
    }
    const ssize_t written = ::writev(descriptor, vectors, used);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && errno == EFAULT && !pagesRead) {
      readEveryPage(vectors, used);
      pagesRead = true;
      continue;
    }
    if (written <= 0) {
      return written < 0 ? lastError() : std::make_error_code(std::errc::io_error);
    }
    pagesRead = false;
    for (std::size_t left = static_cast<std::size_t>(written); left > 0;) {
      const std::size_t rest = static_cast<std::size_t>(spans[next].length) - done;
      const std::size_t take = left < rest ? left : rest;
      done += take;
      left -= take;
      if (done == static_cast<std::size_t>(spans[next].length)) {
        ++next;
        done = 0;
      }
    }
  }
}

// Never waits: a FIFO put at `path` opens at once, and reads as empty.
int openToRead(const char* path) {
  return ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

std::int32_t readSome(int descriptor, unsigned char* out, std::int32_t count) {
  for (;;) {
    const ssize_t got = ::read(descriptor, out, static_cast<std::size_t>(count));
    if (got >= 0 || errno != EINTR) {
      return static_cast<std::int32_t>(got);
    }
  }
}

std::error_code closeFile(int descriptor) {
  return ::close(descriptor) == 0 ? std::error_code{} : lastError();
}

std::error_code renameOver(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? std::error_code{} : lastError();
}

std::error_code renameIfFree(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? std::error_code{}
                                                                        : lastError();
#else
  return std::make_error_code(std::errc::function_not_supported);
#endif
}

// A rename over a folder fails with EISDIR; the owner's write bit is looked at rather than
// what this process may do, so that a file kept read-only stays so for root too.
std::error_code obstacleToReplacing(const EntryStatus& replaced, const char*) {
  if (replaced.folder) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (replaced.regularFile && (replaced.permissions & S_IWUSR) == 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  return {};
}

// The set-user-ID, set-group-ID and sticky bits are not carried over.
std::error_code takePermissionsOnto(const EntryStatus& replaced, const char* name,
                                    const char* path) {
  if (const std::error_code obstacle = obstacleToReplacing(replaced, name)) {
    return obstacle;
  }
  if (replaced.regularFile) {
    chmod(path, static_cast<mode_t>(replaced.permissions & 0777));
  }
  return {};
}

std::error_code obstacleToCreatingHere() {
  return access(".", W_OK | X_OK) == 0 ? std::error_code{} : lastError();
}

void removeFile(const char* path) {
  unlink(path);
}

EntryKind kindOfEntry(const char* path) {
  struct stat status {};
  if (lstat(path, &status) != 0) {
    return EntryKind::nothing;
  }
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode) ? EntryKind::folder : EntryKind::other;
}

std::error_code makeFolders(const char* path) {
  if (mkdir(path, 0777) == 0) {
    return {};
  }
  if (errno == EEXIST) {
    return kindOfEntry(path) == EntryKind::folder
               ? std::error_code{}
               : std::make_error_code(std::errc::not_a_directory);
  }
  if (errno != ENOENT) {
    return lastError();
  }
  // The folder above is missing: made first, then this one.
  std::string above = path;
  while (!above.empty() && above.back() == '/') {
    above.pop_back();
  }
  const std::size_t slash = above.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  above.resize(slash);
  const std::error_code error = makeFolders(above.c_str());
  if (error) {
    return error;
  }
  return mkdir(path, 0777) == 0 || (errno == EEXIST && kindOfEntry(path) == EntryKind::folder)
             ? std::error_code{}
             : lastError();
}

std::error_code enterFolder(const char* path) {
  return chdir(path) == 0 ? std::error_code{} : lastError();
}

std::string absoluteName(const char* path) {
  if (path[0] == '/') {
    return path;
  }
  std::string folder(256, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) {
      return path;  // no name reaches it better than the one given
    }
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder + (folder.back() == '/' ? "" : "/") + path;
}

bool isPathSeparator(char c) {
  return c == '/';
}

unsigned long processId() {
  return static_cast<unsigned long>(getpid());
}

}  // namespace platform
