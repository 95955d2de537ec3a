#include "run/outcome.h"

namespace run {

void Outcome::add(const InputReport& report) {
  for (const ImageReport& image : report.images) {
    if (image.reason.isRecognised()) {
      found_[image.reason.number] = true;
      captured_[image.reason.number] = report.revolutions;
    }
  }
  for (const FileReport& file : report.files) {
    // The files of an image left uncut, read only to be reported, are not the run's.
    if (file.row >= 0 &&
        report.images[static_cast<std::size_t>(file.image)].reason.isRecognised()) {
      // A file cut again is as its last cut left it: combined with the dumps before it.
      gaps_[file.row].assign(report.gapsOf(file), report.gapsOf(file) + file.gaps.count);
      unsettled_[file.row].clear();
      for (std::int32_t i = 0; i < file.conflicts.count; ++i) {
        SectorConflict conflict = report.conflictsOf(file)[i];
        if (conflict.agreeing * 2 <= conflict.reads) {
          conflict.from = {"", -1};
          unsettled_[file.row].push_back(conflict);
        }
      }
    }
  }
}

bool Outcome::foundAny() const {
  for (const bool disk : found_) {
    if (disk) {
      return true;
    }
  }
  return false;
}

bool Outcome::complete() const {
  for (std::int32_t disk = 0; disk <= diskSet::highestCutDisk; ++disk) {
    if (!found_[disk]) {
      return false;
    }
  }
  return true;
}

}  // namespace run
