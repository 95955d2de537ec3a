#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/files.h"

namespace platform {

namespace {

std::wstring wide(const char* path) {
  return std::filesystem::u8path(path).wstring();
}

HANDLE handleOf(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::error_code lastSystemError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

// The identity of the open file `file`.
FileId idOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information) == 0) {
    return {};
  }
  return {true, information.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
              information.nFileIndexLow};
}

// The identity of what `path` names, opened for no access at all and shared in every way, so
// that nobody else's work on the file is hindered while it is looked at.
FileId idOf(const char* path, DWORD flags) {
  const std::wstring name = wide(path);
  if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return {};
  }
  const HANDLE file =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {};
  }
  const FileId id = idOfHandle(file);
  CloseHandle(file);
  return id;
}

// Whether a rename that failed may succeed a moment later: the target is held open by another
// program (another run's look at it, an antivirus, an indexer).
bool mayPass(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

// Standard input is read through a handle of its own, which close() may close.
HANDLE openForReading(const char* path) {
  if (namesStandardInput(path)) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = GetCurrentProcess();
    return DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS) != 0
               ? copy
               : INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide(path).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::error_code FileSource::open(const char* path) {
  close();
  const HANDLE file = openForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    return lastSystemError();
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  id_ = idOfHandle(file);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    const std::error_code error = readWhole();
    if (error) {
      close();
    }
    return error;
  }
  LARGE_INTEGER size{};
  length_ = GetFileSizeEx(file, &size) != 0 ? static_cast<std::int64_t>(size.QuadPart) : -1;
  return {};
}

// Windows reads its input by position: nothing is mapped that could fail.
bool FileSource::inMemoryFaulted() const {
  return false;
}

std::int32_t FileSource::readNext(unsigned char* out, std::int32_t count, std::error_code& error) {
  DWORD got = 0;
  if (!ReadFile(handleOf(handle_), out, static_cast<DWORD>(count), &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) {
      return 0;  // the writing end is closed: the end of the stream
    }
    error = lastSystemError();
    return -1;
  }
  return static_cast<std::int32_t>(got);
}

void FileSource::close() {
  if (handle_ != -1) {
    CloseHandle(handleOf(handle_));
  }
  handle_ = -1;
  id_ = {};
  length_ = -1;
  endedEarly_ = false;
  forgetWhole();
}

std::int32_t FileSource::readOnceAt(std::int64_t position, unsigned char* out, std::int32_t count,
                                    std::error_code& error) {
  OVERLAPPED at{};
  const std::uint64_t offset = static_cast<std::uint64_t>(position);
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(handleOf(handle_), out, static_cast<DWORD>(count), &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) {
      return 0;
    }
    error = lastSystemError();
    return -1;
  }
  return static_cast<std::int32_t>(got);
}

FileId idOfFile(const char* path) {
  return namesStandardInput(path) ? idOfHandle(GetStdHandle(STD_INPUT_HANDLE)) : idOf(path, 0);
}

FileId idOfEntry(const char* path) {
  return namesStandardInput(path) ? idOfFile(path) : idOf(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

// Windows keeps no permission bits to carry over: the read-only attribute is looked up when the
// new file is made.
EntryStatus statusOfEntry(const char* path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return {};
  }
  EntryStatus entry{idOfEntry(path), false, 0, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, {}};
  entry.leadsTo = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? idOfFile(path) : entry.id;
  return entry;
}

EntryStatus statusOfDescriptor(int descriptor) {
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (file == INVALID_HANDLE_VALUE) {
    return {};
  }
  const FileId id = idOfHandle(file);
  return {id, GetFileType(file) == FILE_TYPE_DISK, 0, false, id};
}

int createExclusive(const char* path) {
  return _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

namespace {

std::error_code writeBytes(int descriptor, const unsigned char* bytes, std::size_t length) {
  for (std::size_t done = 0; done < length;) {
    const int written = _write(descriptor, bytes + done, static_cast<unsigned>(length - done));
    if (written <= 0) {
      return written < 0 ? lastError() : std::make_error_code(std::errc::io_error);
    }
    done += static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

// Windows has no gathering write for ordinary files: spans, the sectors of an input held in
// memory, are gathered 32 KiB at a time here, so that a file takes a few calls, not one a
// sector. A single span, a piece read by position, goes out as it is.
std::error_code writeAll(int descriptor, const ByteSpan* spans, std::int32_t count) {
  if (count == 1) {
    return writeBytes(descriptor, spans[0].bytes, static_cast<std::size_t>(spans[0].length));
  }
  static unsigned char gathered[32 * 1024];
  std::size_t filled = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    for (std::size_t done = 0; done < static_cast<std::size_t>(spans[i].length);) {
      if (filled == sizeof gathered) {
        if (const std::error_code error = writeBytes(descriptor, gathered, filled)) {
          return error;
        }
        filled = 0;
      }
      const std::size_t left = static_cast<std::size_t>(spans[i].length) - done;
      const std::size_t take = left < sizeof gathered - filled ? left : sizeof gathered - filled;
      std::memcpy(gathered + filled, spans[i].bytes + done, take);
      filled += take;
      done += take;
    }
  }
  return writeBytes(descriptor, gathered, filled);
}

// A reparse point at `path`, a symbolic link among them, is opened itself, not followed.
int openToRead(const char* path) {
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return -1;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
  }
  return descriptor;
}

std::int32_t readSome(int descriptor, unsigned char* out, std::int32_t count) {
  return _read(descriptor, out, static_cast<unsigned>(count));
}

std::error_code closeFile(int descriptor) {
  return _close(descriptor) == 0 ? std::error_code{} : lastError();
}

// Replaces `to` by `from`. A target that another program holds open is tried again for about a
// second in all, waiting a little longer each time.
std::error_code renameOver(const char* from, const char* to) {
  const std::wstring source = wide(from), target = wide(to);
  DWORD wait = 1;
  for (DWORD waited = 0;; waited += wait, wait *= 2) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
      return {};
    }
    const DWORD error = GetLastError();
    if (!mayPass(error) || waited >= 1000) {
      return {static_cast<int>(error), std::system_category()};
    }
    Sleep(wait);
  }
}

namespace {

// Windows keeps no permission bits to carry over: a read-only file at `name` is refused, as
// opening it for writing would be.
std::error_code refuseReadOnly(const char* name) {
  const DWORD attributes = GetFileAttributesW(wide(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  return {};
}

}  // namespace

std::error_code obstacleToReplacing(const EntryStatus& replaced, const char* name) {
  if (replaced.folder) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  return refuseReadOnly(name);
}

std::error_code takePermissionsOnto(const EntryStatus& replaced, const char* name, const char*) {
  return obstacleToReplacing(replaced, name);
}

// Windows tells whether a folder may be written into only by writing there.
std::error_code obstacleToCreatingHere() {
  return {};
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
std::error_code renameIfFree(const char* from, const char* to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0) != 0) {
    return {};
  }
  return {static_cast<int>(GetLastError()), std::system_category()};
}

// The input is read by position here: a read that meets its end early tells it shrank.
bool FileSource::changedWhileRead() const {
  return endedEarly_;
}

void removeFile(const char* path) {
  _wunlink(wide(path).c_str());
}

EntryKind kindOfEntry(const char* path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return EntryKind::nothing;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::folder : EntryKind::other;
}

std::error_code makeFolders(const char* path) {
  if (CreateDirectoryW(wide(path).c_str(), nullptr) != 0) {
    return {};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    return kindOfEntry(path) == EntryKind::folder
               ? std::error_code{}
               : std::make_error_code(std::errc::not_a_directory);
  }
  if (error != ERROR_PATH_NOT_FOUND) {
    return {static_cast<int>(error), std::system_category()};
  }
  // The folder above is missing, or is a file: made first, then this one. A drive ("C:") or a
  // share's root is never made.
  std::string above = path;
  while (!above.empty() && isPathSeparator(above.back())) {
    above.pop_back();
  }
  const std::size_t separator = above.find_last_of("\\/");
  if (separator == std::string::npos || separator == 0 || above[separator - 1] == ':' ||
      isPathSeparator(above[separator - 1])) {
    return {static_cast<int>(error), std::system_category()};
  }
  above.resize(separator);
  const std::error_code aboveError = makeFolders(above.c_str());
  if (aboveError) {
    return aboveError;
  }
  return CreateDirectoryW(wide(path).c_str(), nullptr) != 0 ? std::error_code{} : lastSystemError();
}

std::error_code enterFolder(const char* path) {
  return SetCurrentDirectoryW(wide(path).c_str()) != 0 ? std::error_code{} : lastSystemError();
}

std::string absoluteName(const char* path) {
  const std::wstring name = wide(path);
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (size == 0 || length == 0 || length >= size) {
    return path;  // no name reaches it better than the one given
  }
  full.resize(length);
  return std::filesystem::path(full).u8string();
}

bool isPathSeparator(char c) {
  return c == '\\' || c == '/';
}

unsigned long processId() {
  return static_cast<unsigned long>(_getpid());
}

}  // namespace platform
