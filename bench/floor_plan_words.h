#pragma once

// How the floors (floor.cpp, floor_windows.cpp) read the words of a plan that make-floor-plan
// prints: "@A" for a recognised disk, "MA100=POSITION+LENGTH,..." for a file and the runs of
// the input it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "console/shift_jis.h"
#include "texts/english.h"
#include "texts/japanese.h"

// One run of the input: `length` bytes from `position` on.
struct PlanRun {
  unsigned long long position;
  unsigned long long length;
};

// Reads the run at `at` ("POSITION+LENGTH", then "," or the end) and moves `at` past it; false
// at the end of the runs.
inline bool nextPlanRun(const char*& at, PlanRun& run) {
  if (*at == '\0') {
    return false;
  }
  char* end = nullptr;
  run.position = std::strtoull(at, &end, 10);
  run.length = std::strtoull(end + 1, &end, 10);
  at = *end == ',' ? end + 1 : end;
  return true;
}

// Goes through the `count` words at `words` in order: each gives the line a full cut prints to
// `print`, and each file's name and runs to `writeFile`.
template <typename Print, typename WriteFile>
void followPlan(char* words[], int count, Print print, WriteFile writeFile) {
  for (int i = 0; i < count; ++i) {
    char line[64];
    char* word = words[i];
    if (word[0] == '@') {
      // The line as files and pipes get it, in Shift_JIS.
      std::snprintf(line, sizeof line, japanese::diskRecognised, word[1]);
      print(shiftJis::fromUtf8(line).c_str());
      continue;
    }
    char* equals = std::strchr(word, '=');
    *equals = '\0';
    std::snprintf(line, sizeof line, english::cutting, word);
    print(line);
    writeFile(word, equals + 1);
  }
}
