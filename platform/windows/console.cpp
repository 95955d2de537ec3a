#include "platform/console.h"

#include <windows.h>

namespace platform::console {

namespace {

HANDLE handleOf(Stream stream) {
  return GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

// Windows has no signal for a closed pipe or a file-size limit, and a closed standard handle
// is simply absent: writes to it fail and are reported.
bool prepareStreams() {
  return false;
}

Form formOf(Stream stream) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(stream), &mode) != 0 ? Form::windowsConsole : Form::bytes;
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

}  // namespace platform::console
