#pragma once

#include "io/byte_source.h"

// What a file is when it is no D88 file but an archive or a compressed file, as sets are often
// downloaded, by the signature its first bytes carry: "a zip archive", "an LZH archive", "a 7z
// archive", "a RAR archive" or "a gzip file"; null for any other file.
const char* archiveKindOf(ByteSource& source);

// The short code of a kind archiveKindOf gives, for scripts: "zip", "lzh", "7z", "rar" or
// "gzip"; "archive" for any other.
const char* archiveCodeOf(const char* kind);
// The name of the format of such a kind ("zip", "LZH", "gzip", ...), and whether it is one
// compressed file rather than an archive of several, for words in other languages.
const char* archiveFormatOf(const char* kind);
bool isCompressedFile(const char* kind);
