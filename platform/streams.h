#pragma once

#include <string>

// The standard streams as each system hands them to a program: whether text on them reaches a
// person who expects Unicode, and how a program is kept alive when they fail.
namespace platform::streams {

enum class Stream { output, error };

// How the text of a stream reaches its reader: the bytes as they are (a file, a pipe, a
// terminal of another character set), converted to UTF-8 for a UTF-8 terminal, or written as
// UTF-16 to a Windows console, whatever its code page.
enum class Form { bytes, utf8, windowsConsole };

// At the start of a program: a closed pipe or a file-size limit must not end the process (the
// write fails and is reported instead), and a standard stream that is closed is held open on
// the null device, so that no file the program opens can take its place. True when standard
// output was closed.
bool prepareStreams();

// The form of `stream`, once prepared.
Form formOf(Stream stream);

// Whether `stream` goes to a file or a pipe rather than to a terminal or a console.
bool goesToFileOrPipe(Stream stream);

// Writes `text` to the Windows console behind `stream`, line feeds as CR LF; false when it
// cannot. Only for a stream of the form windowsConsole.
bool writeToConsole(Stream stream, const std::u16string& text);

// Whether the user reads Japanese: on Windows, the console's output code page is 932 or the
// user's display language is Japanese; elsewhere, the locale of messages is Japanese
// (localeIsJapanese of LC_ALL, LC_MESSAGES and LANG).
bool userReadsJapanese();

// Whether the locale named by the environment's LC_ALL, LC_MESSAGES and LANG (null when unset)
// is Japanese ("ja", "ja_JP.UTF-8", ...): the first of them set and not empty decides.
bool localeIsJapanese(const char* lcAll, const char* lcMessages, const char* lang);

// Whether the locale named by the environment's LC_ALL, LC_CTYPE and LANG (null when unset)
// has UTF-8 for its character set: the first of them set and not empty decides.
bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace platform::streams
