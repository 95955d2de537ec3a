// Runs the built program in a fresh directory and checks its streams, its exit status and
// every file it leaves, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "test_support.h"

namespace {

using d88build::Bytes;
using d88build::Image;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string usageLine = "Usage: marlsplit [d88file]";
const std::string cannotOpenLine =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1.";

std::string recognisedLine(char letter) {
  return std::string("Disk ") + letter + " \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";
}

class MarlsplitTest : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) {
    return testing_support::runProgram(MARLSPLIT_EXE, temp, args);
  }

  // Writes `bytes` as input.d88 in the working directory and runs the program on it.
  RunResult runOn(const Bytes& bytes) {
    testing_support::writeFile(temp.work() / "input.d88", bytes);
    input = bytes;
    return run({"input.d88"});
  }

  // The program left nothing in the directory but its input.
  void expectOnlyTheInputLeft() {
    const auto files = testing_support::filesIn(temp.work());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "input.d88");
    EXPECT_EQ(files.begin()->second, input);
  }

  std::string lines(const std::vector<std::string>& texts) const {
    std::string result;
    for (const std::string& text : texts) {
      result += text + testing_support::newline();
    }
    return result;
  }

  TempDir temp;
  Bytes input;
};

TEST_F(MarlsplitTest, AnythingButOneArgumentPrintsTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a.d88", "b.d88"}}) {
    SCOPED_TRACE(args.size());
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, lines({usageLine}));
    EXPECT_TRUE(testing_support::filesIn(temp.work()).empty());
  }
}

TEST_F(MarlsplitTest, AnInputThatCannotBeOpenedIsReported) {
  std::filesystem::create_directory(temp.work() / "folder.d88");
  for (const char* path : {"missing.d88", "folder.d88"}) {
    SCOPED_TRACE(path);
    const RunResult result = run({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, lines({cannotOpenLine}));
  }
}

TEST_F(MarlsplitTest, FilesWithoutAnImageProduceNothing) {
  for (const Bytes& bytes : {Bytes{}, Bytes(100, 0x5A)}) {
    SCOPED_TRACE(bytes.size());
    const RunResult result = runOn(bytes);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    expectOnlyTheInputLeft();
  }
}

Image diskWithoutIdTrack() {
  Image image = d88build::setDisk(0);
  image.tracks.erase(79);
  return image;
}

Image diskWithoutIdSector() {
  Image image = d88build::setDisk(0);
  image.tracks[79].pop_back();
  return image;
}

Image diskWithIdSizeCode(std::uint8_t n) {
  Image image = d88build::setDisk(0);
  image.tracks[79].back().n = n;
  return image;
}

TEST_F(MarlsplitTest, UnrecognisedImagesAreSkippedInSilence) {
  const std::vector<std::pair<const char*, Image>> cases = {
      {"disk number 8", d88build::setDisk(8)},
      {"disk number 255", d88build::setDisk(255)},
      {"no track 79", diskWithoutIdTrack()},
      {"no sector 5 on track 79", diskWithoutIdSector()},
      {"sector 5 of track 79 with N 2", diskWithIdSizeCode(2)},
  };
  for (const auto& [what, image] : cases) {
    SCOPED_TRACE(what);
    const RunResult result = runOn(image.bytes());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    expectOnlyTheInputLeft();
  }
}

TEST_F(MarlsplitTest, DiskHIsRecognisedAndCutsNothing) {
  const RunResult result = runOn(d88build::setDisk(7).bytes());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, lines({recognisedLine('H')}));
  EXPECT_EQ(result.err, "");
  expectOnlyTheInputLeft();
}

TEST_F(MarlsplitTest, EveryImageOfTheFileIsVisitedInOrder) {
  // An unrecognised image between two recognised ones does not stop the pass, and a
  // recognised disk after one that was not keeps nothing of the earlier read.
  const RunResult result = runOn(d88build::concatenate({d88build::setDisk(7).bytes(),
                                                        diskWithoutIdSector().bytes(),
                                                        d88build::setDisk(9).bytes(),
                                                        d88build::setDisk(7).bytes()}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, lines({recognisedLine('H'), recognisedLine('H')}));
  EXPECT_EQ(result.err, "");
}

}  // namespace
