#pragma once

#include <string>

#include "file_facts.h"

// The facts of every input of a run as one JSON document, for scripts (man/d88probe.1 gives
// its form). It is plain ASCII: every character outside it is written as \uXXXX, a control
// character as \u00XX, and each byte of a name that is no character (not well-formed UTF-8 in a
// path, no Shift_JIS character in an image name) as \uDC80 to \uDCFF, the lone surrogate that
// Python's "surrogateescape" decodes such a byte to.
namespace jsonReport {

// The document is the opening, the entry of each input in turn, then the closing: one line for
// each input.
inline constexpr char opening[] = "{\"files\": [";
inline constexpr char closing[] = "\n]}\n";

// The entry of one input: a line of its own holding its object, after a comma unless it is the
// first.
std::string entryOf(const FileFacts& facts, bool first);

// A path, UTF-8 as given, and a name of Shift_JIS bytes, as JSON strings with their quotes.
std::string quotedUtf8(const std::string& text);
std::string quotedShiftJis(const std::string& text);

}  // namespace jsonReport
