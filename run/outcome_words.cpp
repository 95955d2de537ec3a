#include "run/outcome_words.h"

#include <set>

#include "texts/english.h"
#include "texts/formatted.h"
#include "texts/japanese.h"

namespace run {

namespace {

// The words of one language that the sentences are put together from.
struct Words {
  const char* setComplete;
  const char* setIncomplete;
  const char* letterRange;
  const char* joined;
  const char* place;
  const char* placeStretch;
  const char* morePlaces;
  const char* oneTrack;
  const char* severalTracks;
  const char* notRead;
  const char* partRead;
  const char* marked;
  const char* markedInCapture;
  const char* unsettled;
  const char* dumpAgain[3];     // by Giving
  const char* captureAgain[3];  // by Giving, for a disk whose last dump was a flux capture
};

constexpr Words japaneseWords = {
    japanese::setComplete,
    japanese::setIncomplete,
    japanese::letterRange,
    japanese::wordsJoined,
    japanese::place,
    japanese::placeStretch,
    japanese::morePlaces,
    japanese::oneTrack,
    japanese::severalTracks,
    japanese::sectorsNotRead,
    japanese::sectorsShort,
    japanese::sectorsMarked,
    japanese::sectorsMarkedInCapture,
    japanese::readsUnsettled,
    {japanese::dumpAgainDrop, japanese::dumpAgainChoose, japanese::dumpAgainName},
    {japanese::captureAgainDrop, japanese::captureAgainChoose, japanese::captureAgainName}};
constexpr Words englishWords = {
    english::setComplete,
    english::setIncomplete,
    english::letterRange,
    english::wordsJoined,
    english::place,
    english::placeStretch,
    english::morePlaces,
    english::oneTrack,
    english::severalTracks,
    english::sectorsNotRead,
    english::sectorsShort,
    english::sectorsMarked,
    english::sectorsMarkedInCapture,
    english::readsUnsettled,
    {english::dumpAgainDrop, english::dumpAgainChoose, english::dumpAgainName},
    {english::captureAgainDrop, english::captureAgainChoose, english::captureAgainName}};

// A file's sectors are named up to this many places; the rest are counted.
constexpr std::size_t placesNamed = 4;

// The sentence made by `make` from the words of each language.
template <typename Make>
Sentence bothLanguages(Make make) {
  return {make(japaneseWords), make(englishWords)};
}

// The letters of the disks found, or of the disks A to G not found, as `wanted` says: three or
// more in a row as a range, "C to G"; others one by one. Disk H, which has no files, is found
// but never missing.
std::string letters(const Outcome& outcome, bool wanted, const Words& words) {
  const std::int32_t highest = wanted ? diskSet::highestDiskNumber : diskSet::highestCutDisk;
  std::string text;
  for (std::int32_t disk = 0; disk <= highest; ++disk) {
    if (outcome.found(disk) != wanted) {
      continue;
    }
    std::int32_t last = disk;
    while (last + 1 <= highest && outcome.found(last + 1) == wanted) {
      ++last;
    }
    text += text.empty() ? "" : words.joined;
    if (last - disk >= 2) {
      text +=
          texts::formatted(words.letterRange, diskSet::diskLetter(disk), diskSet::diskLetter(last));
      disk = last;
    } else {
      text += diskSet::diskLetter(disk);
    }
  }
  return text;
}

// The stretches in words, the first few named and the rest counted.
template <typename Sector>
std::string places(const std::vector<Stretch<Sector>>& stretches, const Words& words) {
  std::string text;
  for (std::size_t i = 0; i < stretches.size() && i < placesNamed; ++i) {
    const Stretch<Sector>& stretch = stretches[i];
    text += text.empty() ? "" : words.joined;
    text += stretch.alone()
                ? texts::formatted(words.place, stretch.first.track, stretch.first.sector)
                : texts::formatted(words.placeStretch, stretch.first.track, stretch.first.sector,
                                   stretch.last.track, stretch.last.sector);
  }
  if (stretches.size() > placesNamed) {
    text += words.joined +
            texts::formatted(words.morePlaces, static_cast<int>(stretches.size() - placesNamed));
  }
  return text;
}

// The stretches of `all` that `keep` takes.
template <typename Keep>
std::vector<Stretch<SectorGap>> only(const std::vector<Stretch<SectorGap>>& all, Keep keep) {
  std::vector<Stretch<SectorGap>> kept;
  for (const Stretch<SectorGap>& stretch : all) {
    if (keep(stretch.first)) {
      kept.push_back(stretch);
    }
  }
  return kept;
}

// What the file of catalogue row `row` lacks, a sentence for each kind; `captured` tells that its
// disk's last dump was a flux capture, whose sectors marked bad no revolution read good.
void addFile(std::vector<Sentence>& sentences, std::int32_t row, const std::vector<SectorGap>& gaps,
             bool captured) {
  const char* name = cutCatalogue[row].name;
  const char letter = diskSet::diskLetter(cutCatalogue[row].disk);
  const std::int32_t count = static_cast<std::int32_t>(gaps.size());
  const std::vector<Stretch<SectorGap>> zeros = zeroStretches(gaps.data(), count);
  const auto add = [&](const std::vector<Stretch<SectorGap>>& stretches,
                       const char* Words::*format) {
    if (!stretches.empty()) {
      sentences.push_back(bothLanguages([&](const Words& words) {
        return texts::formatted(words.*format, name, letter, places(stretches, words).c_str());
      }));
    }
  };
  add(only(zeros, [](const SectorGap& gap) { return gap.bytesRead == 0; }), &Words::notRead);
  add(only(zeros, [](const SectorGap& gap) { return gap.bytesRead > 0; }), &Words::partRead);
  add(markStretches(gaps.data(), count), captured ? &Words::markedInCapture : &Words::marked);
}

// The sectors of the file of catalogue row `row` whose good reads are not settled.
void addUnsettled(std::vector<Sentence>& sentences, std::int32_t row,
                  const std::vector<SectorConflict>& unsettled) {
  const std::vector<Stretch<SectorConflict>> stretches =
      conflictStretches(unsettled.data(), static_cast<std::int32_t>(unsettled.size()));
  sentences.push_back(bothLanguages([&](const Words& words) {
    return texts::formatted(words.unsettled, cutCatalogue[row].name,
                            diskSet::diskLetter(cutCatalogue[row].disk),
                            places(stretches, words).c_str());
  }));
}

// The tracks of disk `disk` that hold sectors its files lack, in words: "track 71", "tracks 70,
// 71".
std::string tracksToDump(const std::set<std::int32_t>& tracks, const Words& words) {
  if (tracks.size() == 1) {
    return texts::formatted(words.oneTrack, *tracks.begin());
  }
  std::string list;
  for (const std::int32_t track : tracks) {
    list += (list.empty() ? "" : words.joined) + std::to_string(track);
  }
  return texts::formatted(words.severalTracks, list.c_str());
}

}  // namespace

std::vector<Sentence> setSentences(const Outcome& outcome) {
  if (!outcome.foundAny()) {
    return {};
  }
  if (outcome.complete()) {
    return {bothLanguages([](const Words& words) { return std::string(words.setComplete); })};
  }
  return {bothLanguages([&outcome](const Words& words) {
    return texts::formatted(words.setIncomplete, letters(outcome, true, words).c_str(),
                            letters(outcome, false, words).c_str());
  })};
}

std::vector<Sentence> damageSentences(const Outcome& outcome, Giving giving) {
  std::vector<Sentence> sentences;
  std::set<std::int32_t> tracks[diskSet::highestCutDisk + 1];
  for (std::int32_t row = 0; row < Outcome::rows; ++row) {
    if (outcome.notWhole(row)) {
      addFile(sentences, row, outcome.gapsOf(row), outcome.captured(cutCatalogue[row].disk));
      for (const SectorGap& gap : outcome.gapsOf(row)) {
        tracks[cutCatalogue[row].disk].insert(gap.track);
      }
    }
    if (!outcome.unsettledOf(row).empty()) {
      addUnsettled(sentences, row, outcome.unsettledOf(row));
      for (const SectorConflict& conflict : outcome.unsettledOf(row)) {
        tracks[cutCatalogue[row].disk].insert(conflict.track);
      }
    }
  }
  for (std::int32_t disk = 0; disk <= diskSet::highestCutDisk; ++disk) {
    if (!tracks[disk].empty()) {
      sentences.push_back(bothLanguages([&](const Words& words) {
        const char* const(&again)[3] =
            outcome.captured(disk) ? words.captureAgain : words.dumpAgain;
        return texts::formatted(again[static_cast<int>(giving)], diskSet::diskLetter(disk),
                                tracksToDump(tracks[disk], words).c_str());
      }));
    }
  }
  return sentences;
}

}  // namespace run
