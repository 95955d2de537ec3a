// marlsplit cuts ImageDisk files and raw images as it cuts D88 files, and combines dumps of one
// disk whatever container holds each.
// Each runs the built program in a fresh folder and checks its streams, its exit status and
// every file it leaves, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testimages/flux_builder.h"
#include "testimages/imd_builder.h"
#include "tests/support/marlsplit_e2e.h"
#include "tests/support/test_support.h"

namespace {

using namespace marlsplitE2e;

// An ImageDisk dump of disk A whose MA100 lacks its first sector's data, and a D88 dump that
// holds it, make MA100 whole in either order.
TEST_F(CutTest, AnImageDiskDumpAndAD88DumpCombine) {
  const Image a = d88Build::setDisk(0);
  imdBuild::File lacking = imdBuild::fileOf(a);
  for (imdBuild::Track& track : lacking.tracks) {
    if (track.cylinder == 35 && track.head == 1) {
      track.sectors[0].code = 0x00;
    }
  }
  struct Case {
    std::vector<std::string> inputs;
    std::vector<std::string> err;
  };
  const Case cases[] = {
      {{"a.imd", "a.d88"},
       {notWholeLine("MA100", "track 71 sector 1 missing", 1024, 5120),
        "marlsplit: MA100: track 71 sector 1 has no data mark in the dump",
        "marlsplit: MA100: whole, cut again from image 0 of a.d88"}},
      {{"a.d88", "a.imd"},
       {"marlsplit: MA100: whole; track 71 sector 1 taken from image 0 of a.d88"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.front());
    TempDir dir;
    const Files inputs = {{"a.imd", lacking.bytes()}, {"a.d88", a.bytes()}};
    for (const auto& [name, bytes] : inputs) {
      testSupport::writeFile(dir.work() / name, bytes);
    }
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, c.inputs);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, linesOf(joined({linesOfDisk(0), linesOfDisk(0)})));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files expected = filesOfDisk(a, 0);
    expected.insert(inputs.begin(), inputs.end());
    EXPECT_EQ(testSupport::filesIn(dir.work()), expected);
  }
}

// The whole set as one raw file cuts every file of every disk, as the sample set does.
TEST_F(CutTest, ARawImageOfTheSetCutsEveryDisk) {
  std::vector<Bytes> disks;
  std::vector<std::vector<std::string>> lines;
  Files expected;
  for (int number = 0; number <= diskSet::highestCutDisk; ++number) {
    const Image disk = d88Build::setDisk(number);
    disks.push_back(imdBuild::rawOf(disk));
    lines.push_back(linesOfDisk(number));
    const Files files = filesOfDisk(disk, number);
    expected.insert(files.begin(), files.end());
  }
  const Bytes raw = d88Build::concatenate(disks);
  testSupport::writeFile(temp.work() / "set.img", raw);
  const RunResult result = run({"set.img"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(joined(lines)));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(expected.size(), 82u);
  expected["set.img"] = raw;
  EXPECT_EQ(testSupport::filesIn(temp.work()), expected);
}

// A SuperCard Pro capture of disk A whose second revolution reads MA100's first sector bad:
// each revolution is cut as a dump of the disk, and the last takes the sector from the first,
// saying so; every file is the disk's. An HFE file of the disk cuts the same files.
TEST_F(CutTest, TheRevolutionsOfACaptureCombine) {
  const Image a = d88Build::setDisk(0);
  fluxBuild::Capture capture;
  capture.badReads = {fluxBuild::BadRead{71, 1, 1, false}};
  const Bytes scp = fluxBuild::scpOf(a, capture);
  testSupport::writeFile(temp.work() / "a.scp", scp);
  const RunResult result = run({"a.scp"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(joined({linesOfDisk(0), linesOfDisk(0)})));
  EXPECT_EQ(
      result.err,
      linesOf({"marlsplit: MA100: whole; track 71 sector 1 taken from revolution 1 of a.scp"}));
  Files expected = filesOfDisk(a, 0);
  expected["a.scp"] = scp;
  EXPECT_EQ(testSupport::filesIn(temp.work()), expected);

  TempDir other;
  const Bytes hfe = fluxBuild::hfeOf(a);
  testSupport::writeFile(other.work() / "a.hfe", hfe);
  const RunResult fromHfe = testSupport::runProgram(MARLSPLIT_EXE, other, {"a.hfe"});
  EXPECT_EQ(fromHfe.status, 0);
  EXPECT_EQ(fromHfe.out, linesOf(linesOfDisk(0)));
  EXPECT_EQ(fromHfe.err, "");
  expected.erase("a.scp");
  expected["a.hfe"] = hfe;
  EXPECT_EQ(testSupport::filesIn(other.work()), expected);
}

}  // namespace
