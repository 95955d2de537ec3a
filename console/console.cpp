/*
 * Sends UTF-8 text to the two standard streams, each in the form its reader expects. prepare()
 * settles the forms and has to come first; encodeFilesAndPipesAs may then change them for files
 * and pipes. Results of writes to standard output pass through noteOutResult, which keeps the
 * first error until finish() reports it, while failures on standard error are not recorded.
 */
#include "console/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/shift_jis.h"
#include "console/utf8.h"
#include "platform/streams.h"
#include "texts/english.h"

namespace console {

namespace {

using platform::streams::Form;
using platform::streams::Stream;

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
  // The result of the write says nothing here, as the closed stream is held open on the null
  // device; EBADF is the error a closed descriptor gives.
  if (outClosed) {
    outError = EBADF;
  } else if (!written) {
    // A failure may leave errno at 0, which in outError would mean that nothing failed, so EIO
    // stands in.
    outError = errno != 0 ? errno : EIO;
  }
}

// UTF-8 text as UTF-16; a byte that starts no well-formed character stands for U+FFFD.
std::u16string utf16Of(const std::string& text) {
  std::u16string converted;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  for (std::size_t i = 0; i < text.size();) {
    char32_t point = 0;
    const std::size_t length = decodeUtf8(bytes + i, point);
    if (length == 0) {
      point = 0xFFFD;
    }
    if (point >= 0x10000) {
      // Points past the 16-bit range become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
      // whose upper bits give 0xD83D and lower ten bits 0xDE00.
      converted += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      converted += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      converted += static_cast<char16_t>(point);
    }
    // A malformed byte is stepped over alone, so the loop always advances and decoding resumes at
    // the very next byte.
    i += length > 0 ? length : 1;
  }
  return converted;
}

// Whether `text` is all ASCII, the same in every encoding.
bool isAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

// Writes UTF-8 `text` to `file` in the form its reader expects: as it is, as UTF-16 to a Windows
// console, or as Shift_JIS bytes; false when the write failed.
bool write(Stream stream, Form form, const std::string& text) {
  std::FILE* file = stream == Stream::output ? stdout : stderr;
  switch (form) {
    case Form::utf8:
      break;
    case Form::windowsConsole:
      return platform::streams::writeToConsole(stream, utf16Of(text));
    case Form::bytes:
      // ASCII text skips the conversion. The converted string is a temporary that lives until the
      // whole expression ends, so its pointer holds throughout fputs.
      return std::fputs(isAscii(text) ? text.c_str() : shiftJis::fromUtf8(text).c_str(), file) !=
             EOF;
  }
  return std::fputs(text.c_str(), file) != EOF;
}

}  // namespace

void prepare() {
  outClosed = platform::streams::prepareStreams();
  outForm = platform::streams::formOf(Stream::output);
  errForm = platform::streams::formOf(Stream::error);
}

void encodeFilesAndPipesAs(Encoding encoding) {
  const Form form = encoding == Encoding::utf8 ? Form::utf8 : Form::bytes;
  // A terminal or console keeps the form prepare() found for it.
  if (platform::streams::goesToFileOrPipe(Stream::output)) {
    outForm = form;
  }
  if (platform::streams::goesToFileOrPipe(Stream::error)) {
    errForm = form;
  }
}

void out(const char* text) {
  // Cleared so that noteOutResult cannot take an error left by an earlier call for the reason of
  // this one.
  errno = 0;
  noteOutResult(write(Stream::output, outForm, text));
}

bool showsUnicode() {
  // Looks at the form alone, so a file or pipe counts too once UTF-8 was chosen for it.
  return outForm != Form::bytes;
}

void outUtf8(const char* text) {
  errno = 0;
  if (outForm == Form::windowsConsole) {
    noteOutResult(platform::streams::writeToConsole(Stream::output, utf16Of(text)));
  } else {
    // Unlike out(), this does not convert for Form::bytes: the text stays UTF-8.
    noteOutResult(std::fputs(text, stdout) != EOF);
  }
}

void err(const char* text) {
  write(Stream::error, errForm, text);
}

void outf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = texts::formattedFrom(format, args);
  va_end(args);
  out(text.c_str());
}

void errf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = texts::formattedFrom(format, args);
  va_end(args);
  err(text.c_str());
}

void errUtf8f(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = texts::formattedFrom(format, args);
  va_end(args);
  if (errForm == Form::windowsConsole) {
    platform::streams::writeToConsole(Stream::error, utf16Of(text));
  } else {
    std::fputs(text.c_str(), stderr);
  }
}

bool finish(const char* program) {
  errno = 0;
  // Buffered text may meet a full disk only at this flush; ferror also tells of a failure before
  // it.
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (outError == 0 && !flushed) {
    outError = errno != 0 ? errno : EIO;
  }
  // A stream closed from the start but never written to has left no error, so the program still
  // succeeds.
  if (outError == 0) {
    return true;
  }
  errf(english::cannotWriteOutput, program, std::strerror(outError));
  return false;
}

}  // namespace console
