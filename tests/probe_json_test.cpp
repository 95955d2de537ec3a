// How d88probe's JSON document writes names: plain ASCII, whatever bytes a name holds.
#include "probe/json_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QuoteCase {
  std::string text;
  std::string json;
};

TEST(ProbeJsonTest, QuotesAPathAsAsciiWithStrayBytesAsLoneSurrogates) {
  const std::vector<QuoteCase> cases = {
      {"set.d88", "\"set.d88\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      // Control characters, DEL and C1 controls as \u00XX.
      {"\x01\t\n\x1F\x7F\xC2\x85", "\"\\u0001\\u0009\\u000A\\u001F\\u007F\\u0085\""},
      {"\xC3\xA9t\xC3\xA9", "\"\\u00E9t\\u00E9\""},  // été
      {"\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF",
       "\"\\u30C7\\u30A3\\u30B9\\u30AF\""},        // ディスク
      {"\xF0\x9F\x8E\x8C", "\"\\uD83C\\uDF8C\""},  // U+1F38C, a pair
      // Bytes that are no UTF-8: a stray continuation, a lead without its continuation, an
      // overlong form, a surrogate, a byte never used.
      {"a\x80z", "\"a\\uDC80z\""},
      {"\xE3\x83z", "\"\\uDCE3\\uDC83z\""},
      {"\xC0\xAF", "\"\\uDCC0\\uDCAF\""},
      {"\xE0\x82\x80", "\"\\uDCE0\\uDC82\\uDC80\""},             // U+0080 in three bytes
      {"\xF4\x90\x80\x80", "\"\\uDCF4\\uDC90\\uDC80\\uDC80\""},  // past U+10FFFF
      {"\xED\xA0\x80", "\"\\uDCED\\uDCA0\\uDC80\""},
      {"\xFF", "\"\\uDCFF\""},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(jsonReport::quotedUtf8(c.text), c.json);
  }
}

TEST(ProbeJsonTest, QuotesAShiftJisNameAsAsciiWithStrayBytesAsLoneSurrogates) {
  const std::vector<QuoteCase> cases = {
      {"MARL DISK A", "\"MARL DISK A\""},
      {"\x83\x7D\x81\x5B\x83\x8B", "\"\\u30DE\\u30FC\\u30EB\""},  // マール
      {"\xB1", "\"\\uFF71\""},                                    // half-width ｱ
      {"\x83\x5C", "\"\\u30BD\""},  // ソ, its second byte a backslash in ASCII
      {"\"\\\x01", "\"\\\"\\\\\\u0001\""},
      // A lead byte without its second byte, and a byte that is no character.
      {"\x83", "\"\\uDC83\""},
      {"A\x81 z\xFD", "\"A\\uDC81 z\\uDCFD\""},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(jsonReport::quotedShiftJis(c.text), c.json);
  }
}

}  // namespace
