/*
 * Judges language and character set from locale names passed in by the caller, without reading the
 * environment.
 */
#include "platform/streams.h"

#include <cctype>

namespace platform::streams {

bool localeIsJapanese(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && *value != '\0') {
      // "ja" alone, or followed by a territory, a character set or a modifier: "ja_JP.UTF-8".
      const std::string name = value;
      // A search back from position 0 matches only a prefix; "jam" then fails on its third
      // character.
      return name.rfind("ja", 0) == 0 &&
             (name.size() == 2 || std::string("_.@").find(name[2]) != std::string::npos);
    }
  }
  return false;
}

bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    // An LC_ALL of "C" gives false even when LANG is "ja_JP.UTF-8".
    if (value != nullptr && *value != '\0') {
      std::string name = value;
      for (char& c : name) {
        // tolower is undefined for negative values other than EOF, which a plain char may hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
    }
  }
  return false;
}

}  // namespace platform::streams
