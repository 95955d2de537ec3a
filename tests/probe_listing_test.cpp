// What d88probe shows of an input, read through a source that fails on purpose.
#include "listing.h"

#include <gtest/gtest.h>

#include <string>

#include "d88_builder.h"
#include "test_support.h"

namespace {

// An input that cannot be read in full is said to be so, and the probe fails, whatever it
// could show of the rest.
TEST(ProbeListingTest, AnInputThatCannotBeReadInFullFailsTheProbe) {
  const d88Build::Bytes bytes = d88Build::setDisk(0).bytes();
  for (const bool lasting : {true, false}) {
    SCOPED_TRACE(lasting ? "a lasting error" : "an error a retry gets past");
    // In track 71, where MA100 lies.
    testSupport::FailingSource source(bytes, 688 + 71 * 5 * 1040 + 100, 688 + 71 * 5 * 1040 + 101,
                                      lasting);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const FileFacts facts = factsOf("input.d88", source, false);
    printListing(facts, Reader::script);
    const bool read = checkReadInFull(facts);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, !lasting);
    EXPECT_EQ(err, lasting ? "d88probe: cannot read input.d88: " +
                                 std::make_error_code(std::errc::io_error).message() + "\n"
                           : "");
  }
}

}  // namespace
