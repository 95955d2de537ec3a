#include "probe/plain_verdict.h"

#include "console/console.h"
#include "cutter/damage.h"
#include "diskset/disk_set.h"
#include "texts/english.h"
#include "texts/japanese.h"

namespace {

// Each sentence in Japanese and in English, as printf formats.
struct Sentence {
  const char* japanese;
  const char* english;
};

constexpr Sentence archive = {japanese::archiveVerdict, english::archiveVerdict};
constexpr Sentence noImage = {japanese::noImageVerdict, english::noImageVerdict};
constexpr Sentence noDisk = {japanese::noDiskVerdict, english::noDiskVerdict};
constexpr Sentence disks = {japanese::disksVerdict, english::disksVerdict};
constexpr Sentence allWhole = {japanese::allWholeVerdict, english::allWholeVerdict};
constexpr Sentence notWhole = {japanese::notWholeVerdict, english::notWholeVerdict};
constexpr Sentence noFiles = {japanese::noFilesVerdict, english::noFilesVerdict};
constexpr Sentence cutOff = {japanese::cutOffVerdict, english::cutOffVerdict};
constexpr Sentence allWholeCombined = {japanese::allWholeCombinedVerdict,
                                       english::allWholeCombinedVerdict};
constexpr Sentence notWholeCombined = {japanese::notWholeCombinedVerdict,
                                       english::notWholeCombinedVerdict};

// The sentences of a verdict in the reader's languages, in order.
class Verdict {
 public:
  explicit Verdict(Reader reader) : japanese_(reader == Reader::japanesePerson) {}

  // Adds a sentence, its Japanese and its English each formatted with `args`.
  template <typename... Args>
  void add(const Sentence& sentence, Args... args) {
    if (japanese_) {
      lines_.push_back(console::formatted(sentence.japanese, args...));
    }
    lines_.push_back(console::formatted(sentence.english, args...));
  }
  void add(const Sentence& sentence) {
    if (japanese_) {
      lines_.push_back(sentence.japanese);
    }
    lines_.push_back(sentence.english);
  }

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool japanese_;
  std::vector<std::string> lines_;
};

std::string namesNotWhole(const ImageFacts& image) {
  std::string names;
  for (const FileOfDisk& file : image.files) {
    if (!file.whole()) {
      names += (names.empty() ? "" : ", ") + file.name;
    }
  }
  return names;
}

// The letters of the disks of the set, each once, in the order first met.
std::string diskLetters(const FileFacts& facts) {
  std::string letters;
  for (const ImageFacts& image : facts.images) {
    const char letter = diskLetterOf(image);
    if (image.isDiskOfSet() && letters.find(letter) == std::string::npos) {
      letters += std::string(letters.empty() ? "" : ", ") + letter;
    }
  }
  return letters;
}

// Whether the files of one disk are whole, or which are not.
void addDisk(Verdict& verdict, const ImageFacts& image) {
  const char letter = diskLetterOf(image);
  const int files = static_cast<int>(image.files.size());
  const int broken = image.filesNotWhole();
  if (files == 0) {
    verdict.add(noFiles, letter);
  } else if (broken == 0) {
    verdict.add(allWhole, letter, files);
  } else {
    verdict.add(notWhole, letter, broken, files, namesNotWhole(image).c_str());
  }
}

// The files of a combined disk that are not whole, each with the sectors no dump gave:
// "MA100 (track 71 sector 1 missing)".
std::string filesNotWholeInWords(const CombinedDisk& disk) {
  std::string text;
  for (const FileOfDisk& file : disk.files) {
    if (file.whole()) {
      continue;
    }
    text += (text.empty() ? "" : ", ") + file.name + " (" +
            describeDamage(file.gaps.data(), static_cast<std::int32_t>(file.gaps.size())) + ")";
  }
  return text;
}

void addCutOff(Verdict& verdict, const FileFacts& facts) {
  for (std::size_t index = 0; index < facts.images.size(); ++index) {
    const ImageFacts& image = facts.images[index];
    if (image.bytesMissing > 0) {
      verdict.add(cutOff, static_cast<int>(index), static_cast<long long>(image.bytesMissing),
                  static_cast<long long>(image.size));
    }
  }
}

}  // namespace

std::vector<std::string> plainVerdict(const FileFacts& facts, Reader reader) {
  if (reader == Reader::script) {
    return {};
  }
  Verdict verdict(reader);
  if (facts.archiveKind != nullptr) {
    verdict.add(archive, facts.archiveKind);
  } else if (facts.images.empty()) {
    verdict.add(noImage, static_cast<long long>(facts.size));
  } else if (!facts.holdsADisk()) {
    verdict.add(noDisk);
  } else {
    verdict.add(disks, diskLetters(facts).c_str());
    for (const ImageFacts& image : facts.images) {
      if (image.isDiskOfSet()) {
        addDisk(verdict, image);
      }
    }
  }
  if (facts.archiveKind == nullptr) {
    addCutOff(verdict, facts);
  }
  return verdict.lines();
}

std::vector<std::string> combinedVerdict(const std::vector<CombinedDisk>& disks, Reader reader) {
  Verdict verdict(reader);
  for (const CombinedDisk& disk : disks) {
    const char letter = diskSet::diskLetter(disk.number);
    const int files = static_cast<int>(disk.files.size());
    if (disk.filesNotWhole() == 0) {
      verdict.add(allWholeCombined, letter, disk.images, files);
    } else {
      verdict.add(notWholeCombined, letter, disk.images, disk.filesNotWhole(), files,
                  filesNotWholeInWords(disk).c_str());
    }
  }
  return verdict.lines();
}
