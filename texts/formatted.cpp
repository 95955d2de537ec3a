/*
 * Measures each text with one vsnprintf pass, then writes it with a second.
 */
#include "texts/formatted.h"

#include <cstdio>

namespace texts {

std::string formattedFrom(const char* format, std::va_list args) {
  // The measuring pass uses up its list, so it gets a copy.
  std::va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length counts as 0; "abc" takes 4 bytes, the terminator dropped below.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(text.size() - 1);
  return text;
}

std::string formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formattedFrom(format, args);
  va_end(args);
  return text;
}

}  // namespace texts
