#include "platform/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform::streams {

namespace {

// Holds descriptor `fd`, found closed, open on the null device.
void holdOnNullDevice(int fd) {
  const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

int descriptorOf(Stream stream) {
  return stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool prepareStreams() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  bool outputClosed = false;
  // In order, so that each descriptor opened lands on the lowest one free: the closed one.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      holdOnNullDevice(fd);
      outputClosed = outputClosed || fd == STDOUT_FILENO;
    }
  }
  return outputClosed;
}

Form formOf(Stream stream) {
  const bool utf8 =
      localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return isatty(descriptorOf(stream)) && utf8 ? Form::utf8 : Form::bytes;
}

bool goesToFileOrPipe(Stream stream) {
  return isatty(descriptorOf(stream)) == 0;
}

bool userReadsJapanese() {
  return localeIsJapanese(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool writeToConsole(Stream, const std::u16string&) {
  return false;
}

}  // namespace platform::streams
