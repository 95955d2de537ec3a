#include "probe/plain_verdict.h"

#include "console/console.h"
#include "cutter/damage.h"
#include "diskset/disk_set.h"
#include "run/outcome_words.h"
#include "texts/english.h"
#include "texts/japanese.h"

namespace {

constexpr SentenceFormats archive = {japanese::archiveVerdict, english::archiveVerdict};
constexpr SentenceFormats noImage = {japanese::noImageVerdict, english::noImageVerdict};
constexpr SentenceFormats otherFormat = {japanese::otherFormatVerdict, english::otherFormatVerdict};
constexpr SentenceFormats notD88 = {japanese::notD88Verdict, english::notD88Verdict};
constexpr SentenceFormats noDisk = {japanese::noDiskInFileVerdict, english::noDiskInFileVerdict};
constexpr SentenceFormats disks = {japanese::disksVerdict, english::disksVerdict};
constexpr SentenceFormats allWhole = {japanese::allWholeVerdict, english::allWholeVerdict};
constexpr SentenceFormats notWhole = {japanese::notWholeVerdict, english::notWholeVerdict};
constexpr SentenceFormats noFiles = {japanese::noFilesVerdict, english::noFilesVerdict};
constexpr SentenceFormats unsteadySectors = {japanese::unsteadySectorsVerdict,
                                             english::unsteadySectorsVerdict};
constexpr SentenceFormats cutOff = {japanese::cutOffVerdict, english::cutOffVerdict};
constexpr SentenceFormats captureCutOff = {japanese::captureCutOffVerdict,
                                           english::captureCutOffVerdict};
constexpr SentenceFormats captureCutOffCounted = {japanese::captureCutOffCountedVerdict,
                                                  english::captureCutOffCountedVerdict};
constexpr SentenceFormats notOpened = {japanese::notOpenedVerdict, english::notOpenedVerdict};
constexpr SentenceFormats captureWithoutMemory = {japanese::captureWithoutMemoryVerdict,
                                                  english::captureWithoutMemoryVerdict};
constexpr SentenceFormats emptyImages = {japanese::emptyImagesVerdict, english::emptyImagesVerdict};
constexpr SentenceFormats allWholeCombined = {japanese::allWholeCombinedVerdict,
                                              english::allWholeCombinedVerdict};
constexpr SentenceFormats notWholeCombined = {japanese::notWholeCombinedVerdict,
                                              english::notWholeCombinedVerdict};
constexpr SentenceFormats allWholeOneDump = {japanese::allWholeOneDumpVerdict,
                                             english::allWholeOneDumpVerdict};
constexpr SentenceFormats notWholeOneDump = {japanese::notWholeOneDumpVerdict,
                                             english::notWholeOneDumpVerdict};

// The sentences of a verdict in the reader's languages, in order.
class VerdictLines {
 public:
  // Lines of detail are indented by `detailIndent` under the sentence they follow.
  explicit VerdictLines(Reader reader, const char* detailIndent = "  ")
      : japanese_(reader == Reader::japanesePerson), detailIndent_(detailIndent) {}

  // Adds a sentence, its Japanese and its English each formatted with `args`.
  template <typename... Args>
  void add(const SentenceFormats& sentence, Args... args) {
    if (japanese_) {
      lines_.push_back(console::formatted(sentence.japanese, args...));
    }
    lines_.push_back(console::formatted(sentence.english, args...));
  }
  // Adds a sentence about something each language words its own way, `japaneseWords` and
  // `englishWords`, formatted first, then with `args`.
  template <typename... Args>
  void addAbout(const SentenceFormats& sentence, const char* japaneseWords,
                const char* englishWords, Args... args) {
    if (japanese_) {
      lines_.push_back(console::formatted(sentence.japanese, japaneseWords, args...));
    }
    lines_.push_back(console::formatted(sentence.english, englishWords, args...));
  }
  void add(const SentenceFormats& sentence) {
    if (japanese_) {
      lines_.push_back(sentence.japanese);
    }
    lines_.push_back(sentence.english);
  }
  // Adds why an image is not a disk of the set: `reason` about the image the subject of each
  // language names, then what the check saw, alike for every reader.
  void addWhyNot(const SentenceFormats& reason, const recognition::Reason& seen,
                 const std::string& japaneseSubject, const std::string& englishSubject) {
    if (japanese_) {
      lines_.push_back(console::formatted(reason.japanese, japaneseSubject.c_str()));
    }
    lines_.push_back(console::formatted(reason.english, englishSubject.c_str()));
    addDetail(recognition::whyNot(seen));
  }
  // Adds a line of detail, the same in every language, indented under the sentence before it.
  void addDetail(const std::string& detail) { lines_.push_back(detailIndent_ + detail); }

  std::vector<std::string>& lines() { return lines_; }

 private:
  // False for any reader but japanesePerson, so the English line is added in every case and the
  // Japanese one only ahead of it.
  bool japanese_;
  std::string detailIndent_;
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
    // The letter is used only once isDiskOfSet holds. The search also runs over the separators,
    // but a comma and a space match no disk letter. Images of disks B, A and B give "B, A".
    const char letter = diskLetterOf(image);
    if (image.isDiskOfSet() && letters.find(letter) == std::string::npos) {
      letters += std::string(letters.empty() ? "" : ", ") + letter;
    }
  }
  return letters;
}

// Whether the files of one disk are whole, or which are not.
void addDisk(VerdictLines& verdict, const ImageFacts& image) {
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

// Whether two images are copies of one empty image that runs to its end: a cut-off image is
// left to the sentence that says so.
bool sameWholeEmptyImage(const ImageFacts& a, const ImageFacts& b) {
  return sameEmptyImage(a, b) && a.bytesMissing == 0 && b.bytesMissing == 0;
}

// Why each image that is not a disk of the set is not one; a run of copies of one empty image
// once. A cut-off image is left to the sentence that says so.
void addImagesNotOfSet(VerdictLines& verdict, const std::vector<ImageFacts>& images) {
  std::size_t end = 0;
  for (std::size_t index = 0; index < images.size(); index = end) {
    const ImageFacts& image = images[index];
    end = index + 1;
    while (end < images.size() && sameWholeEmptyImage(image, images[end])) {
      ++end;
    }
    if (image.isDiskOfSet() || image.bytesMissing > 0) {
      continue;
    }
    if (end - index > 1) {
      verdict.add(emptyImages, static_cast<int>(index), static_cast<int>(end - 1));
      verdict.addDetail(recognition::whyNot(image.reason));
    } else {
      const int number = static_cast<int>(index);
      verdict.addWhyNot(recognition::plainReasonOf(image.reason.verdict), image.reason,
                        console::formatted(japanese::imageNumbered, number),
                        console::formatted(english::imageNumbered, number));
    }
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
            describeDamage(file.lacking.data(), static_cast<std::int32_t>(file.lacking.size())) +
            ")";
  }
  return text;
}

// The sectors of a capture that only some of its revolutions read good, when there are any: the
// disk is wearing there.
void addUnsteady(VerdictLines& verdict, const CaptureFacts& capture) {
  std::vector<SectorGap> places;
  for (const CaptureTrack& track : capture.tracks) {
    for (const CaptureSector& sector : track.sectors) {
      if (sector.goodIn.any() && sector.goodIn != track.revolutionsRead()) {
        places.push_back(sector.place());
      }
    }
  }
  if (!places.empty()) {
    verdict.add(unsteadySectors,
                describeSectors(places.data(), static_cast<std::int32_t>(places.size())).c_str());
  }
}

void addCutOff(VerdictLines& verdict, const ImageFacts& image, std::size_t index) {
  verdict.add(cutOff, static_cast<int>(index), static_cast<long long>(image.bytesMissing),
              static_cast<long long>(image.size));
}

void addCaptureCutOff(VerdictLines& verdict, const CaptureExtent& capture) {
  if (capture.heldAsRange()) {
    verdict.add(captureCutOff, capture.lowestHeld, capture.highestHeld, capture.listed);
  } else {
    verdict.add(captureCutOffCounted, capture.held, capture.listed);
  }
}

}  // namespace

std::vector<std::string> whyNotInWords(const ImageFacts& image, std::int32_t index, Reader reader,
                                       const CaptureExtent& capture) {
  VerdictLines verdict(reader, "");
  if (capture.isCutOff()) {
    addCaptureCutOff(verdict, capture);
    verdict.addDetail(recognition::whyNot(image.reason));
  } else if (image.bytesMissing > 0) {
    addCutOff(verdict, image, static_cast<std::size_t>(index));
    verdict.addDetail(recognition::whyNot(image.reason));
  } else {
    verdict.addWhyNot(recognition::plainReasonOf(image.reason.verdict), image.reason, japanese::thisImage,
                      english::thisImage);
  }
  return verdict.lines();
}

std::vector<std::string> plainVerdict(const FileFacts& facts, Reader reader) {
  if (reader == Reader::script) {
    return {};
  }
  VerdictLines verdict(reader);
  if (facts.archiveKind != nullptr) {
    verdict.add(archive, facts.archiveKind);
    return verdict.lines();
  }
  if (facts.captureWithoutMemory) {
    verdict.add(captureWithoutMemory);
    return verdict.lines();
  }
  if (facts.otherFormat != nullptr) {
    verdict.addAbout(otherFormat, facts.otherFormat->japanese, facts.otherFormat->english,
                     static_cast<int>(diskSet::diskBytes / 1024));
  } else if (facts.notes.notD88) {
    verdict.add(notD88);
  } else if (facts.images.empty()) {
    verdict.add(noImage, static_cast<long long>(facts.size));
  } else if (!facts.holdsADisk()) {
    // A capture cut off says so alone: which disk it is may lie in what is missing.
    if (facts.capture.extent.isCutOff()) {
      addCaptureCutOff(verdict, facts.capture.extent);
      return verdict.lines();
    }
    verdict.add(noDisk);
  } else {
    verdict.add(disks, diskLetters(facts).c_str());
    // The revolutions of a capture read one disk again and again: the verdict on it with them
    // combined follows.
    const bool revolutionsCombine = facts.isCapture() && facts.images.size() > 1;
    for (const ImageFacts& image : facts.images) {
      if (image.isDiskOfSet() && !revolutionsCombine) {
        addDisk(verdict, image);
      }
    }
    addUnsteady(verdict, facts.capture);
  }
  addImagesNotOfSet(verdict, facts.images);
  for (std::size_t index = 0; index < facts.images.size(); ++index) {
    if (facts.images[index].bytesMissing > 0) {
      addCutOff(verdict, facts.images[index], index);
    }
  }
  if (facts.capture.extent.isCutOff()) {
    addCaptureCutOff(verdict, facts.capture.extent);
  }
  return verdict.lines();
}

std::vector<std::string> notOpenedVerdict(const std::string& reason, Reader reader) {
  VerdictLines verdict(reader);
  verdict.add(notOpened, reason.c_str());
  return verdict.lines();
}

std::vector<std::string> combinedVerdict(const std::vector<CombinedDisk>& disks, Reader reader) {
  VerdictLines verdict(reader);
  for (const CombinedDisk& disk : disks) {
    const char letter = diskSet::diskLetter(disk.number);
    const int files = static_cast<int>(disk.files.size());
    const bool oneDump = disk.images == 1;
    if (disk.filesNotWhole() == 0 && oneDump) {
      verdict.add(allWholeOneDump, letter, files);
    } else if (disk.filesNotWhole() == 0) {
      verdict.add(allWholeCombined, letter, disk.images, files);
    } else if (oneDump) {
      verdict.add(notWholeOneDump, letter, disk.filesNotWhole(), files,
                  filesNotWholeInWords(disk).c_str());
    } else {
      verdict.add(notWholeCombined, letter, disk.images, disk.filesNotWhole(), files,
                  filesNotWholeInWords(disk).c_str());
    }
  }
  return verdict.lines();
}

std::vector<std::string> closingVerdict(const std::vector<FileVerdict>& files,
                                        const std::vector<std::string>& combined) {
  // A single input gives its lines unindented and without its name. With several, each name is a
  // heading, even over no lines: two inputs of one line each make four lines. The combined lines
  // follow unindented, as they belong to no single input.
  const bool several = files.size() > 1;
  std::vector<std::string> lines;
  for (const FileVerdict& file : files) {
    if (several) {
      lines.push_back("\"" + file.name + "\":");
    }
    for (const std::string& line : file.lines) {
      lines.push_back((several ? "  " : "") + line);
    }
  }
  lines.insert(lines.end(), combined.begin(), combined.end());
  return lines;
}

std::vector<std::string> closingWords(const run::Outcome& outcome, Reader reader) {
  std::vector<std::string> lines;
  if (reader == Reader::script) {
    return lines;
  }
  // The braced list keeps both vectors alive for the whole loop. Sentences on the set come before
  // those on damage.
  for (const std::vector<run::Sentence>& sentences :
       {run::setSentences(outcome), run::damageSentences(outcome, run::Giving::name)}) {
    for (const run::Sentence& sentence : sentences) {
      if (reader == Reader::japanesePerson) {
        lines.push_back(sentence.japanese);
      }
      lines.push_back(sentence.english);
    }
  }
  return lines;
}
