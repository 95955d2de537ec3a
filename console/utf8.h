#pragma once

#include <cstddef>

// The length of the well-formed UTF-8 character at `text` (1 to 4), with its code point in
// `point`; 0 when the bytes there are not one (a stray or missing continuation byte, an overlong
// form, a surrogate, a point past U+10FFFF). `text` ends at its first zero byte. Bytes may be
// char or unsigned char, so that sentences are read when the program is compiled, too.
template <typename Byte>
constexpr std::size_t decodeUtf8(const Byte* text, char32_t& point) {
  const auto byteAt = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t length = 0;
  if (byteAt(0) < 0x80) {
    point = byteAt(0);
    return 1;
  }
  if (byteAt(0) >= 0xC2 && byteAt(0) <= 0xDF) {
    length = 2;
    point = byteAt(0) & 0x1Fu;
  } else if (byteAt(0) >= 0xE0 && byteAt(0) <= 0xEF) {
    length = 3;
    point = byteAt(0) & 0x0Fu;
  } else if (byteAt(0) >= 0xF0 && byteAt(0) <= 0xF4) {
    length = 4;
    point = byteAt(0) & 0x07u;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byteAt(i) & 0xC0u) != 0x80u) {
      return 0;
    }
    point = point << 6 | (byteAt(i) & 0x3Fu);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed =
      point >= smallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
  return wellFormed ? length : 0;
}
