/*
 * Sorts the names of dropped files and builds the two-language hint on dropping them.
 */
#include "platform/launch.h"

#include <algorithm>
#include <cstring>

#include "texts/formatted.h"

namespace launch {

std::vector<const char*> inDropOrder(std::vector<const char*> names) {
  std::sort(names.begin(), names.end(),
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  return names;
}

std::string dropHint(const char* program, const char* japanese, const char* english) {
  const std::string path = program;
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
  // kept.
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return texts::formatted(japanese, name.c_str()) + "\n" + texts::formatted(english, name.c_str()) +
         "\n";
}

}  // namespace launch
