/*
 * Decodes one UTF-8 character: the lead byte gives the length and top bits, each continuation byte
 * adds six more, and the result is range-checked.
 */
#include "console/utf8.h"

std::size_t decodeUtf8(const unsigned char* text, char32_t& point) {
  std::size_t length = 0;
  if (text[0] < 0x80) {
    point = text[0];
    return 1;
  }
  if (text[0] >= 0xC2 && text[0] <= 0xDF) {
    length = 2;
    point = text[0] & 0x1Fu;
  } else if (text[0] >= 0xE0 && text[0] <= 0xEF) {
    length = 3;
    point = text[0] & 0x0Fu;
  } else if (text[0] >= 0xF0 && text[0] <= 0xF4) {
    length = 4;
    point = text[0] & 0x07u;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A terminating zero fails this test too, so a cut-off character is never read past its end.
    if ((text[i] & 0xC0u) != 0x80u) {
      return 0;
    }
    point = point << 6 | (text[i] & 0x3Fu);
  }
  // Indexed by length: E0 80 80 gives point 0, below 0x800, and is refused as overlong.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed =
      point >= smallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
  return wellFormed ? length : 0;
}
