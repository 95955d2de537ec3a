// The plain verdict that closes d88probe's report for a person, decided from the facts of a file
// alone, why an image is not a disk of the set in plain words, and who is taken to read Japanese.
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
#include "testimages/flux_builder.h"
#include "tests/support/scarce_memory.h"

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
    image.files.push_back({"F" + std::to_string(i), {}, {}, {}});
  }
  for (std::size_t i = 0; i < broken.size(); ++i) {
    image.files[i].name = broken[i];
    image.files[i].lacking.push_back({71, 1, 0, 1024, SectorState::missing, 0});
  }
  return image;
}

// An empty image, with no track: no disk of the set, as it has no track 79.
ImageFacts notADisk() {
  ImageFacts image;
  image.reason.verdict = recognition::Verdict::noTrack;
  image.reason.track = 79;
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

// A line of a verdict: a sentence, with its Japanese twin before it for a reader of Japanese
// (UTF-8 here); a line without one, the detail of why an image is no disk, is alike for all.
struct Line {
  std::string english;
  std::string japanese;
};

struct VerdictCase {
  const char* what;
  FileFacts facts;
  std::vector<Line> lines;
};

const std::string noTrackEnglish =
    " is not a disk of the set (it has no track 79, where the disk number is). Is it empty, or a "
    "disk of another program?";
const std::string noTrackJapanese =
    "このセットのディスクではありません (ディスク番号のあるトラック 79 がありません)。"
    "空のイメージか、別のソフトのディスクではありませんか？";

const std::vector<VerdictCase>& verdictCases() {
  static const std::vector<VerdictCase> cases = {
      {"a whole set",
       file({disk(0, 10), disk(1, 17), disk(6, 19)}),
       {{"Disks of the set: A, B, G.", "セットのディスク A, B, G が入っています。"},
        {"Disk A: all 10 files whole.", "ディスク A: 10 個のファイルはすべて完全です。"},
        {"Disk B: all 17 files whole.", "ディスク B: 17 個のファイルはすべて完全です。"},
        {"Disk G: all 19 files whole.", "ディスク G: 19 個のファイルはすべて完全です。"}}},
      {"files not whole, and images that are no disk beside the disks",
       file({notADisk(), disk(0, 10, {"MA100", "MB102"}), notADisk(), disk(2, 12, {"MA300"})}),
       {{"Disks of the set: A, C.", "セットのディスク A, C が入っています。"},
        {"Disk A: 2 of 10 files not whole: MA100, MB102.",
         "ディスク A: 完全ではないファイルが 2 個あります (全 10 個): MA100, MB102"},
        {"Disk C: 1 of 12 files not whole: MA300.",
         "ディスク C: 完全ではないファイルが 1 個あります (全 12 個): MA300"},
        {"Image 0" + noTrackEnglish, "イメージ 0 は" + noTrackJapanese},
        {"  no track 79", ""},
        {"Image 2" + noTrackEnglish, "イメージ 2 は" + noTrackJapanese},
        {"  no track 79", ""}}},
      {"a disk twice, and disk H, which has no files",
       file({disk(1, 17), disk(7, 0), disk(1, 17, {"MA200"})}),
       {{"Disks of the set: B, H.", "セットのディスク B, H が入っています。"},
        {"Disk B: all 17 files whole.", "ディスク B: 17 個のファイルはすべて完全です。"},
        {"Disk H: no files to cut.", "ディスク H: 切り出すファイルはありません。"},
        {"Disk B: 1 of 17 files not whole: MA200.",
         "ディスク B: 完全ではないファイルが 1 個あります (全 17 個): MA200"}}},
      {"a disk cut off",
       file({disk(0, 10), cutOff(disk(1, 17, {"MB208"}), 250064)}),
       {{"Disks of the set: A, B.", "セットのディスク A, B が入っています。"},
        {"Disk A: all 10 files whole.", "ディスク A: 10 個のファイルはすべて完全です。"},
        {"Disk B: 1 of 17 files not whole: MB208.",
         "ディスク B: 完全ではないファイルが 1 個あります (全 17 個): MB208"},
        {"Image 1 is cut off: 250064 of its 416688 bytes are missing; download or copy the file "
         "again.",
         "イメージ 1 は途中で切れていて、250064 バイト (全 416688 バイト中) が欠けています。"
         "もう一度ダウンロードするかコピーしてください。"}}},
      // A cut-off image is said to be cut off, not why it is no disk: that is the likely cause.
      {"images, none a disk, one cut off",
       file({notADisk(), cutOff(notADisk(), 7)}),
       {{"This file holds no disk of the set.",
         "このファイルにはこのセットのディスクがありません。"},
        {"Image 0" + noTrackEnglish, "イメージ 0 は" + noTrackJapanese},
        {"  no track 79", ""},
        {"Image 1 is cut off: 7 of its 0 bytes are missing; download or copy the file again.",
         "イメージ 1 は途中で切れていて、7 バイト (全 0 バイト中) が欠けています。"
         "もう一度ダウンロードするかコピーしてください。"}}},
      // As a set padded with zeros lists them: once for the run.
      {"copies of one empty image after the disk",
       file({disk(0, 10), notADisk(), notADisk(), notADisk()}),
       {{"Disks of the set: A.", "セットのディスク A が入っています。"},
        {"Disk A: all 10 files whole.", "ディスク A: 10 個のファイルはすべて完全です。"},
        {"Images 1 to 3 are copies of one empty image, with no track: no disk of the set.",
         "イメージ 1 から 3 は同じ空のイメージの繰り返しで、トラックがないため、"
         "このセットのディスクではありません。"},
        {"  no track 79", ""}}},
      {"no image",
       file({}),
       {{"No D88 image: the file's 100 bytes are too few for one.",
         "D88 イメージはありません (ファイルは 100 バイトしかありません)。"}}},
      {"no D88 file",
       [] {
         FileFacts facts = file({});
         facts.notes.notD88 = true;
         return facts;
       }(),
       {{"No D88 image: the file does not begin with one.",
         "D88 イメージはありません (ファイルの先頭が D88 イメージではありません)。"}}},
      // What a scan makes of an archive is no part of the verdict, a cut-off image included.
      {"an archive",
       file({cutOff(notADisk(), 5000)}, "a zip archive"),
       {{"This is a zip archive, no D88 file: extract the .d88 files from it first.",
         "書庫か圧縮ファイルです。中の .d88 ファイルを取り出してください。"}}},
  };
  return cases;
}

TEST(PlainVerdictTest, SaysInEnglishWhatTheFileHolds) {
  for (const VerdictCase& c : verdictCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> expected;
    for (const Line& line : c.lines) {
      expected.push_back(line.english);
    }
    EXPECT_EQ(plainVerdict(c.facts, Reader::person), expected);
  }
}

TEST(PlainVerdictTest, SaysEachSentenceInJapaneseThenEnglish) {
  for (const VerdictCase& c : verdictCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> expected;
    for (const Line& line : c.lines) {
      if (!line.japanese.empty()) {
        expected.push_back(line.japanese);
      }
      expected.push_back(line.english);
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

// Each reason the recognition gives is said in plain words of its own, in the verdict about
// "Image N" and in the listing about "this image", then as the check saw it.
TEST(PlainVerdictTest, SaysWhyAnImageIsNoDiskInPlainWordsFirst) {
  using recognition::Verdict;
  struct ReasonCase {
    Verdict verdict;
    std::string english;   // after "This image" or "Image N"
    std::string japanese;  // after "このイメージは" or "イメージ N は"
    std::string seen;
  };
  const std::vector<ReasonCase> cases = {
      {Verdict::noTrack, noTrackEnglish, noTrackJapanese, "no track 79"},
      {Verdict::trackOutside,
       " cannot be read as a disk of the set (its track 79, where the disk number is, lies "
       "outside it). Is the file damaged?",
       "このセットのディスクとして読めません (ディスク番号のあるトラック 79 "
       "がイメージの外にあります)。ファイルが壊れていませんか？",
       "track 79 lies outside the image (offset 4294967280)"},
      {Verdict::noIdSector,
       " is not a disk of the set (it has no disk-number sector). Is it a disk of another "
       "program?",
       "このセットのディスクではありません (ディスク番号のセクターがありません)。"
       "別のソフトのディスクではありませんか？",
       "no sector C 39 H 1 R 5 N 3 on track 79; it holds: C 39 H 1 R 1 N 3"},
      {Verdict::zeroCountFirst,
       " cannot be read as a disk of the set (its track 79 ends before the disk-number sector). "
       "Is the image damaged?",
       "このセットのディスクとして読めません (トラック 79 "
       "がディスク番号のセクターの前で終わっています)。イメージが壊れていませんか？",
       "the walk of track 79 ends at a sector count of 0 before sector C 39 H 1 R 5 N 3; it "
       "holds: C 39 H 1 R 1 N 3"},
      {Verdict::idSectorEmpty,
       " cannot be read as a disk of the set (its disk-number sector holds no data). Is the dump "
       "incomplete?",
       "このセットのディスクとして読めません (ディスク番号のセクターにデータがありません)。"
       "ダンプが不完全ではありませんか？",
       "sector C 39 H 1 R 5 N 3 is on track 79 but gives no data"},
      {Verdict::numberAbove,
       " is not a disk of the set (its disk number is none of the set's). Is it a disk of "
       "another program?",
       "このセットのディスクではありません (ディスク番号がセットのものではありません)。"
       "別のソフトのディスクではありませんか？",
       "disk number 9 is above 7"},
      {Verdict::numberMarkedBad,
       " may be a disk of the set, but the dump could not read its disk-number sector, so it is "
       "not cut. Dump the disk again.",
       "セットのディスクかもしれませんが、ダンプでディスク番号のセクターが読めていないため、"
       "切り出しません。ディスクをもう一度ダンプしてください。",
       "the disk-number sector has a data CRC error in the dump (it reads 9)"},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.seen);
    ImageFacts image = notADisk();
    image.tracksPresent = 80;
    image.reason.verdict = c.verdict;
    image.reason.idSector = {39, 1, 5, 3};
    image.reason.offset = 0xFFFFFFF0u;
    image.reason.number = 9;
    image.reason.highest = 7;
    image.reason.status = 0xB0;
    image.reason.records = {{39, 1, 1, 3}};
    const FileFacts facts = file({disk(1, 17), image});
    EXPECT_EQ(plainVerdict(facts, Reader::person),
              (std::vector<std::string>{"Disks of the set: B.", "Disk B: all 17 files whole.",
                                        "Image 1" + c.english, "  " + c.seen}));
    const std::vector<std::string> japanese = plainVerdict(facts, Reader::japanesePerson);
    ASSERT_EQ(japanese.size(), 7u);
    EXPECT_EQ(japanese[4], "イメージ 1 は" + c.japanese);
    EXPECT_EQ(japanese[6], "  " + c.seen);
    EXPECT_EQ(whyNotInWords(image, 1, Reader::person),
              (std::vector<std::string>{"This image" + c.english, c.seen}));
    EXPECT_EQ(whyNotInWords(image, 1, Reader::japanesePerson),
              (std::vector<std::string>{"このイメージは" + c.japanese, "This image" + c.english,
                                        c.seen}));
  }
  // A cut-off image is said to be cut off first.
  EXPECT_EQ(whyNotInWords(cutOff(notADisk(), 7), 3, Reader::person),
            (std::vector<std::string>{
                "Image 3 is cut off: 7 of its 0 bytes are missing; download or copy the file "
                "again.",
                "no track 79"}));
}

// The verdicts close the report: each file's headed by its name when there are several, then
// the verdict on the disks of the run.
TEST(PlainVerdictTest, ClosesTheReportWithEachFileAndThenTheRun) {
  const std::vector<std::string> run = {"Disk A, all its dumps (2) combined: all 10 files whole."};
  const FileVerdict set = {"dumps\\set.d88", {"Disks of the set: A.", "  no track 79"}};
  const FileVerdict missing = {
      "gone.d88", notOpenedVerdict("No such file or directory", Reader::japanesePerson)};
  EXPECT_EQ(closingVerdict({set}, {}), set.lines);
  EXPECT_EQ(closingVerdict({set}, run),
            (std::vector<std::string>{set.lines[0], set.lines[1], run[0]}));
  EXPECT_EQ(closingVerdict({set, missing}, run),
            (std::vector<std::string>{
                "\"dumps\\set.d88\":", "  Disks of the set: A.", "    no track 79",
                "\"gone.d88\":", "  ファイルを開けませんでした (No such file or directory)。",
                "  The file could not be opened: No such file or directory.", run[0]}));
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

// A capture there is not enough memory to decode holds nothing to list, and its verdict says why
// alone; the next capture of the run is read as ever, the memory asked for again.
TEST(PlainVerdictTest, ACaptureThereIsNoMemoryForIsSaidSo) {
  const d88Build::Bytes capture =
      fluxBuild::scpOf(d88Build::setDiskWithTracks(0, {diskSet::idTrack}));
  MemorySource first(capture.data(), static_cast<std::int64_t>(capture.size()));
  MemorySource second(capture.data(), static_cast<std::int64_t>(capture.size()));
  run::Run run;
  // The tables a capture is decoded in take more than this; nothing else here does.
  scarceMemory::refuse(256 * 1024, 1);
  const FileProbe without("a.scp", first, false, run);
  EXPECT_EQ(scarceMemory::refused(), 1);
  EXPECT_TRUE(without.facts().captureWithoutMemory);
  EXPECT_TRUE(without.facts().images.empty());
  const std::string english =
      "There is not enough memory to hold the capture: close other programs, then probe it again.";
  EXPECT_EQ(plainVerdict(without.facts(), Reader::person), std::vector<std::string>{english});
  EXPECT_EQ(plainVerdict(without.facts(), Reader::japanesePerson),
            (std::vector<std::string>{"キャプチャを読み込むだけのメモリーがありません。ほかのプロ"
                                      "グラムを閉じてから、もう一度調べてください。",
                                      english}));
  const FileProbe with("b.scp", second, false, run);
  EXPECT_FALSE(with.facts().captureWithoutMemory);
  EXPECT_EQ(with.facts().images.size(), 2u);
  EXPECT_TRUE(with.facts().holdsADisk());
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
      // With one dump there is nothing to combine, and the verdict says so.
      {"the last dump of each disk decides, in the order first met",
       {file({d88Build::setDisk(1), diskA({1})}), file({diskBLacking()})},
       {"Disk B, all its dumps (2) combined: all 17 files whole.",
        "Disk A, one dump: " + lacksFirst}},
      {"a disk dumped once, whole",
       {file({d88Build::setDisk(1)}), file({diskA({})})},
       {"Disk B, one dump: all 17 files whole.", "Disk A, one dump: all 10 files whole."}},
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
  const std::vector<std::string> once =
      combinedVerdict(combinedDisks(cases.back().inputs), Reader::japanesePerson);
  ASSERT_EQ(once.size(), 4u);
  EXPECT_EQ(once[0], "ディスク B（ダンプ 1 個）: 17 個のファイルはすべて完全です。");
  const std::vector<std::string> lacking =
      combinedVerdict(combinedDisks({file({diskA({1})})}), Reader::japanesePerson);
  ASSERT_EQ(lacking.size(), 2u);
  EXPECT_EQ(lacking[0],
            "ディスク A（ダンプ 1 個）: 完全ではないファイルが 1 個あります (全 10 個): MA100 "
            "(track 71 sector 1 missing)");
}
