#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace console {

namespace {

// The error of the first failed write to standard output; 0 while none failed.
int outError = 0;
// Standard output was closed when the program started.
bool outClosed = false;

void noteOutResult(bool written) {
  if (outError != 0) {
    return;
  }
  if (outClosed) {
    outError = EBADF;
  } else if (!written) {
    outError = errno != 0 ? errno : EIO;
  }
}

#ifndef _WIN32
// Holds descriptor `fd`, found closed, open on the null device.
void holdOnNullDevice(int fd) {
  const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}
#endif

}  // namespace

void prepare() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
  // In order, so that each descriptor opened lands on the lowest one free: the closed one.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      holdOnNullDevice(fd);
      outClosed = outClosed || fd == STDOUT_FILENO;
    }
  }
#endif
}

void out(const char* text) {
  errno = 0;
  noteOutResult(std::fputs(text, stdout) != EOF);
}

void err(const char* text) {
  std::fputs(text, stderr);
}

void outf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  errno = 0;
  noteOutResult(std::vfprintf(stdout, format, args) >= 0);
  va_end(args);
}

void errf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

bool finish(const char* program) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (outError == 0 && !flushed) {
    outError = errno != 0 ? errno : EIO;
  }
  if (outError == 0) {
    return true;
  }
  errf("%s: cannot write standard output: %s\n", program, std::strerror(outError));
  return false;
}

}  // namespace console
