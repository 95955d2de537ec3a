// What d88probe shows of an input: to a person and to a script, read through a source that fails
// on purpose, and in a window of its own.
#include "probe/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe/json_report.h"
#include "testimages/d88_builder.h"
#include "tests/support/test_support.h"

namespace {

// An input that cannot be read in full is said to be so, and the probe fails, whatever it
// could show of the rest: in the listing, and as the read error of its JSON entry. The records
// of tracks are read as they are shown, and a read error there counts too.
TEST(ProbeListingTest, AnInputThatCannotBeReadInFullFailsTheProbe) {
  struct FailureCase {
    const char* what;
    d88Build::Bytes bytes;
    std::int64_t failAt;
    bool withTracks;
    bool errorShown;  // when the error lasts
  };
  const std::vector<FailureCase> cases = {
      {"in track 71, where MA100 lies", d88Build::setDisk(0).bytes(), 688 + 71 * 5 * 1040 + 100,
       false, true},
      {"in track 40 of disk H, which only the listing of its tracks reads",
       d88Build::setDisk(7).bytes(), 688 + 40 * 5 * 1040 + 2, true, true},
      {"in track 40 of disk H, its tracks not listed", d88Build::setDisk(7).bytes(),
       688 + 40 * 5 * 1040 + 2, false, false},
  };
  const std::string reason = std::make_error_code(std::errc::io_error).message();
  for (const FailureCase& c : cases) {
    for (const bool lasting : {true, false}) {
      SCOPED_TRACE(std::string(c.what) +
                   (lasting ? ", a lasting error" : ", an error a retry gets past"));
      const bool shown = lasting && c.errorShown;
      testSupport::FailingSource source(c.bytes, c.failAt, c.failAt + 1, lasting);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      run::Run run;
      FileProbe probe("input.d88", source, c.withTracks, run);
      printListing(probe, Reader::script);
      const bool read = checkReadInFull(probe.facts(), Reader::script);
      const std::string err = testing::internal::GetCapturedStderr();
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(read, !shown);
      EXPECT_EQ(err, shown ? "d88probe: cannot read input.d88: " + reason + "\n" : "");

      testSupport::FailingSource again(c.bytes, c.failAt, c.failAt + 1, lasting);
      run::Run runAgain;
      FileProbe probeAgain("input.d88", again, c.withTracks, runAgain);
      testing::internal::CaptureStdout();
      jsonReport::writeEntry(probeAgain, true);
      const std::string entry = testing::internal::GetCapturedStdout();
      EXPECT_NE(entry.find("\"read_error\": " + (shown ? "\"" + reason + "\"" : "null") + "}"),
                std::string::npos)
          << entry;
    }
  }
}

// The listing of a file as a person reads it and as a script does: the path as given or escaped,
// and why an image is no disk in plain words first or as the check saw it alone.
TEST(ProbeListingTest, APersonReadsPathsAsGivenAndReasonsInPlainWordsFirst) {
  d88Build::Image other = d88Build::setDiskWithTracks(0, {79});
  other.tracks[79].back().r = 6;
  const d88Build::Bytes bytes = other.bytes();
  const std::string size = std::to_string(bytes.size());
  // The same image declaring 100 bytes more than the file holds, as a download that stopped.
  other.imageSizeField = static_cast<std::int32_t>(bytes.size() + 100);
  const d88Build::Bytes cutOff = other.bytes();
  // A backslash, quotes, a Japanese character and control characters: C0, and C1 (CSI) in UTF-8.
  const char* path = "dumps\\\"a\"\\\xE3\x81\x82\x01\xC2\x9B.d88";
  const std::string seen =
      "no sector C 39 H 1 R 5 N 3 on track 79; it holds: C 39 H 1 R 1 N 3, C 39 H 1 R 2 N 3, C 39 "
      "H 1 R 3 N 3, C 39 H 1 R 4 N 3, C 39 H 1 R 6 N 3";
  struct ListingCase {
    const char* what;
    Reader reader;
    d88Build::Bytes bytes;
    std::string name;
    std::vector<std::string> recognised;
  };
  const std::vector<ListingCase> cases = {
      {"a person",
       Reader::person,
       bytes,
       "dumps\\\"a\"\\\xE3\x81\x82\\x01\\xC2\\x9B.d88",
       {"  recognised: no",
        "    This image is not a disk of the set (it has no disk-number sector). Is it a disk of "
        "another program?",
        "    " + seen}},
      {"a person, the image cut off",
       Reader::person,
       cutOff,
       "dumps\\\"a\"\\\xE3\x81\x82\\x01\\xC2\\x9B.d88",
       {"  recognised: no",
        "    Image 0 is cut off: 100 of its " + std::to_string(bytes.size() + 100) +
            " bytes are missing; download or copy the file again.",
        "    " + seen}},
      {"a script",
       Reader::script,
       bytes,
       "dumps\\\\\\\"a\\\"\\\\\\xE3\\x81\\x82\\x01\\xC2\\x9B.d88",
       {"  recognised: no, " + seen}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
    run::Run run;
    FileProbe probe(path, source, false, run);
    testing::internal::CaptureStdout();
    printListing(probe, c.reader);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listing.substr(0, listing.find('\n')),
              "file: \"" + c.name + "\", " + size + " bytes, 1 image");
    std::string recognised;
    for (const std::string& line : c.recognised) {
      recognised += line + "\n";
    }
    EXPECT_NE(listing.find("  tracks: 1 present, 0 outside the image\n" + recognised),
              std::string::npos)
        << listing;
  }
}

}  // namespace
