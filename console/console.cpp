#include "console.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shift_jis.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace console {

namespace {

// How the text of a stream reaches its reader: the bytes as they are (a file, a pipe, a
// terminal of another character set), converted to UTF-8 for a UTF-8 terminal, or converted to
// UTF-16 for a Windows console, whatever its code page.
enum class Form { bytes, utf8, windowsConsole };
Form outForm = Form::bytes;
Form errForm = Form::bytes;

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

#ifdef _WIN32
Form formOf(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0 ? Form::windowsConsole : Form::bytes;
}

bool writeToConsole(DWORD stream, const std::string& text) {
  std::wstring wide;
  for (const char16_t unit : shiftJis::toUtf16(text)) {
    if (unit == u'\n') {
      wide += L'\r';
    }
    wide += static_cast<wchar_t>(unit);
  }
  DWORD written = 0;
  return WriteConsoleW(GetStdHandle(stream), wide.data(), static_cast<DWORD>(wide.size()), &written,
                       nullptr) != 0;
}
#else
// The character set of the locale, as the environment names it, is UTF-8.
bool localeIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      std::string name = value;
      for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
    }
  }
  return false;
}

Form formOf(int fd) {
  return isatty(fd) && localeIsUtf8() ? Form::utf8 : Form::bytes;
}

// Holds descriptor `fd`, found closed, open on the null device.
void holdOnNullDevice(int fd) {
  const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}
#endif

// Writes `text` to `file` in the form its reader expects; false when the write failed.
bool write(std::FILE* file, Form form, const std::string& text) {
  switch (form) {
    case Form::utf8:
      return std::fputs(shiftJis::toUtf8(text).c_str(), file) != EOF;
    case Form::windowsConsole:
#ifdef _WIN32
      return writeToConsole(file == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, text);
#else
      break;
#endif
    case Form::bytes:
      break;
  }
  return std::fputs(text.c_str(), file) != EOF;
}

std::string formatted(const char* format, std::va_list args) {
  std::va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(text.size() - 1);
  return text;
}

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
  outForm = formOf(STDOUT_FILENO);
  errForm = formOf(STDERR_FILENO);
#else
  outForm = formOf(STD_OUTPUT_HANDLE);
  errForm = formOf(STD_ERROR_HANDLE);
#endif
}

void out(const char* text) {
  errno = 0;
  noteOutResult(write(stdout, outForm, text));
}

void err(const char* text) {
  write(stderr, errForm, text);
}

void outf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  out(text.c_str());
}

void errf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  err(text.c_str());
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
