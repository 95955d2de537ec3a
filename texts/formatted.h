#pragma once

#include <cstdarg>
#include <string>

// The sentences of texts/ formatted as printf formats them, for what is said later: nothing below
// it, so the page and the platform word their sentences with it as the programs do.
namespace texts {

// The text printf writes for `format` and its arguments.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same, with the arguments as a list.
std::string formattedFrom(const char* format, std::va_list args);

// A sentence in Japanese and in English, as printf formats.
struct SentenceFormats {
  const char* japanese;
  const char* english;
};

}  // namespace texts
