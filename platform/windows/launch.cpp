/*
 * Converts between the UTF-16 of the Windows API and the program's UTF-8. Arguments and the
 * working folder come in through toUtf8; messages go out through sayInWindow, straight to the
 * console. waitForEnter prompts that way too, then reads until a line ends.
 */
#include "platform/launch.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "texts/english.h"
#include "texts/japanese.h"

namespace launch {

namespace {

std::string toUtf8(const wchar_t* text) {
  // Length -1 makes the size count the terminating null, which the resize drops: "ab" gives 3,
  // then 2. A failed conversion gives 0 and ends as an empty string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
  converted.resize(converted.size() - 1);
  return converted;
}

void writeToConsole(const std::wstring& text) {
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

}  // namespace

int withUtf8Arguments(int argc, wchar_t* argv[], int (*run)(int, char*[])) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.push_back(toUtf8(argv[i]));
  }
  // Pointers are taken once the vector is complete, as its growth could move the strings.
  std::vector<char*> pointers;
  for (std::string& argument : arguments) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  return run(argc, pointers.data());
}

bool startedFromExplorer() {
  DWORD processes[2];
  DWORD mode = 0;
  const bool inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  // A count of 1 means no other process, such as a shell, shares the console.
  return GetConsoleProcessList(processes, 2) == 1 && inputIsConsole;
}

std::string workingFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return toUtf8(folder.wstring().c_str());
}

void sayInWindow(const std::string& text) {
  // WriteConsoleW bypasses the C library's buffers, so earlier output must leave them first to
  // keep its order.
  std::fflush(stdout);
  std::fflush(stderr);
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                      size);
  std::wstring wide;
  for (const wchar_t unit : converted) {
    if (unit == L'\n') {
      wide += L'\r';
    }
    wide += unit;
  }
  writeToConsole(wide);
}

void waitForEnter() {
  std::fflush(stdout);
  sayInWindow(std::string(japanese::pressEnter) + english::pressEnter);
  wchar_t typed[64];
  DWORD read = 0;
  // A longer line arrives in pieces: 70 characters with "\r\n" take two reads, 64 and 8.
  do {
    if (!ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), typed, 64, &read, nullptr)) {
      return;
    }
  } while (read > 0 && typed[read - 1] != L'\n' && typed[read - 1] != L'\r');
}

}  // namespace launch
