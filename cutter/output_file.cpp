#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The temporary file being written, for the interruption handlers: its name, and whether it
// exists. Set once the file is created (a name that another run took is never this run's to
// remove) and cleared only once it is renamed or removed; a handler that runs just after the
// rename finds the name gone.
char pendingPath[64];
volatile std::sig_atomic_t pending = 0;

std::error_code lastError() {
  return {errno, std::generic_category()};
}

#ifdef _WIN32
int openExclusive(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
}
int writeSome(int descriptor, const unsigned char* bytes, std::int32_t length) {
  return _write(descriptor, bytes, static_cast<unsigned>(length));
}
int closeDescriptor(int descriptor) {
  return _close(descriptor);
}
int removePath(const char* path) {
  return _unlink(path);
}
unsigned long processId() {
  return static_cast<unsigned long>(_getpid());
}

// The console's Ctrl+C and close events run their handler on a thread of their own. The file
// in progress is written, renamed or removed under this lock; the handler marks the run as
// interrupted, takes the lock for good once the file is settled, and lets the process end.
CRITICAL_SECTION& fileLock() {
  static struct Lock {
    Lock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return lock.section;
}
std::atomic<bool> interrupted{false};

BOOL WINAPI onConsoleEvent(DWORD) {
  interrupted = true;
  EnterCriticalSection(&fileLock());
  return FALSE;
}
#else
int openExclusive(const char* path) {
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t writeSome(int descriptor, const unsigned char* bytes, std::int32_t length) {
  return ::write(descriptor, bytes, static_cast<std::size_t>(length));
}
int closeDescriptor(int descriptor) {
  return close(descriptor);
}
int removePath(const char* path) {
  return unlink(path);
}
unsigned long processId() {
  return static_cast<unsigned long>(getpid());
}

// Removes the file being written, then ends the process by the signal, as it would have ended.
void onSignal(int signalNumber) {
  if (pending != 0) {
    unlink(pendingPath);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void cleanupOnSignal(int signalNumber) {
  struct sigaction action {};
  // A signal the process was started to ignore (nohup) stays ignored.
  if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
    return;
  }
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}
#endif

void lockFile() {
#ifdef _WIN32
  EnterCriticalSection(&fileLock());
#endif
}

void unlockFile() {
#ifdef _WIN32
  LeaveCriticalSection(&fileLock());
#endif
}

// Six letters and digits that differ from run to run and from try to try.
void randomToken(char (&token)[7]) {
  static std::uint64_t state =
      processId() * 0x9E3779B97F4A7C15u ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t mixed = state;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
  mixed ^= mixed >> 31;
  constexpr char symbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 6; ++i) {
    token[i] = symbols[mixed % 36];
    mixed /= 36;
  }
  token[6] = '\0';
}

}  // namespace

std::error_code OutputFile::begin(const char* name) {
  abandon();
  lockFile();
  constexpr int tries = 100;
  for (int attempt = 0; attempt < tries; ++attempt) {
    char token[7];
    randomToken(token);
    const int length = std::snprintf(pendingPath, sizeof pendingPath, ".%s.%s.tmp", name, token);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof pendingPath) {
      unlockFile();
      return std::make_error_code(std::errc::filename_too_long);
    }
    descriptor_ = openExclusive(pendingPath);
    if (descriptor_ >= 0) {
      pending = 1;
      name_ = name;
      return {};
    }
    if (errno != EEXIST) {
      const std::error_code error = lastError();
      unlockFile();
      return error;
    }
  }
  unlockFile();
  return std::make_error_code(std::errc::file_exists);
}

std::error_code OutputFile::write(const unsigned char* bytes, std::int32_t length) {
  std::int32_t done = 0;
  while (done < length) {
    const auto written = writeSome(descriptor_, bytes + done, length - done);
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

std::error_code OutputFile::commit() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (closeDescriptor(descriptor) != 0) {
    const std::error_code error = lastError();
    abandon();
    return error;
  }
#ifdef _WIN32
  if (interrupted) {
    abandon();
    return std::make_error_code(std::errc::interrupted);
  }
#endif
  std::error_code error;
  std::filesystem::rename(pendingPath, name_, error);
  if (error) {
    abandon();
    return error;
  }
  pending = 0;
  name_ = nullptr;
  unlockFile();
  return {};
}

void OutputFile::abandon() {
  if (name_ == nullptr) {
    return;
  }
  if (descriptor_ >= 0) {
    closeDescriptor(descriptor_);
    descriptor_ = -1;
  }
  removePath(pendingPath);
  pending = 0;
  name_ = nullptr;
  unlockFile();
}

std::error_code OutputFile::replace(const char* name, const unsigned char* bytes,
                                    std::int32_t length) {
  OutputFile file;
  std::error_code error = file.begin(name);
  if (!error) {
    error = file.write(bytes, length);
  }
  if (!error) {
    error = file.commit();
  }
  return error;
}

void OutputFile::cleanupOnInterrupt() {
#ifdef _WIN32
  fileLock();
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    cleanupOnSignal(signalNumber);
  }
#endif
}
