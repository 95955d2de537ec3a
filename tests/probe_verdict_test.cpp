// The plain verdict d88probe gives a person first, decided from the facts of a file alone, and
// who is taken to read Japanese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shift_jis.h"
#include "cutter/catalogue.h"
#include "io/byte_source.h"
#include "platform/streams.h"
#include "probe/file_facts.h"
#include "probe/plain_verdict.h"
#include "testimages/d88_builder.h"

namespace {

// An image recognised as disk `number`, with `files` files of which those named in `broken` are
// not whole.
ImageFacts disk(std::int32_t number, int files, const std::vector<std::string>& broken = {}) {
  ImageFacts image;
  image.size = 416688;
  image.tracksPresent = 80;
  image.reason.verdict = recognition::Verdict::recognised;
  image.reason.number = number;
  for (int i = 0; i < files; ++i) {
    image.files.push_back({"F" + std::to_string(i), {}, {}});
  }
  for (std::size_t i = 0; i < broken.size(); ++i) {
    image.files[i].name = broken[i];
    image.files[i].gaps.push_back({71, 1, 0, 1024, SectorState::missing, 0});
  }
  return image;
}

ImageFacts notADisk() {
  ImageFacts image;
  image.reason.verdict = recognition::Verdict::noTrack;
  return image;
}

ImageFacts cutOff(ImageFacts image, std::int64_t bytesMissing) {
  image.bytesMissing = bytesMissing;
  return image;
}

FileFacts file(std::vector<ImageFacts> images, const char* archiveKind = nullptr) {
  FileFacts facts;
  facts.size = 100;
  facts.images = std::move(images);
  facts.archiveKind = archiveKind;
  return facts;
}

struct VerdictCase {
  const char* what;
  FileFacts facts;
  std::vector<std::string> english;
  std::vector<std::string> japanese;  // UTF-8 here; each comes before its English line
};

const std::vector<VerdictCase>& verdictCases() {
  static const std::vector<VerdictCase> cases = {
      {"a whole set",
       file({disk(0, 10), disk(1, 17), disk(6, 19)}),
       {"Disks of the set: A, B, G.", "Disk A: all 10 files whole.", "Disk B: all 17 files whole.",
        "Disk G: all 19 files whole."},
       {"セットのディスク A, B, G が入っています。",
        "ディスク A: 10 個のファイルはすべて完全です。",
        "ディスク B: 17 個のファイルはすべて完全です。",
        "ディスク G: 19 個のファイルはすべて完全です。"}},
      {"files not whole, and images that are no disk beside the disks",
       file({notADisk(), disk(0, 10, {"MA100", "MB102"}), notADisk(), disk(2, 12, {"MA300"})}),
       {"Disks of the set: A, C.", "Disk A: 2 of 10 files not whole: MA100, MB102.",
        "Disk C: 1 of 12 files not whole: MA300."},
       {"セットのディスク A, C が入っています。",
        "ディスク A: 完全ではないファイルが 2 個あります (全 10 個): MA100, MB102",
        "ディスク C: 完全ではないファイルが 1 個あります (全 12 個): MA300"}},
      {"a disk twice, and disk H, which has no files",
       file({disk(1, 17), disk(7, 0), disk(1, 17, {"MA200"})}),
       {"Disks of the set: B, H.", "Disk B: all 17 files whole.", "Disk H: no files to cut.",
        "Disk B: 1 of 17 files not whole: MA200."},
       {"セットのディスク B, H が入っています。", "ディスク B: 17 個のファイルはすべて完全です。",
        "ディスク H: 切り出すファイルはありません。",
        "ディスク B: 完全ではないファイルが 1 個あります (全 17 個): MA200"}},
      {"a disk cut off",
       file({disk(0, 10), cutOff(disk(1, 17, {"MB208"}), 250064)}),
       {"Disks of the set: A, B.", "Disk A: all 10 files whole.",
        "Disk B: 1 of 17 files not whole: MB208.",
        "Image 1 is cut off: 250064 of its 416688 bytes are missing; download or copy the file "
        "again."},
       {"セットのディスク A, B が入っています。", "ディスク A: 10 個のファイルはすべて完全です。",
        "ディスク B: 完全ではないファイルが 1 個あります (全 17 個): MB208",
        "イメージ 1 は途中で切れていて、250064 バイト (全 416688 バイト中) が欠けています。"
        "もう一度ダウンロードするかコピーしてください。"}},
      {"images, none a disk, one cut off",
       file({notADisk(), cutOff(notADisk(), 7)}),
       {"No disk of the set: the lines of each image below say why.",
        "Image 1 is cut off: 7 of its 0 bytes are missing; download or copy the file again."},
       {"このセットのディスクはありません。理由は下の各イメージの行にあります。",
        "イメージ 1 は途中で切れていて、7 バイト (全 0 バイト中) が欠けています。"
        "もう一度ダウンロードするかコピーしてください。"}},
      {"no image",
       file({}),
       {"No D88 image: the file's 100 bytes are too few for one."},
       {"D88 イメージはありません (ファイルは 100 バイトしかありません)。"}},
      // What a scan makes of an archive is no part of the verdict, a cut-off image included.
      {"an archive",
       file({cutOff(notADisk(), 5000)}, "a zip archive"),
       {"This is a zip archive, no D88 file: extract the .d88 files from it first."},
       {"書庫か圧縮ファイルです。中の .d88 ファイルを取り出してください。"}},
  };
  return cases;
}

TEST(PlainVerdictTest, SaysInEnglishWhatTheFileHolds) {
  for (const VerdictCase& c : verdictCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plainVerdict(c.facts, Reader::person), c.english);
  }
}

TEST(PlainVerdictTest, SaysEachSentenceInJapaneseThenEnglish) {
  for (const VerdictCase& c : verdictCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.english.size(); ++i) {
      expected.push_back(c.japanese.at(i));
      expected.push_back(c.english[i]);
    }
    EXPECT_EQ(plainVerdict(c.facts, Reader::japanesePerson), expected);
  }
}

TEST(PlainVerdictTest, AScriptGetsNone) {
  for (const VerdictCase& c : verdictCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(plainVerdict(c.facts, Reader::script).empty());
  }
}

TEST(PlainVerdictTest, AJapaneseLocaleIsOneWhoseNameStartsWithJa) {
  struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  };
  const std::vector<LocaleCase> cases = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},        {nullptr, nullptr, "ja", true},
      {nullptr, nullptr, "ja_JP.eucJP", true},        {"", "", "ja_JP.UTF-8", true},
      {nullptr, "ja_JP.UTF-8", "C.UTF-8", true},      {"C", nullptr, "ja_JP.UTF-8", false},
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", false}, {nullptr, nullptr, "jam", false},
      {nullptr, nullptr, "C.UTF-8", false},           {nullptr, nullptr, nullptr, false},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") +
                 " " + (c.lang ? c.lang : "-"));
    EXPECT_EQ(platform::streams::localeIsJapanese(c.lcAll, c.lcMessages, c.lang), c.japanese);
  }
}

}  // namespace

namespace {

// Disk A lacking the sectors of MA100's run on track 71 listed: missing, or marked bad.
d88Build::Image diskA(const std::vector<int>& missing, const std::vector<int>& marked = {}) {
  d88Build::Image image = d88Build::setDisk(0);
  for (d88Build::SectorRecord& record : image.tracks[71]) {
    for (const int r : marked) {
      record.status = record.r == r ? 0xB0 : record.status;
    }
  }
  for (const int r : missing) {
    for (d88Build::SectorRecord& record : image.tracks[71]) {
      record.r = record.r == r ? 9 : record.r;
    }
  }
  return image;
}

// Disk B lacking its first file's first sector.
d88Build::Image diskBLacking() {
  d88Build::Image image = d88Build::setDisk(1);
  const CutEntry& first = cutCatalogue[catalogueRowOf("MA200")];
  image.tracks[first.track][static_cast<std::size_t>(first.startSector - 1)].r = 9;
  return image;
}

// A file of these images laid end to end.
d88Build::Bytes file(const std::vector<d88Build::Image>& images) {
  std::vector<d88Build::Bytes> parts;
  for (const d88Build::Image& image : images) {
    parts.push_back(image.bytes());
  }
  return d88Build::concatenate(parts);
}

// The disks of `inputs`, probed in turn in one run, as d88probe probes the files it is given.
std::vector<CombinedDisk> combinedDisks(const std::vector<d88Build::Bytes>& inputs) {
  run::Run run;
  CombinedDisks combined;
  for (const d88Build::Bytes& input : inputs) {
    MemorySource source(input.data(), static_cast<std::int64_t>(input.size()));
    const FileProbe probe("input.d88", source, false, run);
    combined.add(probe.facts());
  }
  return combined.disks();
}

}  // namespace

// The dumps of a disk in a run combine as marlsplit combines them, in the very cut it makes: a
// file is whole when each sector its last dump lacks was given good by an earlier one, and names
// only the sectors no dump gave.
TEST(CombinedVerdictTest, DumpsOfADiskCombine) {
  struct CombineCase {
    const char* what;
    std::vector<d88Build::Bytes> inputs;
    std::vector<std::string> verdict;
  };
  const std::string whole = "Disk A, all its dumps (2) combined: all 10 files whole.";
  const std::string lacksFirst = "1 of 10 files not whole: MA100 (track 71 sector 1 missing).";
  d88Build::Image notADisk = d88Build::setDisk(0);
  notADisk.tracks.erase(79);
  const std::vector<CombineCase> cases = {
      {"two files, each dump lacking another sector",
       {file({diskA({1})}), file({diskA({3})})},
       {whole}},
      {"one file holding both dumps", {file({diskA({1}), diskA({3})})}, {whole}},
      {"a sector marked bad after a good copy",
       {file({diskA({})}), file({diskA({}, {1})})},
       {whole}},
      {"a sector no dump holds",
       {file({diskA({1, 3})}), file({diskA({1})})},
       {"Disk A, all its dumps (2) combined: " + lacksFirst}},
      {"a copy marked bad is no good copy",
       {file({diskA({}, {1})}), file({diskA({1})})},
       {"Disk A, all its dumps (2) combined: " + lacksFirst}},
      {"three dumps: any earlier one may give the sector",
       {file({diskA({1}), diskA({}), diskA({1})})},
       {"Disk A, all its dumps (3) combined: all 10 files whole."}},
      {"an image that is no disk of the set gives nothing",
       {file({diskA({3}), notADisk}), file({diskA({1})})},
       {whole}},
      {"the last dump of each disk decides, in the order first met",
       {file({d88Build::setDisk(1), diskA({1})}), file({diskBLacking()})},
       {"Disk B, all its dumps (2) combined: all 17 files whole.",
        "Disk A, all its dumps (1) combined: " + lacksFirst}},
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(combinedVerdict(combinedDisks(c.inputs), Reader::script), c.verdict);
  }
  // A reader of Japanese gets each sentence in Japanese first.
  const std::vector<std::string> japanese =
      combinedVerdict(combinedDisks(cases[0].inputs), Reader::japanesePerson);
  ASSERT_EQ(japanese.size(), 2u);
  EXPECT_EQ(japanese[0], "ディスク A（ダンプ 2 個を合わせて）: 10 個のファイルはすべて完全です。");
  EXPECT_EQ(japanese[1], whole);
}
