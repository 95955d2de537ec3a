// The words that close a run: whether the set is all there, each file left not whole with what
// it lacks in plain words, and what to do next, from real cuts of built images.
#include "run/outcome_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutter/cut_output.h"
#include "testimages/d88_builder.h"
#include "testimages/flux_builder.h"
#include "tests/support/cut_in_memory.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;

// The outcome of one run over `inputs`, in turn.
run::Outcome outcomeOf(const std::vector<Bytes>& inputs) {
  run::Run run;
  run::Outcome outcome;
  NoOutput output;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    run::InputSettings settings;
    settings.othersFollow = i + 1 < inputs.size();
    outcome.add(
        testSupport::cutInMemory(run, inputs[i], "in" + std::to_string(i), output, settings));
  }
  return outcome;
}

// The sentences in one language, a line each.
std::string lines(const std::vector<run::Sentence>& sentences, bool japanese) {
  std::string text;
  for (const run::Sentence& sentence : sentences) {
    text += (japanese ? sentence.japanese : sentence.english) + "\n";
  }
  return text;
}

// Disk G with ADPCM's and MB702's first sectors marked bad: the first sector of a file's run is
// found from the catalogue, so the test holds whatever the rows say.
Image diskGMarked() {
  Image g = d88Build::setDisk(6);
  for (const char* name : {"MB702", "ADPCM"}) {
    const CutEntry& entry = cutCatalogue[catalogueRowOf(name)];
    for (d88Build::SectorRecord& record : g.tracks[entry.track]) {
      if (record.r == entry.startSector) {
        record.status = 0xB0;
      }
    }
  }
  return g;
}

// A first sector in words, as the sentences name it.
std::string firstSectorOf(const char* name, bool japanese) {
  const CutEntry& entry = cutCatalogue[catalogueRowOf(name)];
  return japanese ? "トラック " + std::to_string(entry.track) + " のセクター " +
                        std::to_string(entry.startSector)
                  : "track " + std::to_string(entry.track) + " sector " +
                        std::to_string(entry.startSector);
}

TEST(OutcomeWordsTest, TheSetIsSaidAllThereOrWhichDisksAreMissing) {
  struct Case {
    std::vector<std::int32_t> disks;
    const char* japanese;
    const char* english;
  };
  const Case cases[] = {
      {{}, "", ""},
      {{0, 1},
       "ディスク A、B が見つかりました。ディスク C〜G が見つかりません。\n",
       "Disks of the set found: A, B; missing: C to G.\n"},
      {{1, 3, 4, 5},
       "ディスク B、D〜F が見つかりました。ディスク A、C、G が見つかりません。\n",
       "Disks of the set found: B, D to F; missing: A, C, G.\n"},
      {{0, 1, 2, 3, 4, 5, 6},
       "セットのディスク A〜G がすべて揃っています。\n",
       "All seven disks of the set, A to G, are here.\n"},
      // Disk H has no files: it neither completes the set nor is missing from it.
      {{7},
       "ディスク H が見つかりました。ディスク A〜G が見つかりません。\n",
       "Disks of the set found: H; missing: A to G.\n"},
  };
  for (const Case& c : cases) {
    std::vector<Bytes> images;
    for (const std::int32_t disk : c.disks) {
      images.push_back(d88Build::setDiskWithTracks(disk, {diskSet::idTrack}).bytes());
    }
    const run::Outcome outcome = outcomeOf({d88Build::concatenate(images)});
    EXPECT_EQ(lines(run::setSentences(outcome), true), c.japanese);
    EXPECT_EQ(lines(run::setSentences(outcome), false), c.english);
  }
}

TEST(OutcomeWordsTest, EachDamagedFileIsNamedWithWhatItLacksAndWhatToDo) {
  const run::Outcome outcome = outcomeOf({diskGMarked().bytes()});
  const std::string japanese = lines(run::damageSentences(outcome, run::Giving::drop), true);
  const std::string english = lines(run::damageSentences(outcome, run::Giving::drop), false);
  for (const char* name : {"MB702", "ADPCM"}) {
    EXPECT_NE(
        english.find(std::string(name) + ": on disk G, the dumping tool marked " +
                     firstSectorOf(name, false) + " bad; the file holds the bytes as dumped.\n"),
        std::string::npos)
        << english;
    EXPECT_NE(japanese.find(std::string(name) + ": ディスク G の" + firstSectorOf(name, true) +
                            " は、ダンプしたソフトが不良と記録しています。"),
              std::string::npos)
        << japanese;
  }
  EXPECT_EQ(english.find("zeros"), std::string::npos) << "marked sectors keep their bytes";
  EXPECT_NE(english.find("Dump disk G again (at least track"), std::string::npos) << english;
  EXPECT_NE(english.find("drop both dumps onto the program together"), std::string::npos);
  EXPECT_NE(japanese.find("両方のダンプを一緒にドロップしてください。"), std::string::npos);
  const std::string chosen = lines(run::damageSentences(outcome, run::Giving::choose), false);
  EXPECT_NE(chosen.find("choose both dumps together"), std::string::npos) << chosen;
}

TEST(OutcomeWordsTest, SectorsThatGaveNothingAreZerosAndStretchesAreOnePlace) {
  Image a = d88Build::setDisk(0);
  a.tracks.erase(71);  // all of MA100: track 71 sectors 1 to 5
  const run::Outcome outcome = outcomeOf({a.bytes()});
  const std::string english = lines(run::damageSentences(outcome, run::Giving::name), false);
  EXPECT_NE(english.find("MA100: on disk A, track 71 sector 1 to track 71 sector 5 could not be "
                         "read; the file holds zeros there.\n"),
            std::string::npos)
      << english;
  EXPECT_NE(english.find("Dump disk A again (at least track 71), then give both dumps to "
                         "marlsplit together"),
            std::string::npos)
      << english;
}

// A file's first four places are named; from a fifth on, the rest are counted.
TEST(OutcomeWordsTest, FourPlacesAreNamedAndMoreAreCounted) {
  const std::string firstFour =
      "track 71 sector 1, track 71 sector 2, track 71 sector 3, track 71 sector 4";
  const struct {
    int marked;  // sectors 1 to this of MA100's run marked bad
    std::string english;
    std::string japanese;
  } cases[] = {
      {4, firstFour,
       "トラック 71 のセクター 1、トラック 71 のセクター 2、トラック 71 のセクター 3、トラック 71 "
       "のセクター 4"},
      {5, firstFour + ", and 1 more",
       "トラック 71 のセクター 1、トラック 71 のセクター 2、トラック 71 のセクター 3、トラック 71 "
       "のセクター 4、ほか 1 か所"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    Image a = d88Build::setDisk(0);
    for (int r = 1; r <= c.marked; ++r) {
      a.tracks[71][static_cast<std::size_t>(r - 1)].status = 0xB0;
    }
    const std::vector<run::Sentence> sentences =
        run::damageSentences(outcomeOf({a.bytes()}), run::Giving::drop);
    ASSERT_FALSE(sentences.empty());
    EXPECT_EQ(sentences[0].english, "MA100: on disk A, the dumping tool marked " + c.english +
                                        " bad; the file holds the bytes as dumped.");
    EXPECT_EQ(sentences[0].japanese, "MA100: ディスク A の" + c.japanese +
                                         " は、ダンプしたソフトが不良と記録しています。"
                                         "ダンプされたとおりのバイトを残しました。");
  }
}

TEST(OutcomeWordsTest, AFileMadeWholeByALaterDumpIsNoLongerNamed) {
  Image a = d88Build::setDisk(0);
  Image damaged = a;
  damaged.tracks[71][0].status = 0xB0;
  for (const std::vector<Bytes>& run : {std::vector<Bytes>{damaged.bytes(), a.bytes()},
                                        std::vector<Bytes>{a.bytes(), damaged.bytes()}}) {
    const run::Outcome outcome = outcomeOf(run);
    EXPECT_TRUE(run::damageSentences(outcome, run::Giving::drop).empty())
        << lines(run::damageSentences(outcome, run::Giving::drop), false);
  }
  const run::Outcome alone = outcomeOf({damaged.bytes()});
  EXPECT_FALSE(run::damageSentences(alone, run::Giving::drop).empty());
}

// Good reads of a sector that differ with no version given by more than half of them leave the
// file in doubt: it is named, and its disk is to be dumped again; a version most reads give
// settles it, whichever image gave it last.
TEST(OutcomeWordsTest, GoodReadsThatDoNotSettleASectorAreNamed) {
  const Image a = d88Build::setDisk(0);
  Image changed = a;
  changed.tracks[71][0].data[100] ^= 0xFF;
  const run::Outcome unsettled = outcomeOf({a.bytes(), changed.bytes()});
  const std::vector<run::Sentence> sentences = run::damageSentences(unsettled, run::Giving::drop);
  EXPECT_EQ(lines(sentences, false),
            "MA100: on disk A, the good reads of track 71 sector 1 differ and no version is given "
            "by more than half of them; the file holds the one read most, the latest of those.\n"
            "Dump disk A again (at least track 71), then drop both dumps onto the program "
            "together: their good sectors are combined into whole files.\n");
  EXPECT_EQ(
      lines(sentences, true).substr(0, lines(sentences, true).find('\n')),
      "MA100: ディスク A のトラック 71 のセクター 1 は、正しく読めた内容が読むたびに食い違い、"
      "半数を超えて一致する内容がありません。最も多く読まれた内容 (同数なら最後に読んだもの) "
      "を残しました。");
  for (const std::vector<Bytes>& settled :
       {std::vector<Bytes>{a.bytes(), changed.bytes(), a.bytes()},
        std::vector<Bytes>{a.bytes(), a.bytes(), changed.bytes()}}) {
    const run::Outcome outcome = outcomeOf(settled);
    EXPECT_TRUE(run::damageSentences(outcome, run::Giving::drop).empty())
        << lines(run::damageSentences(outcome, run::Giving::drop), false);
  }
}

// A disk whose last dump was a flux capture is to be captured again: its sectors marked bad are
// those no revolution read good. Dumped again to a D88 image after the capture, it is to be
// dumped again.
TEST(OutcomeWordsTest, ADiskLastCapturedIsToBeCapturedAgain) {
  const Image a = d88Build::setDisk(0);
  fluxBuild::Capture capture;
  capture.badReads = {{71, 1, -1, false}};
  const Bytes scp = fluxBuild::scpOf(a, capture);
  Image damaged = a;
  damaged.tracks[71][0].status = 0xB0;
  const struct {
    std::vector<Bytes> inputs;
    std::string english;
    std::string japanese;
  } cases[] = {
      {{scp},
       "MA100: on disk A, no revolution of the capture read track 71 sector 1 good; the file holds "
       "the bytes as read.\n"
       "Capture disk A again with more revolutions (at least track 71), then drop both captures "
       "onto the program together: their good sectors are combined into whole files.\n",
       "MA100: ディスク A のトラック 71 のセクター 1 "
       "は、キャプチャのどの周回でも正しく読めませんでした。"
       "読めたとおりのバイトを残しました。\n"
       "ディスク A を周回を増やしてもう一度キャプチャし (少なくともトラック "
       "71)、両方のキャプチャを一緒に"
       "ドロップしてください。良いセクターを合わせて完全なファイルにします。\n"},
      {{scp, damaged.bytes()},
       "MA100: on disk A, the dumping tool marked track 71 sector 1 bad; the file holds the bytes "
       "as dumped.\n"
       "Dump disk A again (at least track 71), then drop both dumps onto the program together: "
       "their good sectors are combined into whole files.\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs.size());
    const run::Outcome outcome = outcomeOf(c.inputs);
    const std::vector<run::Sentence> sentences = run::damageSentences(outcome, run::Giving::drop);
    EXPECT_EQ(lines(sentences, false), c.english);
    if (!c.japanese.empty()) {
      EXPECT_EQ(lines(sentences, true), c.japanese);
    }
  }
}

}  // namespace
