// The conversion of the programs' Japanese lines for readers that expect Unicode, and which
// terminals expect it.
#include <gtest/gtest.h>

#include <string>

#include "messages.h"
#include "platform/console.h"
#include "shift_jis.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// `text` converted from Shift_JIS (code page 932) to UTF-16 by the system's own converter.
std::u16string systemUtf16(const std::string& text) {
#ifdef _WIN32
  std::wstring wide(text.size(), L'\0');
  const int length =
      MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          wide.data(), static_cast<int>(wide.size()));
  EXPECT_GT(length, 0);
  wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return std::u16string(wide.begin(), wide.end());
#else
  iconv_t converter = iconv_open("UTF-16LE", "CP932");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in = text;
  std::string out(text.size() * 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  EXPECT_NE(iconv(converter, &from, &left, &to, &room), static_cast<std::size_t>(-1));
  iconv_close(converter);
  std::u16string result;
  for (std::size_t i = 0; i + 1 < out.size() - room; i += 2) {
    result += static_cast<char16_t>(static_cast<unsigned char>(out[i]) |
                                    static_cast<unsigned char>(out[i + 1]) << 8);
  }
  return result;
#endif
}

TEST(ShiftJisTest, EveryMessageConvertsAsTheSystemConvertsIt) {
  for (const char* message : {messages::cannotOpen, messages::diskRecognised, messages::usage}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(shiftJis::toUtf16(message), systemUtf16(message));
  }
}

TEST(ShiftJisTest, TheLinesReadAsJapanese) {
  EXPECT_EQ(shiftJis::toUtf8(messages::cannotOpen),
            "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE3\x82\xAA\xE3\x83\xBC"
            "\xE3\x83\x97\xE3\x83\xB3\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"
            ".\n");  // ファイルをオープンできません.
  EXPECT_EQ(shiftJis::toUtf8("Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n"),
            "Disk A \xE3\x82\x92\xE8\xAA\x8D\xE8\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3"
            "\x81\x9F.\n");  // Disk A を認識しました.
}

TEST(ShiftJisTest, WhatTheTableDoesNotHoldBecomesAReplacementCharacter) {
  struct Case {
    std::string text;
    std::u32string expected;
  };
  const Case cases[] = {
      {"\x88\x9F", U"\uFFFD"},    // 亜, a character outside the messages
      {"a\x82", U"a\uFFFD"},      // a lead byte at the end
      {"\xA0z", U"\uFFFDz"},      // a byte that leads nothing
      {"\x82\xF0!", U"\u3092!"},  // を
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shiftJis::decode(c.text), c.expected);
  }
}

TEST(LocaleTest, TheFirstSettingThatIsSetDecidesWhetherATerminalTakesUtf8) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "ja_JP.utf8", true},
      {nullptr, nullptr, "ja_JP.SJIS", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "C.UTF-8", false},  // LC_ALL overrides the others
      {"en_US.UTF-8", "C", "C", true},
      {nullptr, "C", "C.UTF-8", false},  // LC_CTYPE overrides LANG
      {"", "", "de_DE.UTF-8", true},     // empty settings count as unset
      {"", "POSIX", "de_DE.UTF-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcCtype ? c.lcCtype : "-") << " / "
                 << (c.lang ? c.lang : "-"));
    EXPECT_EQ(platform::console::localeIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8);
  }
}

}  // namespace
