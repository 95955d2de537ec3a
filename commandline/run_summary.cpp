/*
 * Gathers what a run did and words it for the closing window. noteDisk and noteWritten drop
 * repeats as they record, and add() folds in the summary of later inputs under the same rule.
 * closingLines then joins the parts made by the helpers, where a count of zero or an empty list
 * adds no line.
 */
#include "commandline/run_summary.h"

#include "console/console.h"
#include "diskset/disk_set.h"
#include "run/outcome_words.h"
#include "texts/english.h"
#include "texts/japanese.h"

// The string serves as a small ordered set: a letter already in it is left where it stands, so the
// order is that of first meeting.
void RunSummary::noteDisk(std::int32_t diskNumber) {
  const char letter = diskSet::diskLetter(diskNumber);
  if (disks.find(letter) == std::string::npos) {
    disks += letter;
  }
}

// `row` must be an index into cutCatalogue, as it is not checked here. The flag is what keeps
// filesWritten equal to the number of rows set: row 5 written from two inputs raises it once.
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
  // filesWritten is counted again through the flags, not summed: rows 0 and 1 here with rows 1 and
  // 2 in `other` make 3 files, not 4.
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(std::size(cutCatalogue)); ++row) {
    if (other.rowsWritten[row]) {
      noteWritten(row);
    }
  }
  filesNotWhole += other.filesNotWhole;
  filesNotWritten += other.filesNotWritten;
  filesKept += other.filesKept;
  // The inputs of `other` come later, so a failure already held here is the earlier one and stays.
  if (firstFailure.empty()) {
    firstFailure = other.firstFailure;
  }
  // Appended at the end, which keeps each list in the order of the inputs.
  inputsWithoutDisk.insert(inputsWithoutDisk.end(), other.inputsWithoutDisk.begin(),
                           other.inputsWithoutDisk.end());
  inputsNotOpened.insert(inputsNotOpened.end(), other.inputsNotOpened.begin(),
                         other.inputsNotOpened.end());
  inputsCutOff.insert(inputsCutOff.end(), other.inputsCutOff.begin(), other.inputsCutOff.end());
  inputsArchived.insert(inputsArchived.end(), other.inputsArchived.begin(),
                        other.inputsArchived.end());
  inputsChanged.insert(inputsChanged.end(), other.inputsChanged.begin(), other.inputsChanged.end());
}

namespace {

using console::formatted;

// The letters of the disks recognised and how many files were written, when any disk was.
std::string disksLines(const RunSummary& summary) {
  if (summary.disks.empty()) {
    return "";
  }
  std::string letters;
  for (const char letter : summary.disks) {
    // The separator goes before every letter but the first, as in "A, B, C".
    letters += letters.empty() ? "" : ", ";
    letters += letter;
  }
  const int files = summary.filesWritten;
  // Only the English has a wording of its own for a single file; the Japanese line takes the
  // number in either case.
  return formatted(japanese::disksWritten, letters.c_str(), files) +
         (files == 1 ? formatted(english::diskWrittenOne, letters.c_str())
                     : formatted(english::disksWritten, letters.c_str(), files));
}

// The line `japaneseLine` and its twin `englishLine` for each of `inputs`, named in it.
std::string inputLines(const std::vector<std::string>& inputs, const char* japaneseLine,
                       const char* englishLine) {
  // Both lines are used as formats with the name as their one argument, so each may hold a single
  // string conversion and no other.
  std::string text;
  for (const std::string& input : inputs) {
    text += formatted(japaneseLine, input.c_str());
    text += formatted(englishLine, input.c_str());
  }
  return text;
}

// How many files were made whole from other images, kept as they were and not written.
std::string fileCountLines(const RunSummary& summary) {
  std::string text;
  if (summary.filesCompleted > 0) {
    text += formatted(japanese::filesMadeWhole, summary.filesCompleted);
    // The wording for one file is added as it is, not formatted, so a percent sign in it would be
    // shown as written.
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
    // One reason stands for all the files counted: with three not written, the reason given is
    // that of the first.
    const char* why = summary.firstFailure.c_str();
    text += formatted(japanese::filesNotWritten, summary.filesNotWritten, why);
    text += summary.filesNotWritten == 1
                ? formatted(english::fileNotWritten, why)
                : formatted(english::filesNotWritten, summary.filesNotWritten, why);
  }
  return text;
}

// Whether the set is all there, and each file not whole with what to do about it.
std::string outcomeLines(const run::Outcome& outcome) {
  std::string text;
  // The sentences on the set come before those on damaged files, and each Japanese sentence is
  // followed at once by its English twin, with the line ends added here.
  for (const std::vector<run::Sentence>& sentences :
       {run::setSentences(outcome), run::damageSentences(outcome, run::Giving::drop)}) {
    for (const run::Sentence& sentence : sentences) {
      text += sentence.japanese + "\n" + sentence.english + "\n";
    }
  }
  return text;
}

}  // namespace

// The lines are UTF-8, Japanese first, then English.
std::string closingLines(const RunSummary& summary, const std::string& folder) {
  // The leading line end leaves a gap after whatever the window already shows.
  std::string text = "\n" + disksLines(summary);
  text +=
      inputLines(summary.inputsWithoutDisk, japanese::inputWithoutDisk, english::inputWithoutDisk);
  text += fileCountLines(summary);
  text += inputLines(summary.inputsArchived, japanese::inputArchived, english::inputArchived);
  text += inputLines(summary.inputsCutOff, japanese::inputCutOff, english::inputCutOff);
  text += inputLines(summary.inputsChanged, japanese::inputChanged, english::inputChanged);
  text += inputLines(summary.inputsNotOpened, japanese::inputNotOpened, english::inputNotOpened);
  // The folder is named only when something was written. Its name goes into the English line; the
  // Japanese text is put before it unformatted.
  if (summary.filesWritten > 0) {
    text += japanese::writtenTo + formatted(english::writtenTo, folder.c_str());
  }
  return text + outcomeLines(summary.outcome);
}
