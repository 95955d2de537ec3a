#pragma once

#include <string>

#include "texts/formatted.h"

// The standard output and error of the programs. A write to standard output that fails (a
// closed pipe, a full disk, a closed descriptor) never stops a program: it is remembered and
// reported once at the end, so the work is done whatever becomes of its report.
namespace console {

// Sentences formatted as printf does, as every front end formats them.
using texts::formatted;

// At the start of a program: a closed pipe must not end the process, and a standard stream
// that is closed is held open on the null device, so that no file the program opens can take
// its place; standard output then counts as failed once written to.
void prepare();

// How lines into files and pipes are encoded: Shift_JIS, as they are written, or converted to
// UTF-8. Terminals and consoles get what they show whatever this says.
enum class Encoding { shiftJis, utf8 };
void encodeFilesAndPipesAs(Encoding encoding);

// Writes `text`, UTF-8, to standard output or standard error: its Japanese as Shift_JIS into
// files and pipes (unless they are to be UTF-8), as a terminal or console shows it otherwise.
void out(const char* text);
void err(const char* text);

// Whether standard output reaches a reader that shows Unicode text (a UTF-8 terminal, a
// Windows console), and writes `text`, UTF-8, that stays UTF-8 in files and pipes too (names
// as given, a JSON document): converted for a Windows console only.
bool showsUnicode();
void outUtf8(const char* text);

// Writes a line formatted as printf does, UTF-8 (it names a file as given), to standard error:
// converted for a Windows console, as it is elsewhere.
void errUtf8f(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same, formatted as printf does.
void outf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// At the end of a program: flushes standard output. When any write to it failed, says so on
// standard error ("PROGRAM: cannot write standard output: REASON") and returns false.
bool finish(const char* program);

}  // namespace console
