// floor.exe INPUT PLAN...: the floor program (floor.cpp) for Windows. It maps the input, prints
// the lines a full cut prints and writes the same files, each through a new temporary file
// (CREATE_NEW) that is closed and moved over the name; the bytes of each file are runs at fixed
// positions of the input, given by the words of PLAN (make-floor-plan), gathered 32 KiB at a
// time, so nothing of the input is parsed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/floor_plan_words.h"

namespace {

char output[8192];
std::size_t outputLength = 0;
unsigned char piece[32 * 1024];

// Adds a line as the program's console output has it on Windows, ending in CR LF.
void print(const char* line) {
  for (const char* at = line; *at != '\0' && outputLength + 2 <= sizeof output; ++at) {
    if (*at == '\n') {
      output[outputLength++] = '\r';
    }
    output[outputLength++] = *at;
  }
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s: error %lu\n", what, GetLastError());
  std::exit(1);
}

void writePiece(HANDLE file, std::size_t length, const char* name) {
  DWORD written = 0;
  if (length > 0 && (!WriteFile(file, piece, static_cast<DWORD>(length), &written, nullptr) ||
                     written != length)) {
    fail(name);
  }
}

// Writes file `name` from the runs of `runs` ("POSITION+LENGTH,..."), all or nothing.
void writeFile(const char* name, const char* runs, const unsigned char* input, unsigned serial) {
  char temporary[64];
  std::snprintf(temporary, sizeof temporary, ".%s.%06u.tmp", name, serial);
  const HANDLE file =
      CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    fail(temporary);
  }
  std::size_t filled = 0;
  PlanRun run{};
  for (const char* at = runs; nextPlanRun(at, run);) {
    unsigned long long position = run.position;
    unsigned long long length = run.length;
    while (length > 0) {
      const std::size_t take =
          static_cast<std::size_t>(length < sizeof piece - filled ? length : sizeof piece - filled);
      std::memcpy(piece + filled, input + position, take);
      filled += take;
      position += take;
      length -= take;
      if (filled == sizeof piece) {
        writePiece(file, filled, temporary);
        filled = 0;
      }
    }
  }
  writePiece(file, filled, temporary);
  if (!CloseHandle(file) || !MoveFileExA(temporary, name, MOVEFILE_REPLACE_EXISTING)) {
    fail(name);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: floor INPUT PLAN...\n");
    return 2;
  }
  const HANDLE input = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (input == INVALID_HANDLE_VALUE) {
    fail(argv[1]);
  }
  const HANDLE mapping = CreateFileMappingA(input, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (view == nullptr) {
    fail(argv[1]);
  }
  const unsigned serial = static_cast<unsigned>(GetCurrentProcessId()) % 1000000;
  followPlan(argv + 2, argc - 2, print, [&](const char* name, const char* runs) {
    writeFile(name, runs, static_cast<const unsigned char*>(view), serial);
  });
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output, static_cast<DWORD>(outputLength), &written,
            nullptr);
  return written == outputLength ? 0 : 1;
}
