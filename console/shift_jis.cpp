#include "console/shift_jis.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "console/utf8.h"
#include "texts/japanese.h"

namespace shiftJis {

namespace {

struct Character {
  std::uint16_t shiftJis;  // lead byte, then trail byte
  std::uint16_t unicode;   // every one lies below U+10000
};

// Every double-byte character of code page 932 but the user-defined ones, in Shift_JIS order.
constexpr Character table[] = {
#include "console/shift_jis_table.inc"
};

constexpr char32_t replacement = 0xFFFD;

// A character of the programs' own sentences, with its code.
struct Known {
  char32_t point;
  std::uint16_t shiftJis;
};

// The characters of the programs' own Japanese sentences, sorted by code point, made when the
// program is compiled: converting them touches this small table and not the large one.
struct KnownCharacters {
  Known characters[256];
  std::size_t count;
};

constexpr KnownCharacters knownCharactersOf(const char* const* sentences, std::size_t count) {
  KnownCharacters known{};
  for (std::size_t s = 0; s < count; ++s) {
    for (const char* at = sentences[s]; *at != '\0';) {
      char32_t point = 0;
      const std::size_t length = decodeUtf8(at, point);
      at += length > 0 ? length : 1;
      std::size_t place = 0;
      while (place < known.count && known.characters[place].point < point) {
        ++place;
      }
      if (length == 0 || point < 0x80 ||
          (place < known.count && known.characters[place].point == point)) {
        continue;
      }
      std::uint16_t code = 0;
      for (const Character& character : table) {
        if (character.unicode == point) {
          code = character.shiftJis;
          break;
        }
      }
      for (std::size_t i = known.count; i > place; --i) {
        known.characters[i] = known.characters[i - 1];
      }
      known.characters[place] = {point, code};
      ++known.count;
    }
  }
  return known;
}

constexpr KnownCharacters known =
    knownCharactersOf(japanese::everySentence, std::size(japanese::everySentence));

// The Shift_JIS code of `point`, found among the known characters first; 0 when it has none.
std::uint16_t codeOf(char32_t point) {
  const Known* found = std::lower_bound(
      known.characters, known.characters + known.count, point,
      [](const Known& character, char32_t wanted) { return character.point < wanted; });
  if (found != known.characters + known.count && found->point == point) {
    return found->shiftJis;
  }
  const Character* inTable =
      std::find_if(std::begin(table), std::end(table),
                   [point](const Character& character) { return character.unicode == point; });
  return inTable != std::end(table) ? inTable->shiftJis : 0;
}

// Lead bytes of double-byte characters in Shift_JIS.
bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Half-width katakana, one byte each: U+FF61 to U+FF9F.
bool isHalfWidthKatakana(unsigned char byte) {
  return byte >= 0xA1 && byte <= 0xDF;
}

char32_t lookUp(unsigned char lead, unsigned char trail) {
  const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
  const Character* found = std::lower_bound(
      std::begin(table), std::end(table), code,
      [](const Character& character, std::uint16_t wanted) { return character.shiftJis < wanted; });
  return found != std::end(table) && found->shiftJis == code ? found->unicode : replacement;
}

}  // namespace

bool isDoubleByteCharacter(unsigned char lead, unsigned char trail) {
  return isLeadByte(lead) && lookUp(lead, trail) != replacement;
}

bool isSingleByteCharacter(unsigned char byte) {
  return (byte >= 0x20 && byte <= 0x7E) || isHalfWidthKatakana(byte);
}

std::u32string decode(const std::string& text) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      decoded += static_cast<char32_t>(byte);
    } else if (isHalfWidthKatakana(byte)) {
      decoded += static_cast<char32_t>(0xFF61 + (byte - 0xA1));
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

std::string fromUtf8(const std::string& text) {
  std::string encoded;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  for (std::size_t i = 0; i < text.size();) {
    char32_t point = 0;
    const std::size_t length = decodeUtf8(bytes + i, point);
    i += length > 0 ? length : 1;
    if (length == 0) {
      encoded += '?';
    } else if (point < 0x80) {
      encoded += static_cast<char>(point);
    } else if (point >= 0xFF61 && point <= 0xFF9F) {
      encoded += static_cast<char>(0xA1 + (point - 0xFF61));
    } else if (const std::uint16_t code = codeOf(point)) {
      encoded += static_cast<char>(code >> 8);
      encoded += static_cast<char>(code & 0xFF);
    } else {
      encoded += '?';
    }
  }
  return encoded;
}

}  // namespace shiftJis
