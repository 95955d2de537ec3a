// Replays through every fuzz target the inputs the fuzzer starts from and the inputs that show
// a fault (fuzz/regressions): each target's checks of what must hold all hold. Under the
// sanitizer build, a read out of bounds or undefined behaviour shows here too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_targets.h"
#include "fuzz/seed_corpus.h"
#include "tests/support/test_support.h"

namespace {

void replay(const d88Build::Bytes& bytes) {
  EXPECT_EQ(fuzzTargets::scanAndRecognise(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(fuzzTargets::cutOneImage(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(fuzzTargets::listSectors(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(fuzzTargets::readImageDisk(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(fuzzTargets::readZip(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(fuzzTargets::readFluxCapture(bytes.data(), bytes.size()), 0);
}

TEST(FuzzRegressionTest, SeedInputs) {
  for (const auto& [name, bytes] : seedInputs()) {
    SCOPED_TRACE(name);
    replay(bytes);
  }
}

TEST(FuzzRegressionTest, InputsThatShowAFault) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(REGRESSIONS_DIR)) {
    if (entry.is_regular_file() && entry.path().filename() != "README") {
      SCOPED_TRACE(entry.path().string());
      replay(testSupport::readFile(entry.path()));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0) << "nothing to replay in " << REGRESSIONS_DIR;
}

}  // namespace
