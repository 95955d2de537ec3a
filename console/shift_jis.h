#pragma once

#include <string>

// The programs write their Japanese messages as Shift_JIS bytes, and disk images carry names in
// Shift_JIS. Where the reader of a stream expects Unicode instead (a UTF-8 terminal, a Windows
// console), the text is converted with the table of code page 932 the program holds
// (shift_jis_table.inc); no converter is needed at run time.
namespace shiftJis {

// Whether the byte is a character on its own that shows as text (printable ASCII, half-width
// katakana), and whether the two bytes are one double-byte character of the table.
bool isSingleByteCharacter(unsigned char byte);
bool isDoubleByteCharacter(unsigned char lead, unsigned char trail);

// `text` as Unicode: ASCII bytes as they are, half-width katakana and each character of the
// table as its code point, and any other byte or pair of bytes as U+FFFD.
std::u32string decode(const std::string& text);

// The same, encoded as UTF-8 and as UTF-16.
std::string toUtf8(const std::string& text);
std::u16string toUtf16(const std::string& text);

}  // namespace shiftJis
