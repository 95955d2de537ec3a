/*
 * Tells from the first non-empty locale setting whether text is UTF-8.
 */
#include "platform/console.h"

#include <cctype>

namespace platform::console {

bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value != nullptr && *value != '\0') {
      std::string name = value;
      for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      // The first value set decides alone: lcAll "C" gives false even when lang is "en_US.UTF-8".
      return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
    }
  }
  return false;
}

}  // namespace platform::console
