// How d88probe's JSON document writes names (plain ASCII, whatever bytes a name holds), the
// fixed codes of its enumerations, and what it says of the run at its close.
#include "probe/json_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "io/archive_kind.h"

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

// Each value of an enumeration has a code of its own, the same from one release to the next.
TEST(ProbeJsonTest, GivesEnumerationsFixedCodes) {
  using recognition::Verdict;
  const std::vector<std::pair<const char*, std::string>> codes = {
      {archiveCodeOf("a zip archive"), "zip"},
      {archiveCodeOf("an LZH archive"), "lzh"},
      {archiveCodeOf("a 7z archive"), "7z"},
      {archiveCodeOf("a RAR archive"), "rar"},
      {archiveCodeOf("a gzip file"), "gzip"},
      {archiveCodeOf("a tar archive"), "archive"},
      {jsonReport::stateCode(SectorState::missing), "missing"},
      {jsonReport::stateCode(SectorState::shortData), "short"},
      {jsonReport::stateCode(SectorState::unreadable), "unreadable"},
      {jsonReport::stateCode(SectorState::markedBad), "marked-bad"},
      {jsonReport::stateCode(SectorState::deletedData), "deleted-data"},
      {jsonReport::stateCode(SectorState::taken), "taken"},
      {jsonReport::markCode(0xA0), "id-crc"},
      {jsonReport::markCode(0xB0), "data-crc"},
      {jsonReport::markCode(0xE0), "no-address-mark"},
      {jsonReport::markCode(0xF0), "no-data-mark"},
      {jsonReport::markCode(0x20), "other"},
      {jsonReport::recognitionCode(Verdict::recognised), "recognised"},
      {jsonReport::recognitionCode(Verdict::noTrack), "no-track"},
      {jsonReport::recognitionCode(Verdict::trackOutside), "track-outside"},
      {jsonReport::recognitionCode(Verdict::noIdSector), "no-id-sector"},
      {jsonReport::recognitionCode(Verdict::zeroCountFirst), "zero-count-first"},
      {jsonReport::recognitionCode(Verdict::idSectorEmpty), "id-sector-empty"},
      {jsonReport::recognitionCode(Verdict::numberAbove), "number-above"},
      {jsonReport::recognitionCode(Verdict::numberMarkedBad), "number-marked-bad"},
  };
  for (const auto& [code, expected] : codes) {
    EXPECT_EQ(code, expected);
  }
}

// The close of the document says which disks of the set, A to G, the run found and which it
// did not, in letter order; disk H is no part of the set's completeness.
TEST(ProbeJsonTest, ClosesWithTheDisksOfTheSetFoundAndMissing) {
  const auto disks = [](const std::vector<std::int32_t>& numbers) {
    std::vector<CombinedDisk> found;
    for (const std::int32_t number : numbers) {
      found.push_back({number, 1, {}});
    }
    return found;
  };
  const auto combined = [](const std::string& letters) {
    std::string text;
    for (const char letter : letters) {
      text += std::string(text.empty() ? "" : ", ") + "{\"disk\": \"" + letter +
              "\", \"dumps\": 1, \"files\": []}";
    }
    return "\n], \"combined\": [" + text + "], ";
  };
  struct ClosingCase {
    std::vector<std::int32_t> numbers;
    std::string closing;
  };
  const std::vector<ClosingCase> cases = {
      {{},
       combined("") +
           "\"disks_found\": [], \"disks_missing\": [\"A\", \"B\", \"C\", \"D\", \"E\", \"F\", "
           "\"G\"], \"complete\": false}\n"},
      {{1, 0},
       combined("BA") +
           "\"disks_found\": [\"A\", \"B\"], \"disks_missing\": [\"C\", \"D\", \"E\", \"F\", "
           "\"G\"], \"complete\": false}\n"},
      {{6, 5, 4, 3, 2, 1},
       combined("GFEDCB") +
           "\"disks_found\": [\"B\", \"C\", \"D\", \"E\", \"F\", \"G\"], \"disks_missing\": "
           "[\"A\"], \"complete\": false}\n"},
      {{0, 1, 2, 3, 4, 5, 6},
       combined("ABCDEFG") + "\"disks_found\": [\"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\"], "
                             "\"disks_missing\": [], \"complete\": true}\n"},
  };
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(c.closing);
    EXPECT_EQ(jsonReport::closingOf(disks(c.numbers)), c.closing);
  }
}

}  // namespace
