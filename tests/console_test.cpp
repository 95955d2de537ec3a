// The conversion of the programs' Japanese lines for readers that expect Unicode, and which
// terminals expect it; what a window of its own says and the order dropped files are taken in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shift_jis.h"
#include "platform/launch.h"
#include "platform/streams.h"
#include "texts/english.h"
#include "texts/japanese.h"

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

// Every Japanese sentence the programs hold becomes Shift_JIS that the system's own converter
// reads back as the same sentence.
TEST(ShiftJisTest, EveryMessageConvertsAsTheSystemConvertsIt) {
  for (const char* message :
       {japanese::cannotOpen, japanese::diskRecognised, japanese::notWholeCombinedVerdict,
        japanese::inputWithoutDisk, japanese::pressEnter, english::usage}) {
    SCOPED_TRACE(message);
    const std::string bytes = shiftJis::fromUtf8(message);
    EXPECT_EQ(shiftJis::toUtf8(bytes), message);
    EXPECT_EQ(shiftJis::toUtf16(bytes), systemUtf16(bytes));
  }
}

// The lines scripts have long matched are the very bytes they were.
TEST(ShiftJisTest, TheLinesAreTheBytesTheyWere) {
  EXPECT_EQ(
      shiftJis::fromUtf8(japanese::cannotOpen),
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
      "\x82\xDC\x82\xB9\x82\xF1.\n");
  EXPECT_EQ(shiftJis::fromUtf8("Disk A を認識しました.\n"),
            "Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n");
  EXPECT_EQ(shiftJis::fromUtf8("ｱ\xFFé"), "\xB1??")
      << "half-width, a stray byte, no such character";
}

// The one character the system's converter makes of the two bytes, or 0 when it makes none
// (not a character, or a user-defined one, in the private use area).
char16_t systemCharacter(unsigned char lead, unsigned char trail) {
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
#ifdef _WIN32
  wchar_t wide[4] = {};
  const int length = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, 2, wide, 4);
  const char16_t unit = length == 1 ? static_cast<char16_t>(wide[0]) : u'\0';
#else
  iconv_t converter = iconv_open("UTF-16LE", "CP932");
  char* from = const_cast<char*>(bytes);
  char out[8] = {};
  char* to = out;
  std::size_t left = 2, room = sizeof out;
  const bool converted = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  const char16_t unit = converted && room == sizeof out - 2
                            ? static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                    static_cast<unsigned char>(out[1]) << 8)
                            : u'\0';
#endif
  return unit >= 0xE000 && unit <= 0xF8FF ? u'\0' : unit;
}

TEST(ShiftJisTest, EveryDoubleByteCharacterConvertsAsTheSystemConvertsIt) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char16_t expected =
          systemCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      const std::string text = {static_cast<char>(lead), static_cast<char>(trail)};
      SCOPED_TRACE(testing::Message() << std::hex << lead << ' ' << trail);
      EXPECT_EQ(shiftJis::isDoubleByteCharacter(static_cast<unsigned char>(lead),
                                                static_cast<unsigned char>(trail)),
                expected != u'\0');
      if (expected != u'\0') {
        ++characters;
        EXPECT_EQ(shiftJis::toUtf16(text), std::u16string(1, expected));
      }
    }
  }
  EXPECT_GT(characters, 7000);
}

TEST(ShiftJisTest, WhatTheTableDoesNotHoldBecomesAReplacementCharacter) {
  struct Case {
    std::string text;
    std::u32string expected;
  };
  const Case cases[] = {
      {"\x88\x9F", U"\u4E9C"},        // 亜, a character outside the messages
      {"\xF0\x40", U"\uFFFD"},        // a user-defined character
      {"\xB1\xDF", U"\uFF71\uFF9F"},  // half-width katakana
      {"a\x82", U"a\uFFFD"},          // a lead byte at the end
      {"\xA0z", U"\uFFFDz"},          // a byte that leads nothing
      {"\x82\xF0!", U"\u3092!"},      // を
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
    EXPECT_EQ(platform::streams::localeIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8);
  }
}

// Dropped onto either program, files are taken in the order of their names' bytes, whichever was
// clicked.
TEST(LaunchTest, TakesDroppedFilesInTheOrderOfTheirNames) {
  const std::vector<const char*> given = {"b.d88", "\xE3\x81\x82.d88", "B.d88", "a.d88",
                                          "C:\\dumps\\z.d88"};
  EXPECT_EQ(launch::inDropOrder(given),
            (std::vector<const char*>{given[2], given[4], given[3], given[0], given[1]}));
}

// A double-click with no file says what dropping files onto the program does, in Japanese first,
// naming the program as its file is named.
TEST(LaunchTest, ADoubleClickWithoutFilesSaysWhatDroppingThemDoes) {
  for (const char* program :
       {"C:\\Program Files\\marlsplit\\d88probe.exe", "d88probe.exe", "/opt/x/d88probe.exe"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(
        launch::dropHint(program, japanese::probeDropFiles, english::probeDropFiles),
        "d88probe.exe にひとつまたは複数の .d88 ファイルをドロップすると、中身を表示します。\n"
        "Drop one or several .d88 files onto d88probe.exe to see what they hold.\n");
  }
  EXPECT_EQ(
      launch::dropHint("C:\\x\\marlsplit.exe", japanese::dropFiles, english::dropFiles),
      "marlsplit.exe に .d88 ファイルをドロップすると、その横に新しいフォルダーを作ってファイルを"
      "切り出します。いくつかのファイルを一緒にドロップすることもできます。\n"
      "Drop .d88 files onto marlsplit.exe: their files are cut into a new folder beside "
      "them. Several files may be dropped together.\n");
}

}  // namespace
