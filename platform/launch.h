#pragma once

#include <string>
#include <vector>

// How a program was started, and what that asks of it. On Windows a program may be started
// from Explorer, a file dropped onto it or a double-click: it then has a console window of its
// own, which closes as soon as it ends, and its working directory is incidental.
namespace launch {

#ifdef _WIN32
// Runs `run` with the program's arguments as UTF-8, taken from the UTF-16 command line, so
// that no name passes through the ANSI code page.
int withUtf8Arguments(int argc, wchar_t* argv[], int (*run)(int, char*[]));
#endif

// Defines the program's entry point: `run` gets the arguments as UTF-8 on every system.
#ifdef _WIN32
#define MAIN_WITH_UTF8_ARGUMENTS(run)                  \
  int wmain(int argc, wchar_t* argv[]) {               \
    return launch::withUtf8Arguments(argc, argv, run); \
  }
#else
#define MAIN_WITH_UTF8_ARGUMENTS(run) \
  int main(int argc, char* argv[]) {  \
    return run(argc, argv);           \
  }
#endif

// Whether this process has a console window of its own, as when it is started from Explorer:
// it is the only process attached to its console, and its standard input is that console (not
// a file, a pipe or another program). Always false outside Windows.
bool startedFromExplorer();

// The working directory, as UTF-8.
std::string workingFolder();

// For a program with a window of its own: `text` (UTF-8, lines ended by line feeds) shown in
// it, and a wait for Enter, so that the window stays open to be read.
void sayInWindow(const std::string& text);
void waitForEnter();

// Files dropped onto a program, in the order both programs take them: that of their names'
// bytes, so that the result does not depend on which of several dropped files was clicked.
std::vector<const char*> inDropOrder(std::vector<const char*> names);

// What a double-click without a file shows: what dropping files onto `program` (its argv[0])
// does, a line in Japanese, then a line in English, each a format that takes the program's file
// name.
std::string dropHint(const char* program, const char* japanese, const char* english);

}  // namespace launch
