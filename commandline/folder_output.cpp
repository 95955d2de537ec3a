#include "commandline/folder_output.h"

#include "console/console.h"
#include "texts/english.h"

std::int32_t FileStates::countOf(const bool (&states)[std::size(cutCatalogue)]) {
  std::int32_t count = 0;
  for (const bool one : states) {
    count += one ? 1 : 0;
  }
  return count;
}

void FolderOutput::printLine(const char* line) {
  console::out(line);
}

void FolderOutput::diskRecognised(std::int32_t diskNumber, std::int32_t index, bool revolution) {
  summary_.noteDisk(diskNumber);
  imageCut_.image = index;
  imageCut_.revolution = revolution;
}

void FolderOutput::diskNumberMarkedBad(std::int32_t index, std::int32_t diskNumber,
                                       std::int32_t status) {
  // The input's name as it was given, in UTF-8.
  console::errUtf8f(english::diskNumberMarked, inputPath_, index, markName(status).c_str(),
                    diskNumber);
}

bool FolderOutput::reportUnwritable(const char* name, const std::string& reason) {
  console::errf(english::cannotWrite, name, reason.c_str());
  if (summary_.filesNotWritten++ == 0) {
    summary_.firstFailure = reason;
  }
  return false;
}

bool FolderOutput::beginFile(const CutEntry& entry) {
  const char* name = entry.name;
  name_ = name;
  length_ = cutLength(entry);
  row_ = catalogueRowOf(entry);
  writeError_.clear();
  compared_ = 0;
  stored_ = 0;
  standingUnread_ = false;
  if (settings_.dryRun) {
    const std::error_code obstacle =
        settings_.intoFolderNotMadeYet ? std::error_code{} : platform::obstacleToCreatingHere();
    if (obstacle) {
      name_ = nullptr;
      return reportUnwritable(name, obstacle.default_error_condition().message());
    }
    if (!settings_.intoFolderNotMadeYet) {
      standing_.openStanding(name);
    }
    return true;
  }
  if (row_ >= 0 && states_.written[row_].known && leftFile_.open(name, states_.written[row_])) {
    return true;
  }
  // What stands under `name` is looked at only where it matters: by a file cut not whole, which
  // may keep it (lookAtStanding), and when the file is finished, only when something stands
  // there (FileReplacement::commitUnlessItIs).
  standingUnread_ = true;
  const std::error_code error = file_.begin(name);
  if (error) {
    name_ = nullptr;
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message());
  }
  return true;
}

NextPiece FolderOutput::storePiece(const CutPiece& piece) {
  if (leftFile_.isOpen()) {
    if (stillTheLeftFile(piece)) {
      return NextPiece::following;
    }
    // The file differs from the one left: written anew, as any file is, from its first piece.
    leftFile_.close();
    writeError_ = file_.begin(name_);
    return NextPiece::fromTheStart;
  }
  // The file that stood under the name matters from the first sector that holds no good bytes
  // on, or the first failed write, either of which may keep it.
  if (standingUnread_ && !holdsGoodBytesThroughout(piece)) {
    lookAtStanding();
  }
  if (!settings_.dryRun && !writeError_) {
    writeError_ = file_.write(piece.spans, piece.spanCount);
    if (writeError_ && standingUnread_) {
      lookAtStanding();
    }
  }
  if (standing_.isOpen() && !standing_.matchesWhereGood(piece)) {
    standing_.close();
  }
  for (std::int32_t i = 0; i < piece.spanCount; ++i) {
    stored_ += piece.spans[i].length;
  }
  return NextPiece::following;
}

bool FolderOutput::holdsGoodBytesThroughout(const CutPiece& piece) {
  for (std::int32_t i = 0; i < piece.sectorCount; ++i) {
    if (!holdsGoodBytes(piece.states[i])) {
      return false;
    }
  }
  return true;
}

// Opens the regular file under the name, whoever left it there, and compares it with the bytes
// stored before this piece, all of them good, read back from the temporary file; it stays open
// to be compared with the pieces that follow only when they agree.
void FolderOutput::lookAtStanding() {
  standingUnread_ = false;
  if (!standing_.openStanding(name_) || stored_ == 0) {
    return;
  }
  const int written = file_.openWritten();
  const bool agrees = written >= 0 && standing_.matchesStartOf(written, stored_);
  if (written >= 0) {
    platform::closeFile(written);
  }
  if (!agrees) {
    standing_.close();
  }
}

// Whether the left file holds the piece's bytes next, and, after the last piece, no more.
bool FolderOutput::stillTheLeftFile(const CutPiece& piece) {
  for (std::int32_t i = 0; i < piece.spanCount; ++i) {
    compared_ += piece.spans[i].length;
  }
  return leftFile_.matches(piece.spans, piece.spanCount) &&
         (compared_ < length_ || leftFile_.endsHere());
}

// Gives the file its name, unless an input stands there (`isTheInput` set): a hard link of one,
// the very name it was given by, or a symbolic link to one. Any other symbolic link there is an
// entry of its own, which the rename replaces.
std::error_code FolderOutput::commit(bool& isTheInput) {
  return settings_.dryRun ? commitDry(isTheInput) : file_.commitUnlessItIs(inputs_, isTheInput);
}

// What the commit would meet under the name: an input, or what refuses a new file there.
std::error_code FolderOutput::commitDry(bool& isTheInput) const {
  if (settings_.intoFolderNotMadeYet) {
    return {};
  }
  const platform::EntryStatus there = platform::statusOfEntry(name_);
  isTheInput = there.isAnyOf(inputs_);
  return isTheInput ? std::error_code{} : platform::obstacleToReplacing(there, name_);
}

bool FolderOutput::finishFile(const CutDamage& damage) {
  const bool keptLeftFile = leftFile_.isOpen();
  leftFile_.close();
  // An input that shrank while it was read has given zeros or nothing for the bytes it lost,
  // which may be any of this file's: no file is written from it any more. The input is said to
  // have changed, once, rather than each file it could no longer give.
  if (input_.changedWhileRead()) {
    file_.abandon();
    name_ = nullptr;
    return false;
  }
  if (keepsStanding(damage)) {
    file_.abandon();
    const char* name = name_;
    name_ = nullptr;
    reportDamage(name, damage);
    console::errf(english::keptStanding, name, name);
    ++summary_.filesKept;
    return true;
  }
  std::error_code error = writeError_;
  bool isTheInput = false;
  if (!error && !keptLeftFile) {
    error = commit(isTheInput);
  }
  const char* name = name_;
  name_ = nullptr;
  if (isTheInput) {
    return reportUnwritable(name, english::isTheInput);
  }
  if (error) {
    file_.abandon();
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message());
  }
  if (row_ >= 0) {
    summary_.noteWritten(row_);
    if (!keptLeftFile && !settings_.dryRun) {
      states_.written[row_] = file_.committedFile();
    }
  }
  reportDamage(name, damage);
  if (damage.conflictCount > 0) {
    console::errUtf8f(english::readsDiffer, name,
                      describeConflicts(damage.conflicts, damage.conflictCount).c_str());
  }
  return true;
}

// Whether the file that stood under the name is kept: the file cut is not whole, and that one
// agrees with it in every sector a dump gave good, to its end. It is closed either way, before
// anything is written over it.
bool FolderOutput::keepsStanding(const CutDamage& damage) {
  const bool keeps = standing_.isOpen() && !damage.whole() && standing_.endsHere();
  standing_.close();
  return keeps;
}

// Says what became of the file, where that differs from what the run said of it last: zeros or
// marks, sectors taken from earlier images, or whole from this image alone where it was not, or
// where sectors it no longer holds were said to be taken.
void FolderOutput::reportDamage(const char* name, const CutDamage& damage) {
  const bool saidSomething = row_ >= 0 && (states_.notWhole[row_] || states_.completed[row_]);
  const bool fromOthers = damage.takenCount > 0 || damage.outvoted();
  if (row_ >= 0) {
    states_.notWhole[row_] = !damage.whole();
    states_.completed[row_] = damage.whole() && fromOthers;
  }
  if (damage.whole()) {
    // The inputs' names as they were given, in UTF-8.
    if (damage.takenCount > 0) {
      console::errUtf8f(english::completed, name,
                        describeTaken(damage.taken, damage.takenCount).c_str());
    } else if (saidSomething && !fromOthers) {
      console::errUtf8f(english::wholeAgain, name, describeSource(imageCut_).c_str());
    }
    return;
  }
  if (damage.zeroBytes > 0) {
    console::errf(english::notWhole, name, describeZeros(damage.gaps, damage.gapCount).c_str(),
                  damage.zeroBytes, length_);
  }
  const std::string marks = describeMarks(damage.gaps, damage.gapCount);
  if (!marks.empty()) {
    console::errf(english::markedBad, name, marks.c_str());
  }
}
