// marlsplit cuts ImageDisk files and raw images as it cuts D88 files, and the disk images of a
// zip in the zip's place, and combines dumps of one disk whatever container holds each.
// Each runs the built program in a fresh folder and checks its streams, its exit status and
// every file it leaves, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testimages/flux_builder.h"
#include "testimages/imd_builder.h"
#include "testimages/zip_builder.h"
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

// The whole set as one raw file, and zipped as most users download it, on a Mac too, cuts every
// file of every disk, as the sample set does.
TEST_F(CutTest, TheSetAsRawImagesOrZippedCutsEveryDisk) {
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
  ASSERT_EQ(expected.size(), 82u);
  // Zipped on a Mac: beside each disk, its metadata as an AppleDouble file under __MACOSX/.
  std::vector<zipBuild::Member> onAMac = {{"set/", {}, false}, {"__MACOSX/", {}, false}};
  for (int number = 0; number <= diskSet::highestCutDisk; ++number) {
    const std::string name = std::string("disk-") + diskSet::diskLetter(number) + ".d88";
    onAMac.push_back({"set/" + name, d88Build::setDisk(number).bytes()});
    onAMac.push_back({"__MACOSX/set/._" + name, {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00}});
  }
  const Files inputs = {{"set.img", d88Build::concatenate(disks)},
                        {"set.zip", zipBuild::sampleSetZip()},
                        {"mac.zip", zipBuild::zipOf(onAMac).bytes}};
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    TempDir dir;
    testSupport::writeFile(dir.work() / name, bytes);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, {name});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, linesOf(joined(lines)));
    EXPECT_EQ(result.err, "");
    Files left = expected;
    left[name] = bytes;
    EXPECT_EQ(testSupport::filesIn(dir.work()), left);
  }
}

// A raw file holds as many disks as a D88 file may hold images, 64: all are read, the last as
// the first. One of 65 disks is cut up to its 64th, and the 65th is not passed over in silence.
TEST_F(CutTest, ARawFileOf64DisksIsReadWholeAndA65thIsSaidUnread) {
  std::vector<Bytes> disks(63, imdBuild::rawOf(d88Build::setDisk(0)));
  const Image b = d88Build::setDisk(1);
  disks.push_back(imdBuild::rawOf(b));
  std::vector<std::vector<std::string>> lines(63, linesOfDisk(0));
  lines.push_back(linesOfDisk(1));
  Files expected = filesOfDisk(d88Build::setDisk(0), 0);
  const Files ofB = filesOfDisk(b, 1);
  expected.insert(ofB.begin(), ofB.end());
  for (const bool sixtyFifth : {false, true}) {
    SCOPED_TRACE(sixtyFifth ? "65 disks" : "64 disks");
    TempDir dir;
    std::vector<Bytes> held = disks;
    if (sixtyFifth) {
      held.push_back(imdBuild::rawOf(d88Build::setDisk(2)));
    }
    const Bytes raw = d88Build::concatenate(held);
    testSupport::writeFile(dir.work() / "set.img", raw);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, {"set.img"});
    EXPECT_EQ(result.out, linesOf(joined(lines)));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, sixtyFifth ? linesOf({"marlsplit: set.img: more than 64 images: only "
                                                "the first 64 are read; more start at offset "
                                                "26,214,400"})
                                     : "");
    Files left = expected;
    left["set.img"] = raw;
    EXPECT_EQ(testSupport::filesIn(dir.work()), left);
  }
}

// A zip's disk images are cut in the order of their names, in the zip's place among the inputs,
// as inputs of their own that combine, and the lines name each as set.zip:NAME.
TEST_F(CutTest, AZipsDiskImagesAreCutInItsPlace) {
  const Image a = d88Build::setDisk(0);
  imdBuild::File lacking = imdBuild::fileOf(a);
  for (imdBuild::Track& track : lacking.tracks) {
    if (track.cylinder == 35 && track.head == 1) {
      track.sectors[0].code = 0x00;
    }
  }
  const Bytes zip =
      zipBuild::zipOf({{"dumps/2-lacking.imd", lacking.bytes()}, {"dumps/1-good.D88", a.bytes()}})
          .bytes;
  const Image c = d88Build::setDisk(2);
  const Files inputs = {{"set.zip", zip}, {"c.d88", c.bytes()}, {"a.imd", lacking.bytes()}};
  for (const auto& [name, bytes] : inputs) {
    testSupport::writeFile(temp.work() / name, bytes);
  }
  const RunResult result = run({"a.imd", "c.d88", "set.zip"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            linesOf(joined({linesOfDisk(0), linesOfDisk(2), linesOfDisk(0), linesOfDisk(0)})));
  EXPECT_EQ(result.err,
            linesOf({notWholeLine("MA100", "track 71 sector 1 missing", 1024, 5120),
                     "marlsplit: MA100: track 71 sector 1 has no data mark in the dump",
                     "marlsplit: MA100: whole, cut again from image 0 of set.zip:dumps/1-good.D88",
                     "marlsplit: MA100: whole; track 71 sector 1 taken from image 0 of "
                     "set.zip:dumps/1-good.D88"}));
  Files expected = filesOfDisk(a, 0);
  const Files ofC = filesOfDisk(c, 2);
  expected.insert(ofC.begin(), ofC.end());
  expected.insert(inputs.begin(), inputs.end());
  EXPECT_EQ(testSupport::filesIn(temp.work()), expected);
}

// A zip that cannot be read is said to be one, with why; a disk image of it that cannot be
// inflated is named alone, and the others are cut. The status is 1.
TEST_F(CutTest, AZipThatCannotBeReadIsSaid) {
  const Image a = d88Build::setDisk(0);
  zipBuild::Zip damaged =
      zipBuild::zipOf({{"disk-A.d88", a.bytes()}, {"disk-B.d88", d88Build::setDisk(1).bytes()}});
  zipBuild::put(damaged.bytes, damaged.entries[1] + 16, 0x12345678, 4);  // its checksum
  // Half of it, as a download that stopped leaves it.
  const Bytes cutOff(damaged.bytes.begin(),
                     damaged.bytes.begin() + static_cast<std::ptrdiff_t>(damaged.bytes.size() / 2));
  struct Case {
    const char* what;
    Bytes zip;
    std::vector<std::string> out;
    std::vector<std::string> err;
    Files files;
  };
  const std::string refused =
      "marlsplit: set.zip is a zip archive whose disk images cannot be read: ";
  const Case cases[] = {
      {"cut off before its directory",
       cutOff,
       {},
       {refused + "its directory is missing: it is cut off or damaged"},
       {}},
      {"no disk image",
       zipBuild::zipOf({{"readme.txt", {'h', 'i'}}}).bytes,
       {},
       {refused + "it holds no .d88, .d77, .imd, .img, .scp or .hfe file"},
       {}},
      {"a name that leads out of its folder",
       zipBuild::zipOf({{"../disk-A.d88", a.bytes()}}).bytes,
       {},
       {refused + "a file's name in it leads out of its folders or holds control codes"},
       {}},
      {"one image damaged",
       damaged.bytes,
       linesOfDisk(0),
       {"marlsplit: cannot read set.zip:disk-B.d88: its compressed data is damaged"},
       filesOfDisk(a, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testSupport::writeFile(dir.work() / "set.zip", c.zip);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, dir, {"set.zip"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(c.out));
    EXPECT_EQ(result.err, linesOf(c.err));
    Files expected = c.files;
    expected["set.zip"] = c.zip;
    EXPECT_EQ(testSupport::filesIn(dir.work()), expected);
  }
}

// A D88 image whose name begins with a zip's signature holds a disk: it is cut as it is.
TEST_F(CutTest, ADiskImageThatBeginsAsAZipDoesIsCutAsItIs) {
  Image e = d88Build::setDisk(4);
  e.name = {'P', 'K', 3, 4};
  const Bytes bytes = e.bytes();
  testSupport::writeFile(temp.work() / "e.d88", bytes);
  const RunResult result = run({"e.d88"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(linesOfDisk(4)));
  EXPECT_EQ(result.err, "");
  Files expected = filesOfDisk(e, 4);
  expected["e.d88"] = bytes;
  EXPECT_EQ(testSupport::filesIn(temp.work()), expected);
}

// A SuperCard Pro capture of disk A whose first or second revolution reads MA100's first sector
// bad: each revolution is cut as a dump of the disk, and the last takes the sector from the
// first, or is whole itself, saying so by revolution; every file is the disk's. An HFE file of
// the disk cuts the same files.
TEST_F(CutTest, TheRevolutionsOfACaptureCombine) {
  const Image a = d88Build::setDisk(0);
  const struct {
    std::int32_t badRevolution;
    std::vector<std::string> err;
  } cases[] = {
      {1, {"marlsplit: MA100: whole; track 71 sector 1 taken from revolution 1 of a.scp"}},
      {0,
       {"marlsplit: MA100: track 71 sector 1 has a data CRC error in the dump",
        "marlsplit: MA100: whole, cut again from revolution 2 of a.scp"}},
  };
  Files expected = filesOfDisk(a, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.badRevolution);
    TempDir work;
    fluxBuild::Capture capture;
    capture.badReads = {fluxBuild::BadRead{71, 1, c.badRevolution, false}};
    const Bytes scp = fluxBuild::scpOf(a, capture);
    testSupport::writeFile(work.work() / "a.scp", scp);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, work, {"a.scp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, linesOf(joined({linesOfDisk(0), linesOfDisk(0)})));
    EXPECT_EQ(result.err, linesOf(c.err));
    expected["a.scp"] = scp;
    EXPECT_EQ(testSupport::filesIn(work.work()), expected);
  }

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

// A worn track that reads only after a few turns: MA100's track 71 gives no sector in the first
// three of five revolutions, its IDs failing their CRC, and whole in the fourth and fifth. Each
// revolution is cut; MA100 is missing from the first three and whole from the fourth on, and the
// run ends whole.
TEST_F(CutTest, ATrackThatReadsOnlyInLaterRevolutionsIsCut) {
  const Image a = d88Build::setDisk(0);
  fluxBuild::Capture capture;
  capture.revolutions = 5;
  for (std::int32_t revolution = 0; revolution < 3; ++revolution) {
    for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      capture.badReads.push_back(fluxBuild::BadRead{71, r, revolution, true});
    }
  }
  TempDir work;
  const Bytes scp = fluxBuild::scpOf(a, capture);
  testSupport::writeFile(work.work() / "a.scp", scp);
  const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, work, {"a.scp"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, linesOf(joined({linesOfDisk(0), linesOfDisk(0), linesOfDisk(0),
                                        linesOfDisk(0), linesOfDisk(0)})));
  const std::string missing =
      "marlsplit: MA100: track 71 sector 1 to track 71 sector 5 missing; 5120 of 5120 bytes are "
      "zeros";
  EXPECT_EQ(result.err, linesOf({missing, missing, missing,
                                 "marlsplit: MA100: whole, cut again from revolution 4 of a.scp"}));
  Files expected = filesOfDisk(a, 0);
  expected["a.scp"] = scp;
  EXPECT_EQ(testSupport::filesIn(work.work()), expected);
}

// The little-endian field of `size` bytes at `at` of `bytes`, as a capture's tables hold it.
std::size_t fieldAt(const Bytes& bytes, std::size_t at, std::size_t size) {
  std::size_t value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = value << 8 | bytes[at + i];
  }
  return value;
}

// A capture cut short, as a download that stopped leaves it, is said to be cut off with the
// tracks it holds, never that it holds no disk of the set: its disk number lies on its last
// cylinder. Cut after that cylinder, it is cut as any damaged dump is, and still said to be cut
// off.
TEST_F(CutTest, ACaptureCutShortIsSaidToBeCutOff) {
  const Image a = d88Build::setDisk(0);
  const Bytes scp = fluxBuild::scpOf(a);
  const Bytes hfe = fluxBuild::hfeOf(a);
  fluxBuild::Capture doubleStep;
  doubleStep.doubleStep = true;
  const Bytes eighty = fluxBuild::scpOf(a, doubleStep);
  // The SCP tables at 16, four bytes a track; HFE's at block 1, its cylinders' blocks in two
  // bytes each.
  const struct {
    const char* name;
    Bytes bytes;
    std::vector<std::string> out;
    std::string err;
  } cases[] = {
      {"a.scp",
       prefix(scp, fieldAt(scp, 16 + 4 * 40, 4)),
       {},
       "marlsplit: a.scp is cut off: it holds tracks 0 to 39 of the 80 its table lists"},
      {"a.hfe",
       prefix(hfe, 512 * fieldAt(hfe, 512 + 4 * 20, 2)),
       {},
       "marlsplit: a.hfe is cut off: it holds tracks 0 to 39 of the 80 its table lists"},
      {"eighty.scp", prefix(eighty, fieldAt(eighty, 16 + 4 * 158, 4) + 100),
       joined({linesOfDisk(0), linesOfDisk(0)}),
       "marlsplit: eighty.scp is cut off: it holds tracks 0 to 157 of the 160 its table lists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    testSupport::writeFile(work.work() / c.name, c.bytes);
    const RunResult result = testSupport::runProgram(MARLSPLIT_EXE, work, {c.name});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, linesOf(c.out));
    EXPECT_EQ(result.err, linesOf({c.err}));
    Files expected = c.out.empty() ? Files{} : filesOfDisk(a, 0);
    expected[c.name] = c.bytes;
    EXPECT_EQ(testSupport::filesIn(work.work()), expected);
  }
}

}  // namespace
