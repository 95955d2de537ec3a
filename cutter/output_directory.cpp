#include "output_directory.h"

#include "console.h"
#include "cut.h"
#include "messages.h"
#include "replaced_file.h"

OutputDirectory::OutputDirectory(const char* inputPath) : input_(platform::idOfFile(inputPath)) {}

void OutputDirectory::printLine(const char* line) {
  console::out(line);
}

void OutputDirectory::diskRecognised(std::int32_t diskNumber) {
  const char letter = diskSet::diskLetter(diskNumber);
  if (summary_.disks.find(letter) == std::string::npos) {
    summary_.disks += letter;
  }
}

void OutputDirectory::addTo(RunSummary& summary) const {
  for (const char letter : summary_.disks) {
    if (summary.disks.find(letter) == std::string::npos) {
      summary.disks += letter;
    }
  }
  summary.filesWritten += summary_.filesWritten;
  summary.filesNotWhole += summary_.filesNotWhole;
  summary.filesNotWritten += summary_.filesNotWritten;
  if (summary.firstFailure.empty()) {
    summary.firstFailure = summary_.firstFailure;
  }
}

bool OutputDirectory::reportUnwritable(const char* name, const std::string& reason) {
  console::errf(messages::cannotWrite, name, reason.c_str());
  if (summary_.filesNotWritten++ == 0) {
    summary_.firstFailure = reason;
  }
  return false;
}

// A file stored whole goes the way of one stored in pieces.
bool OutputDirectory::storeFile(const char* name, const unsigned char* bytes, std::int32_t length,
                                const CutDamage& damage) {
  if (!beginFile(name, length)) {
    return false;
  }
  const ByteSpan whole{bytes, length};
  storePiece(&whole, 1);
  return finishFile(damage);
}

bool OutputDirectory::beginFile(const char* name, std::int32_t length) {
  // What stands under `name` is looked at when the file is finished, and only when something
  // does (ReplacedFile::commitUnlessItIs).
  const std::error_code error = file_.beginBeforeLooking(name);
  if (error) {
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message());
  }
  name_ = name;
  length_ = length;
  writeError_.clear();
  return true;
}

void OutputDirectory::storePiece(const ByteSpan* spans, std::int32_t count) {
  if (!writeError_) {
    writeError_ = file_.write(spans, count);
  }
}

bool OutputDirectory::finishFile(const CutDamage& damage) {
  const char* name = name_;
  const std::int32_t length = length_;
  name_ = nullptr;
  std::error_code error = writeError_;
  // An input that shrank while it was read in place has given zeros for the bytes it lost, which
  // may be any of this file's: no file is written from it any more.
  if (!error && platform::inputShrankWhileRead()) {
    error = std::make_error_code(std::errc::io_error);
  }
  // The entry at `name` itself is the input when it is a hard link of it or the very name it
  // was given by. A symbolic link at `name` is an entry of its own, which the rename replaces.
  const std::int32_t row = catalogueRowOf(name);
  bool isTheInput = false;
  if (!error) {
    error = file_.commitUnlessItIs(input_, row >= 0 && written_[row], isTheInput);
  }
  if (isTheInput) {
    return reportUnwritable(name, messages::isTheInput);
  }
  if (error) {
    file_.abandon();
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message());
  }
  ++summary_.filesWritten;
  if (row >= 0) {
    written_[row] = true;
  }
  if (!damage.whole()) {
    ++summary_.filesNotWhole;
    console::errf(messages::notWhole, name, describeDamage(damage).c_str(), damage.zeroBytes,
                  length);
  }
  return true;
}
