#include "console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "shift_jis.h"

namespace console {

namespace {

using platform::console::Form;
using platform::console::Stream;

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

// Writes `text` to `file` in the form its reader expects; false when the write failed.
bool write(Stream stream, Form form, const std::string& text) {
  std::FILE* file = stream == Stream::output ? stdout : stderr;
  switch (form) {
    case Form::utf8:
      return std::fputs(shiftJis::toUtf8(text).c_str(), file) != EOF;
    case Form::windowsConsole:
      return platform::console::writeToConsole(stream, shiftJis::toUtf16(text));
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
  outClosed = platform::console::prepareStreams();
  outForm = platform::console::formOf(Stream::output);
  errForm = platform::console::formOf(Stream::error);
}

void out(const char* text) {
  errno = 0;
  noteOutResult(write(Stream::output, outForm, text));
}

void err(const char* text) {
  write(Stream::error, errForm, text);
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
