#include "commandline/run_summary.h"

#include "diskset/disk_set.h"

void RunSummary::noteDisk(std::int32_t diskNumber) {
  const char letter = diskSet::diskLetter(diskNumber);
  if (disks.find(letter) == std::string::npos) {
    disks += letter;
  }
}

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
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(std::size(cutCatalogue)); ++row) {
    if (other.rowsWritten[row]) {
      noteWritten(row);
    }
  }
  filesNotWhole += other.filesNotWhole;
  filesNotWritten += other.filesNotWritten;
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
  std::string text = "\n";
  if (!summary.disks.empty()) {
    std::string letters;
    for (const char letter : summary.disks) {
      letters += letters.empty() ? "" : ", ";
      letters += letter;
    }
    const std::string files = std::to_string(summary.filesWritten);
    text += "ディスク " + letters + " を認識し、" + files + " 個のファイルを書き出しました。\n";
    text += "Disks " + letters + " recognised; " + files +
            (summary.filesWritten == 1 ? " file" : " files") + " written.\n";
  }
  for (const std::string& input : summary.inputsWithoutDisk) {
    text += input +
            " にはこのセットのディスクがないため、何も切り出していません。"
            "理由は d88probe.exe に同じようにドロップすると分かります。\n";
    text += input +
            " holds no disk of the set: nothing was cut from it. Drop it onto "
            "d88probe.exe the same way to see why.\n";
  }
  if (summary.filesCompleted > 0) {
    const std::string files = std::to_string(summary.filesCompleted);
    text += files + " 個のファイルは、別のダンプのセクターで補って完全にしました。\n";
    text += files + (summary.filesCompleted == 1 ? " file was" : " files were") +
            " made whole with sectors of another dump.\n";
  }
  if (summary.filesNotWhole > 0) {
    const std::string files = std::to_string(summary.filesNotWhole);
    text += files + " 個のファイルは完全ではありません。読めなかったセクターは 0 で埋めました。\n";
    text += files + (summary.filesNotWhole == 1 ? " file is" : " files are") +
            " not whole: the sectors that could not be read are zeros.\n";
  }
  if (summary.filesNotWritten > 0) {
    const std::string files = std::to_string(summary.filesNotWritten);
    text += files + " 個のファイルを書き出せませんでした (" + summary.firstFailure + ")。\n";
    text += files + (summary.filesNotWritten == 1 ? " file" : " files") +
            " could not be written: " + summary.firstFailure + ".\n";
  }
  for (const std::string& input : summary.inputsArchived) {
    text += input +
            " は書庫か圧縮ファイルです。中の .d88 ファイルを取り出してからドロップしてください。\n";
    text += input + " is an archive or a compressed file: extract the .d88 files from it first.\n";
  }
  for (const std::string& input : summary.inputsCutOff) {
    text += input + " は途中で切れています。もう一度ダウンロードするかコピーしてください。\n";
    text += input + " is cut off: download or copy it again.\n";
  }
  for (const std::string& input : summary.inputsChanged) {
    text +=
        input + " は読んでいる間に変わりました。書き終わってから、もう一度ドロップしてください。\n";
    text += input + " changed while it was read: drop it again once it is complete.\n";
  }
  for (const std::string& input : summary.inputsNotOpened) {
    text += input + " を開けませんでした。\n" + input + " could not be opened.\n";
  }
  if (summary.filesWritten > 0) {
    text += "出力先 / files written to: " + folder + "\n";
  }
  return text;
}
