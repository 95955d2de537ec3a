/*
 * Gathers what a run did and words it for the window shown at the end. The note methods and add()
 * build up the counts and lists, keeping disks and written files distinct however often they come
 * up; closingLines() only reads the result. Its text comes in a fixed order, from the disks and
 * counts through the inputs with something to report to the sentences on the whole set, and a part
 * with nothing to say is left out.
 */
#include "commandline/run_summary.h"

#include "console/console.h"
#include "diskset/disk_set.h"
#include "run/outcome_words.h"
#include "texts/english.h"
#include "texts/japanese.h"

void RunSummary::noteDisk(std::int32_t diskNumber) {
  const char letter = diskSet::diskLetter(diskNumber);
  if (disks.find(letter) == std::string::npos) {
    disks += letter;
  }
}

// `row` indexes rowsWritten unchecked, so it must be a row of cutCatalogue. filesWritten stays
// equal to the number of rows marked: row 3 noted twice adds one.
void RunSummary::noteWritten(std::int32_t row) {
  if (!rowsWritten[row]) {
    rowsWritten[row] = true;
    ++filesWritten;
  }
}

void RunSummary::add(const RunSummary& other) {
  for (const char letter : other.disks) {
    if (disks.find(letter) == std::string::npos) {
      disks += letter;
    }
  }
  // The counts of written files are not simply added, as both summaries may hold the same file:
  // rows 1 and 2 here with rows 2 and 3 there make 3 files, not 4.
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(std::size(cutCatalogue)); ++row) {
    if (other.rowsWritten[row]) {
      noteWritten(row);
    }
  }
  filesNotWhole += other.filesNotWhole;
  filesNotWritten += other.filesNotWritten;
  filesKept += other.filesKept;
  // This summary's inputs came earlier, so its failure stays the first; the other's counts only
  // when there was none here.
  if (firstFailure.empty()) {
    firstFailure = other.firstFailure;
  }
  inputsWithoutDisk.insert(inputsWithoutDisk.end(), other.inputsWithoutDisk.begin(),
                           other.inputsWithoutDisk.end());
  inputsNotOpened.insert(inputsNotOpened.end(), other.inputsNotOpened.begin(),
                         other.inputsNotOpened.end());
  inputsCutOff.insert(inputsCutOff.end(), other.inputsCutOff.begin(), other.inputsCutOff.end());
  inputsArchived.insert(inputsArchived.end(), other.inputsArchived.begin(),
                        other.inputsArchived.end());
  inputsChanged.insert(inputsChanged.end(), other.inputsChanged.begin(), other.inputsChanged.end());
}

// The lines are UTF-8, Japanese first, then English.
std::string closingLines(const RunSummary& summary, const std::string& folder) {
  using console::formatted;
  std::string text = "\n";
  if (!summary.disks.empty()) {
    std::string letters;
    for (const char letter : summary.disks) {
      // The separator goes before each letter but the first: "ABC" becomes "A, B, C".
      letters += letters.empty() ? "" : ", ";
      letters += letter;
    }
    const int files = summary.filesWritten;
    text += formatted(japanese::disksWritten, letters.c_str(), files);
    // The singular sentence takes the letters alone, the plural one the count as well; no file at
    // all takes the plural.
    text += files == 1 ? formatted(english::diskWrittenOne, letters.c_str())
                       : formatted(english::disksWritten, letters.c_str(), files);
  }
  for (const std::string& input : summary.inputsWithoutDisk) {
    text += formatted(japanese::inputWithoutDisk, input.c_str());
    text += formatted(english::inputWithoutDisk, input.c_str());
  }
  if (summary.filesCompleted > 0) {
    text += formatted(japanese::filesMadeWhole, summary.filesCompleted);
    text += summary.filesCompleted == 1
                ? english::fileMadeWhole
                : formatted(english::filesMadeWhole, summary.filesCompleted);
  }
  if (summary.filesKept > 0) {
    text += formatted(japanese::filesKept, summary.filesKept);
    text += summary.filesKept == 1 ? english::fileKept
                                   : formatted(english::filesKept, summary.filesKept);
  }
  if (summary.filesNotWritten > 0) {
    // Points into `summary`, which outlives its use here. Only the first reason is given, even
    // when several files failed.
    const char* why = summary.firstFailure.c_str();
    text += formatted(japanese::filesNotWritten, summary.filesNotWritten, why);
    text += summary.filesNotWritten == 1
                ? formatted(english::fileNotWritten, why)
                : formatted(english::filesNotWritten, summary.filesNotWritten, why);
  }
  for (const std::string& input : summary.inputsArchived) {
    text += formatted(japanese::inputArchived, input.c_str());
    text += formatted(english::inputArchived, input.c_str());
  }
  for (const std::string& input : summary.inputsCutOff) {
    text += formatted(japanese::inputCutOff, input.c_str());
    text += formatted(english::inputCutOff, input.c_str());
  }
  for (const std::string& input : summary.inputsChanged) {
    text += formatted(japanese::inputChanged, input.c_str());
    text += formatted(english::inputChanged, input.c_str());
  }
  for (const std::string& input : summary.inputsNotOpened) {
    text += formatted(japanese::inputNotOpened, input.c_str());
    text += formatted(english::inputNotOpened, input.c_str());
  }
  // The folder is named in the English sentence only, and neither is said when no file was
  // written.
  if (summary.filesWritten > 0) {
    text += japanese::writtenTo + formatted(english::writtenTo, folder.c_str());
  }
  // The sentences on the set come before those on damaged files, and both close the text, where a
  // window that has scrolled still shows them.
  for (const std::vector<run::Sentence>& sentences :
       {run::setSentences(summary.outcome),
        run::damageSentences(summary.outcome, run::Giving::drop)}) {
    for (const run::Sentence& sentence : sentences) {
      text += sentence.japanese + "\n" + sentence.english + "\n";
    }
  }
  return text;
}
