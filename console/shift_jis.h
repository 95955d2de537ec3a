#pragma once

#include <string>

// The programs write their Japanese messages into files and pipes as Shift_JIS bytes, and disk
// images carry names in Shift_JIS. Both ways are converted with the table of code page 932 the
// program holds (shift_jis_table.inc); no converter is needed at run time.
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

// UTF-8 `text` as Shift_JIS: ASCII as it is, half-width katakana in one byte, each character of
// the table in its two bytes (of two for one character, the first), and any other as "?".
std::string fromUtf8(const std::string& text);

}  // namespace shiftJis
