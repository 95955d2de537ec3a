#include "probe/plain_verdict.h"

#include "console/console.h"
#include "cutter/damage.h"
#include "diskset/disk_set.h"

namespace {

// Each sentence in Japanese (Shift_JIS) and in English, as printf formats.
struct Sentence {
  const char* japanese;
  const char* english;
};

// An archive or compressed file, with what it is (io/archive_kind.h): "It is an archive or a
// compressed file. Extract the .d88 files from it."
constexpr Sentence archive = {
    "\x8F\x91\x8C\xC9\x82\xA9\x88\xB3\x8F\x6B\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7"
    "\x81\x42\x92\x86\x82\xCC .d88 \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8E\xE6\x82\xE8\x8F"
    "\x6F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
    "This is %s, no D88 file: extract the .d88 files from it first."};

// A file too short for an image header, with its length: "No D88 image (the file has only N
// bytes)."
constexpr Sentence noImage = {
    "D88 \x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (\x83"
    "\x74\x83\x40\x83\x43\x83\x8B\x82\xCD %lld \x83\x6F\x83\x43\x83\x67\x82\xB5\x82\xA9\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB9\x82\xF1)\x81\x42",
    "No D88 image: the file's %lld bytes are too few for one."};

// Images, none of them a disk of the set: "No disk of this set. The lines of each image below
// say why."
constexpr Sentence noDisk = {
    "\x82\xB1\x82\xCC\x83\x5A\x83\x62\x83\x67\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCD"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\x97\x9D\x97\x52\x82\xCD\x89\xBA\x82\xCC"
    "\x8A\x65\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCC\x8D\x73\x82\xC9\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB7\x81\x42",
    "No disk of the set: the lines of each image below say why."};

// The letters of the disks of the set the file holds, in file order: "It holds disks A, B of
// the set."
constexpr Sentence disks = {
    "\x83\x5A\x83\x62\x83\x67\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E %s \x82\xAA\x93\xFC\x82"
    "\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42",
    "Disks of the set: %s."};

// A disk whose files are all whole, with its letter and its number of files: "Disk A: all N
// files are whole."
constexpr Sentence allWhole = {
    "\x83\x66\x83\x42\x83\x58\x83\x4E %c: %d \x8C\xC2\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xCD\x82\xB7\x82\xD7\x82\xC4\x8A\xAE\x91\x53\x82\xC5\x82\xB7\x81\x42",
    "Disk %c: all %d files whole."};

// A disk with files that are not whole: its letter, how many are not whole, its number of
// files and their names: "Disk A: M files are not whole (of N): NAMES".
constexpr Sentence notWhole = {
    "\x83\x66\x83\x42\x83\x58\x83\x4E %c: \x8A\xAE\x91\x53\x82\xC5\x82\xCD\x82\xC8\x82\xA2\x83"
    "\x74\x83\x40\x83\x43\x83\x8B\x82\xAA %d \x8C\xC2\x82\xA0\x82\xE8\x82\xDC\x82\xB7 (\x91\x53 %d "
    "\x8C\xC2): %s",
    "Disk %c: %d of %d files not whole: %s."};

// A disk of the set that has no files (H), with its letter: "Disk H: no files to cut."
constexpr Sentence noFiles = {
    "\x83\x66\x83\x42\x83\x58\x83\x4E %c: \x90\xD8\x82\xE8\x8F\x6F\x82\xB7\x83\x74\x83\x40\x83"
    "\x43\x83\x8B\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42",
    "Disk %c: no files to cut."};

// An image that runs past the end of the file: its index, the bytes missing and its size:
// "Image N is cut off: M bytes (of S) are missing. Download or copy it again."
constexpr Sentence cutOff = {
    "\x83\x43\x83\x81\x81\x5B\x83\x57 %d \x82\xCD\x93\x72\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82"
    "\xC4\x82\xA2\x82\xC4\x81\x41%lld \x83\x6F\x83\x43\x83\x67 (\x91\x53 %lld \x83\x6F\x83\x43\x83"
    "\x67\x92\x86) \x82\xAA\x8C\x87\x82\xAF\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x82\xE0\x82\xA4"
    "\x88\xEA\x93\x78\x83\x5F\x83\x45\x83\x93\x83\x8D\x81\x5B\x83\x68\x82\xB7\x82\xE9\x82\xA9\x83"
    "\x52\x83\x73\x81\x5B\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
    "Image %d is cut off: %lld of its %lld bytes are missing; download or copy the file again."};

// A disk whose files are whole with its dumps combined: its letter, how many dumps and its
// number of files: "Disk A, with its N dumps combined: all M files are whole."
constexpr Sentence allWholeCombined = {
    "\x83\x66\x83\x42\x83X\x83N %c\x81i\x83_\x83\x93\x83v %d \x8C\xC2\x82\xF0\x8D\x87\x82\xED"
    "\x82\xB9\x82\xC4\x81j: %d \x8C\xC2\x82\xCC\x83t\x83@\x83\x43\x83\x8B\x82\xCD\x82\xB7\x82"
    "\xD7\x82\xC4\x8A\xAE\x91S\x82\xC5\x82\xB7\x81\x42",
    "Disk %c, all its dumps (%d) combined: all %d files whole."};

// A disk with files not whole even with its dumps combined: its letter, how many dumps, how
// many files are not whole, its number of files, and those files with the sectors no dump
// gave: "Disk A, with its N dumps combined: M files are not whole (of K): FILES".
constexpr Sentence notWholeCombined = {
    "\x83\x66\x83\x42\x83X\x83N %c\x81i\x83_\x83\x93\x83v %d \x8C\xC2\x82\xF0\x8D\x87\x82\xED"
    "\x82\xB9\x82\xC4\x81j: \x8A\xAE\x91S\x82\xC5\x82\xCD\x82\xC8\x82\xA2\x83t\x83@\x83\x43"
    "\x83\x8B\x82\xAA %d \x8C\xC2\x82\xA0\x82\xE8\x82\xDC\x82\xB7 (\x91S %d \x8C\xC2): %s",
    "Disk %c, all its dumps (%d) combined: %d of %d files not whole: %s."};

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
