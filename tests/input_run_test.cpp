// The run every front end shares, through its report: which images and files an input gave,
// the sectors of each file by kind, the dumps a sector was taken from, and what went wrong with
// the input itself.
#include "run/input_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "cutter/cut_output.h"
#include "testimages/d88_builder.h"
#include "tests/support/cut_in_memory.h"
#include "tests/support/test_support.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;

// Counts the files the cut hands it and takes each as stored, keeping nothing of them.
class CountingOutput : public NoOutput {
 public:
  bool beginFile(const CutEntry&) override {
    ++begun;
    return true;
  }
  bool finishFile(const CutDamage&) override { return true; }

  int begun = 0;
};

// Cuts `bytes` as the input `name` of `run`.
const run::InputReport& cut(run::Run& run, const Bytes& bytes, const std::string& name,
                            CountingOutput& output, bool filesOfMarkedImages = false) {
  run::InputSettings settings;
  settings.othersFollow = true;
  settings.filesOfMarkedImages = filesOfMarkedImages;
  return testSupport::cutInMemory(run, bytes, name, output, settings);
}

const run::FileReport& fileNamed(const run::InputReport& report, const char* name,
                                 std::int32_t image) {
  for (const run::FileReport& file : report.files) {
    if (cutCatalogue[file.row].name == std::string(name) && file.image == image) {
      return file;
    }
  }
  ADD_FAILURE() << name << " of image " << image << " is not reported";
  static const run::FileReport none;
  return none;
}

// Two dumps of disk A, the second lacking MA100's third sector and holding MB100's third as
// deleted data: every file of both is reported, and the sector the second lacks as taken from
// the first, by the input's name, and as lacking in that image alone.
TEST(InputRunTest, EachFileIsReportedWithItsSectorsByKind) {
  const Image a = d88Build::setDisk(0);
  Image second = a;
  second.tracks[71][2].r = 9;
  second.tracks[72][2].status = 0x10;
  run::Run run;
  CountingOutput output;
  const run::InputReport& report =
      cut(run, d88Build::concatenate({a.bytes(), second.bytes()}), "a.d88", output);
  ASSERT_EQ(report.images.size(), 2u);
  EXPECT_EQ(report.images[1].reason.number, 0);
  EXPECT_EQ(report.files.size(), 20u);
  EXPECT_EQ(output.begun, 20);
  EXPECT_TRUE(report.allStored);
  const run::FileReport& ma100 = fileNamed(report, "MA100", 1);
  EXPECT_TRUE(ma100.whole());
  EXPECT_TRUE(ma100.stored);
  ASSERT_EQ(ma100.taken.count, 1);
  const SectorTaken& taken = report.takenOf(ma100)[0];
  EXPECT_EQ(taken.track, 71);
  EXPECT_EQ(taken.sector, 3);
  EXPECT_EQ(std::string(taken.from.input), "a.d88");
  EXPECT_EQ(taken.from.image, 0);
  ASSERT_EQ(ma100.lacking.count, 1);
  EXPECT_EQ(report.lackingOf(ma100)[0].state, SectorState::missing);
  const run::FileReport& mb100 = fileNamed(report, "MB100", 1);
  EXPECT_TRUE(mb100.whole());
  ASSERT_EQ(mb100.deletedData.count, 1);
  EXPECT_EQ(report.deletedDataOf(mb100)[0].track, 72);
  EXPECT_EQ(report.deletedDataOf(mb100)[0].sector, 3);
  EXPECT_EQ(fileNamed(report, "MA100", 0).taken.count, 0);
}

// A dump of a later input takes what it lacks from an earlier input, named by that input; a
// sector no dump gave stays a gap.
TEST(InputRunTest, InputsOfOneRunCombine) {
  const Image a = d88Build::setDisk(0);
  Image lacking = a;
  lacking.tracks[71][0].r = 9;
  lacking.tracks[71][1].r = 8;
  Image alsoLacking = a;
  alsoLacking.tracks[71][0].r = 9;
  run::Run run;
  CountingOutput output;
  cut(run, lacking.bytes(), "first.d88", output);
  const run::InputReport& report = cut(run, alsoLacking.bytes(), "second.d88", output);
  const run::FileReport& ma100 = fileNamed(report, "MA100", 0);
  ASSERT_EQ(ma100.gaps.count, 1);
  EXPECT_EQ(report.gapsOf(ma100)[0].sector, 1);
  ASSERT_EQ(ma100.taken.count, 0) << "sector 2 is the second dump's own";
  run.forget();
  const run::InputReport& alone = cut(run, alsoLacking.bytes(), "again.d88", output);
  EXPECT_EQ(fileNamed(alone, "MA100", 0).gaps.count, 1);
}

// What went wrong with an input as a whole: an archive, an image cut off, a read that failed,
// and an image whose disk number the dump marks, whose files are reported apart when asked.
TEST(InputRunTest, TheInputsOwnFaultsAreReported) {
  run::Run run;
  CountingOutput output;
  Bytes zip = {'P', 'K', 0x03, 0x04};
  zip.resize(2000, 0);
  EXPECT_EQ(std::string(cut(run, zip, "set.zip", output).archiveKind), "a zip archive");

  const Bytes set = d88Build::sampleSet();
  const run::InputReport& cutOff = cut(run, d88Build::prefix(set, 1100000), "cut.d88", output);
  ASSERT_EQ(cutOff.images.size(), 3u);
  EXPECT_EQ(cutOff.images[2].bytesMissing, 150064);
  EXPECT_EQ(cutOff.archiveKind, nullptr);

  const std::int64_t inMa100 = 688 + 71 * 5 * (16 + 1024) + 16 + 10;
  testSupport::FailingSource failing(set, inMa100, inMa100 + 1, true);
  run::InputSettings settings;
  EXPECT_TRUE(run.cutInput(failing, "bad.d88", settings, output).readError);

  Image marked = d88Build::setDisk(0);
  marked.tracks[79][4].status = 0xB0;
  output.begun = 0;
  const run::InputReport& withMark = cut(run, marked.bytes(), "marked.d88", output, true);
  EXPECT_FALSE(withMark.allStored);
  EXPECT_EQ(output.begun, 0) << "the image is not cut into the output";
  EXPECT_EQ(withMark.files.size(), 10u);
  EXPECT_FALSE(withMark.files[0].stored);
}

}  // namespace

namespace {

// The bytes of a file whose reads of [failFrom, failTo) fail once a read has started in
// [armFrom, armTo), as a worn medium's spot does that read well the first time.
class FailingLater : public ByteSource {
 public:
  FailingLater(const Bytes& bytes, std::int64_t armFrom, std::int64_t armTo, std::int64_t failFrom,
               std::int64_t failTo)
      : bytes_(bytes.data(), static_cast<std::int64_t>(bytes.size())),
        armFrom_(armFrom),
        armTo_(armTo),
        failFrom_(failFrom),
        failTo_(failTo) {}

  std::int64_t length() const override { return bytes_.length(); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    armed_ = armed_ || (position >= armFrom_ && position < armTo_);
    if (armed_ && position < failTo_ && position + count > failFrom_) {
      return -1;
    }
    return bytes_.readAt(position, out, count);
  }

 private:
  MemorySource bytes_;
  std::int64_t armFrom_, armTo_, failFrom_, failTo_;
  bool armed_ = false;
};

// Disk A twice in one file, the last input: MA100's third sector of the first image fails to
// read once the second image is cut, when the run reads it again, to take it for the second's
// marked copy or to count it beside the second's good one. The read error is the input's.
TEST(InputRunTest, AReadErrorMetReadingAnImageAgainIsReported) {
  const Image a = d88Build::setDisk(0);
  Image changed = a;
  changed.tracks[71][2].status = 0xB0;
  const Image& marked = changed;
  const std::int64_t track71 = 688 + 71 * 5 * (16 + 1024);
  const std::int64_t sector3 = track71 + 2 * (16 + 1024) + 16;
  const auto second71 = static_cast<std::int64_t>(a.bytes().size()) + track71;
  for (const Image* second : {&marked, &a}) {
    SCOPED_TRACE(second == &marked ? "the second's copy marked" : "the second's copy good");
    const Bytes bytes = d88Build::concatenate({a.bytes(), second->bytes()});
    FailingLater source(bytes, second71, second71 + 5 * (16 + 1024), sector3, sector3 + 1);
    run::Run run;
    CountingOutput output;
    const run::InputReport& report = run.cutInput(source, "twice.d88", {}, output);
    ASSERT_EQ(report.images.size(), 2u);
    EXPECT_TRUE(report.readError);
  }
}

}  // namespace
