#include "shift_jis.h"

#include <cstdint>

namespace shiftJis {

namespace {

struct Character {
  std::uint16_t shiftJis;  // lead byte, then trail byte
  char32_t unicode;
};

// Every double-byte character of the messages, in Shift_JIS order.
constexpr Character table[] = {
    {0x815B, 0x30FC},  // ー
    {0x82AB, 0x304D},  // き
    {0x82B5, 0x3057},  // し
    {0x82B9, 0x305B},  // せ
    {0x82BD, 0x305F},  // た
    {0x82C5, 0x3067},  // で
    {0x82DC, 0x307E},  // ま
    {0x82F0, 0x3092},  // を
    {0x82F1, 0x3093},  // ん
    {0x8340, 0x30A1},  // ァ
    {0x8343, 0x30A4},  // イ
    {0x8349, 0x30AA},  // オ
    {0x8374, 0x30D5},  // フ
    {0x8376, 0x30D7},  // プ
    {0x838B, 0x30EB},  // ル
    {0x8393, 0x30F3},  // ン
    {0x8EAF, 0x8B58},  // 識
    {0x9446, 0x8A8D},  // 認
};

constexpr char32_t replacement = 0xFFFD;

// Lead bytes of double-byte characters in Shift_JIS.
bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

char32_t lookUp(unsigned char lead, unsigned char trail) {
  const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
  for (const Character& character : table) {
    if (character.shiftJis == code) {
      return character.unicode;
    }
  }
  return replacement;
}

}  // namespace

std::u32string decode(const std::string& text) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      decoded += static_cast<char32_t>(byte);
    } else if (isLeadByte(byte) && i + 1 < text.size()) {
      decoded += lookUp(byte, static_cast<unsigned char>(text[++i]));
    } else {
      decoded += replacement;
    }
  }
  return decoded;
}

std::string toUtf8(const std::string& text) {
  std::string encoded;
  // Every code point of the table and U+FFFD lie below U+10000: at most three bytes.
  for (const char32_t point : decode(text)) {
    if (point < 0x80) {
      encoded += static_cast<char>(point);
    } else if (point < 0x800) {
      encoded += static_cast<char>(0xC0 | (point >> 6));
      encoded += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      encoded += static_cast<char>(0xE0 | (point >> 12));
      encoded += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      encoded += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return encoded;
}

std::u16string toUtf16(const std::string& text) {
  std::u16string encoded;
  for (const char32_t point : decode(text)) {
    encoded += static_cast<char16_t>(point);
  }
  return encoded;
}

}  // namespace shiftJis
