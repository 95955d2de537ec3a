// What d88probe shows of an input, read through a source that fails on purpose.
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
      const bool read = checkReadInFull(probe.facts());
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

}  // namespace
