#pragma once

#include <string>

// The programs write their Japanese messages as Shift_JIS bytes. Where the reader of a stream
// expects Unicode instead (a UTF-8 terminal, a Windows console), the text is converted with
// this table of the characters the messages use; no converter is needed at run time.
namespace shiftJis {

// `text` as Unicode: ASCII bytes as they are, each character of the table as its code point,
// and any other byte or pair of bytes as U+FFFD.
std::u32string decode(const std::string& text);

// The same, encoded as UTF-8 and as UTF-16.
std::string toUtf8(const std::string& text);
std::u16string toUtf16(const std::string& text);

}  // namespace shiftJis
