#pragma once

#include <cstdarg>
#include <string>

// Text formatted as printf formats it, for sentences said later: no platform below it, so the
// page words its sentences with it as the programs do.
namespace console {

// The text printf writes for `format` and its arguments.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same, with the arguments as a list.
std::string formattedFrom(const char* format, std::va_list args);

}  // namespace console
