#pragma once

#include <string>
#include <vector>

#include "probe/file_facts.h"

// The facts of every input of a run as one JSON document, for scripts (man/d88probe.1 gives
// its form). It is plain ASCII: every character outside it is written as \uXXXX, a control
// character as \u00XX, and each byte of a name that is no character (not well-formed UTF-8 in a
// path, no Shift_JIS character in an image name) as \uDC80 to \uDCFF, the lone surrogate that
// Python's "surrogateescape" decodes such a byte to.
namespace jsonReport {

// The version of the document's form, raised whenever a member changes its meaning or goes.
#define MARLSPLIT_JSON_FORMAT "2"

// The document is the opening, with the format, the entry of each input in turn, then the
// closing, which holds the disks of all the inputs with their dumps combined and which disks of
// the set they hold: one line for each input, and one for the closing.
inline constexpr char opening[] = "{\"format\": " MARLSPLIT_JSON_FORMAT ", \"files\": [";
std::string closingOf(const std::vector<CombinedDisk>& disks);

// Writes the entry of one input to standard output: a line of its own holding its object, after
// a comma unless it is the first. It is written a piece at a time, the records of each track as
// they are read, so that it is never held whole.
void writeEntry(FileProbe& probe, bool first);

// Writes the entry of an input that cannot be opened, in its place: its path and why.
void writeErrorEntry(const std::string& path, const std::string& reason, bool first);

// The fixed codes of the document's enumerations (what an archive is has its code beside its
// words, in io/archive_kind.h): the state of a sector ("missing", ...), the mark a status byte
// records ("data-crc", ...) and the verdict of the recognition ("no-id-sector", ...).
const char* stateCode(SectorState state);
const char* markCode(std::int32_t status);
const char* recognitionCode(recognition::Verdict verdict);

// A path, UTF-8 as given, and a name of Shift_JIS bytes, as JSON strings with their quotes.
std::string quotedUtf8(const std::string& text);
std::string quotedShiftJis(const std::string& text);

}  // namespace jsonReport
