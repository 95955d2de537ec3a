#pragma once

#include <string>

#include "byte_source.h"

// What d88probe shows of one input, named `path` as given (UTF-8): every image the scan finds,
// whether marlsplit would recognise it or why not, which of its files the image does not hold
// whole, the sector IDs of every track with `listTracks`, and notes on the scan. False, with
// "d88probe: cannot read PATH: REASON" on standard error, when the input could not be read in
// full.
bool listInput(const char* path, ByteSource& input, bool listTracks);

// Printable ASCII as it is; any other byte, and the quote and backslash, escaped, so that a
// Shift_JIS name or a UTF-8 path cannot garble a reader that shows bytes as they are.
std::string escaped(const char* text);
