#include "platform/streams.h"

#include <windows.h>

#include <cstdio>

namespace platform::streams {

namespace {

HANDLE handleOf(Stream stream) {
  return GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

// Windows has no signal for a closed pipe or a file-size limit, and a closed standard handle
// is simply absent: writes to it fail and are reported. Standard output that is no console (a
// file, a pipe, the null device) is written in blocks, as the C library writes it elsewhere:
// Windows' own takes every character device for a terminal and writes each line as it comes,
// in pieces.
bool prepareStreams() {
  if (formOf(Stream::output) == Form::bytes) {
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  }
  return false;
}

Form formOf(Stream stream) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(stream), &mode) != 0 ? Form::windowsConsole : Form::bytes;
}

bool goesToFileOrPipe(Stream stream) {
  const DWORD type = GetFileType(handleOf(stream));
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool userReadsJapanese() {
  constexpr UINT japaneseCodePage = 932;
  return GetConsoleOutputCP() == japaneseCodePage ||
         PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

bool writeToConsole(Stream stream, const std::u16string& text) {
  std::wstring wide;
  for (const char16_t unit : text) {
    if (unit == u'\n') {
      wide += L'\r';
    }
    wide += static_cast<wchar_t>(unit);
  }
  DWORD written = 0;
  return WriteConsoleW(handleOf(stream), wide.data(), static_cast<DWORD>(wide.size()), &written,
                       nullptr) != 0;
}

}  // namespace platform::streams
