#include "commandline/cut_inputs.h"

#include <string>

#include "commandline/folder_output.h"
#include "console/console.h"
#include "diskset/disk_set.h"
#include "texts/english.h"
#include "texts/japanese.h"

namespace {

// "316,688": digits grouped by thousands, as the lines for people show counts of bytes.
std::string grouped(std::int64_t number) {
  std::string digits = std::to_string(number);
  for (std::int64_t at = static_cast<std::int64_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// Says which images of the input run past its end, or that a capture's table lists tracks past
// it; true when none does.
bool reportCutOffImages(const char* path, const run::InputReport& report) {
  const CaptureExtent& capture = report.captureExtent;
  if (capture.heldAsRange() && capture.isCutOff()) {
    console::errUtf8f(english::captureCutOff, path, capture.lowestHeld, capture.highestHeld,
                      capture.listed);
  } else if (capture.isCutOff()) {
    console::errUtf8f(english::captureCutOffCounted, path, capture.held, capture.listed);
  }
  bool none = !capture.isCutOff();
  for (std::size_t index = 0; index < report.images.size(); ++index) {
    const run::ImageReport& image = report.images[index];
    if (image.bytesMissing > 0) {
      console::errUtf8f(english::cutOff, path, static_cast<int>(index),
                        grouped(image.bytesMissing).c_str(), grouped(image.size).c_str());
      none = false;
    }
  }
  return none;
}

// Whether the input holds no disk of the set at all, read in full: not one whose disk-number
// sector the dump marks bad, which is said as it is met, nor one a read error may have hidden,
// nor a capture cut short before the disk-number sector or one there was no memory to decode.
bool holdsNothingToCut(const run::InputReport& report) {
  if (report.holdsADisk() || report.readError || report.changedWhileRead ||
      report.captureExtent.isCutOff() || report.captureWithoutMemory) {
    return false;
  }
  for (const run::ImageReport& image : report.images) {
    if (image.reason.verdict == recognition::Verdict::numberMarkedBad) {
      return false;
    }
  }
  return true;
}

// Says that the input holds no disk of the set: what format it is, when one that cannot hold
// one, or else whether it holds images at all.
void reportNoDisk(const char* path, const run::InputReport& report) {
  const std::size_t images = report.images.size();
  if (report.otherFormat != nullptr) {
    console::errUtf8f(english::otherFormat, path, report.otherFormat->english,
                      diskSet::diskBytes / 1024);
  } else if (images == 0) {
    console::errUtf8f(english::noImage, path, path);
  } else if (images == 1) {
    console::errUtf8f(english::noDiskImage, path, path);
  } else {
    console::errUtf8f(english::noDiskImages, path, static_cast<int>(images), path);
  }
}

// Says that the input `path` shrank while it was read, once; nothing of it is cut after that.
void reportChanged(const char* path, RunSummary& summary) {
  console::errUtf8f(english::cannotRead, path, english::changedWhileRead);
  summary.inputsChanged.push_back(path);
}

}  // namespace

bool cutInputFile(const char* path, ByteSource& input,
                  const std::vector<platform::FileId>& inputIds, RunSummary& summary,
                  RunMemory& memory, const CutSettings& settings) {
  FolderOutput output(path, input, inputIds, memory.files, settings);
  run::InputSettings inputSettings;
  inputSettings.othersFollow = memory.othersFollow;
  const run::InputReport& report = memory.run.cutInput(input, path, inputSettings, output);
  summary.outcome.add(report);
  // These lines name the input as it was given, in UTF-8. A zip of the set, say, holds no disk
  // a scan can find: it is said what it is, rather than what the scan made of it.
  const char* kind = report.archiveKind;
  const bool noneCutOff = kind != nullptr || reportCutOffImages(path, report);
  if (!noneCutOff) {
    summary.inputsCutOff.push_back(path);
  }
  if (report.readError) {
    console::errUtf8f(english::cannotRead, path,
                      report.readError.default_error_condition().message().c_str());
  }
  if (report.changedWhileRead) {
    reportChanged(path, summary);
  }
  const RunSummary& done = output.summary();
  if (report.captureWithoutMemory) {
    console::errUtf8f(english::captureWithoutMemory, path);
    // Said in the window as an input that could not be opened, unless some of it was cut.
    if (done.disks.empty()) {
      summary.inputsNotOpened.push_back(path);
    }
  }
  if (report.unreadImagesAt >= 0) {
    console::errUtf8f(english::pastReach, path);
  }
  if (report.notes.moreImagesAt >= 0) {
    console::errUtf8f(english::moreImages, path, grouped(report.notes.moreImagesAt).c_str());
  }
  if (kind != nullptr) {
    console::errUtf8f(english::archive, path, kind);
    summary.inputsArchived.push_back(path);
  } else if (done.disks.empty() && !report.captureWithoutMemory) {
    summary.inputsWithoutDisk.push_back(path);
  }
  const bool holdsNoDisk = kind == nullptr && holdsNothingToCut(report);
  if (holdsNoDisk) {
    reportNoDisk(path, report);
  }
  summary.add(done);
  return report.allStored && !report.readError && !report.changedWhileRead &&
         !report.captureWithoutMemory && noneCutOff && kind == nullptr && !holdsNoDisk;
}

namespace {

// Cuts the disk images of a zip in turn, in the zip's place among the inputs, each an input of
// its own, and says what could not be read of it.
class ZipCut : public zip::Inputs {
 public:
  ZipCut(const char* zipName, const std::vector<platform::FileId>& inputIds, RunSummary& summary,
         RunMemory& memory, const CutSettings& settings)
      : zipName_(zipName),
        inputIds_(inputIds),
        summary_(summary),
        memory_(memory),
        settings_(settings),
        othersFollow_(memory.othersFollow) {}

  bool holdsADisk(ByteSource& file) override { return memory_.run.disksIn(file) != 0; }
  void asImage(ByteSource& file) override { cut(zipName_, file); }
  void refused(zip::Problem problem, std::error_code readError) override {
    console::errUtf8f(english::zipRefused, zipName_, zip::reasonOf(problem, readError).c_str());
    summary_.inputsNotOpened.push_back(zipName_);
    allWell = false;
  }
  void changed() override {
    reportChanged(zipName_, summary_);
    allWell = false;
  }
  void unreadable(const std::string& name, zip::Problem problem,
                  std::error_code readError) override {
    if (problem == zip::Problem::noMemory) {
      console::errUtf8f(english::memberWithoutMemory, name.c_str());
    } else {
      console::errUtf8f(english::cannotRead, name.c_str(),
                        zip::reasonOf(problem, readError).c_str());
    }
    summary_.inputsNotOpened.push_back(name);
    allWell = false;
  }
  void image(const std::string& name, ByteSource& image, bool last) override {
    memory_.othersFollow = othersFollow_ || !last;
    cut(name.c_str(), image);
  }
  void passedOver(std::error_code error) override {
    console::errUtf8f(english::cannotRead, zipName_,
                      error.default_error_condition().message().c_str());
    allWell = false;
  }

  bool allWell = true;

 private:
  void cut(const char* name, ByteSource& input) {
    allWell = cutInputFile(name, input, inputIds_, summary_, memory_, settings_) && allWell;
  }

  const char* zipName_;
  const std::vector<platform::FileId>& inputIds_;
  RunSummary& summary_;
  RunMemory& memory_;
  const CutSettings& settings_;
  bool othersFollow_;  // other inputs follow the zip
};

}  // namespace

bool cutInput(const char* name, ByteSource& input, const std::vector<platform::FileId>& inputIds,
              RunSummary& summary, RunMemory& memory, const CutSettings& settings) {
  if (!zip::isZip(input)) {
    return cutInputFile(name, input, inputIds, summary, memory, settings);
  }
  ZipCut zipCut(name, inputIds, summary, memory, settings);
  zip::readInputs(memory.zip, name, input, zipCut);
  return zipCut.allWell;
}

bool cutInputs(const std::vector<InputName>& inputs, platform::FileSource& source,
               RunSummary& summary, const CutSettings& settings) {
  // Taken before any is cut, so that none is written over before its turn: the file each name
  // leads to, and the entry itself, as a link given as an input is the user's too.
  std::vector<platform::FileId> inputIds;
  for (const InputName& input : inputs) {
    inputIds.push_back(platform::idOfFile(input.path.c_str()));
    inputIds.push_back(platform::idOfEntry(input.path.c_str()));
  }
  RunMemory memory;
  bool allWell = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const char* name = inputs[i].shown;
    memory.othersFollow = i + 1 < inputs.size();
    const std::error_code error = source.open(inputs[i].path.c_str());
    if (error) {
      if (error == std::errc::file_too_large) {
        console::errUtf8f(english::streamTooLong, name);
      } else if (error == std::errc::not_enough_memory) {
        console::errUtf8f(english::streamWithoutMemory, name);
      } else {
        // The system's own line, as scripts have long matched it, then which file and why.
        console::err(japanese::cannotOpen);
        console::errUtf8f(english::cannotOpenWhy, name,
                          error.default_error_condition().message().c_str());
      }
      summary.inputsNotOpened.push_back(name);
      allWell = false;
      continue;
    }
    // The file opened, whatever its path named before.
    inputIds.push_back(source.id());
    allWell = cutInput(name, source, inputIds, summary, memory, settings) && allWell;
    inputIds.pop_back();
  }
  // Each file counts as it was left: one made whole by a later image is whole.
  summary.filesNotWhole = memory.files.notWholeCount();
  summary.filesCompleted = memory.files.completedCount();
  return allWell && summary.filesNotWhole == 0;
}
