#include "output_directory.h"

#include <cstring>

#include "console.h"
#include "cut.h"
#include "messages.h"
#include "replaced_file.h"

namespace {

// The earlier file of a name is read a piece at a time, into one buffer: one file is written
// at a time.
constexpr std::int32_t earlierPiece = 32 * 1024;
unsigned char earlierBytes[earlierPiece];

// Reads up to `count` bytes from `descriptor`, fewer only at its end; -1 on an error.
std::int32_t readUpTo(int descriptor, unsigned char* out, std::int32_t count) {
  std::int32_t done = 0;
  while (done < count) {
    const std::int32_t got = platform::readSome(descriptor, out + done, count - done);
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace

OutputDirectory::OutputDirectory(const char* inputPath) : input_(platform::idOfFile(inputPath)) {}

// A file left unfinished leaves no descriptor open behind it; its temporary file goes with
// file_.
OutputDirectory::~OutputDirectory() {
  if (earlier_ >= 0) {
    closeEarlier();
  }
}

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
  name_ = name;
  length_ = length;
  row_ = catalogueRowOf(name);
  writeError_.clear();
  if (row_ >= 0 && written_[row_]) {
    earlier_ = platform::openToRead(name);
    matched_ = 0;
    if (earlier_ >= 0) {
      return true;
    }
  }
  // What stands under `name` is looked at when the file is finished, and only when something
  // does (ReplacedFile::commitUnlessItIs).
  const std::error_code error = file_.begin(name);
  if (error) {
    name_ = nullptr;
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message());
  }
  return true;
}

void OutputDirectory::storePiece(const ByteSpan* spans, std::int32_t count) {
  if (earlier_ >= 0 && !stillMatchesEarlier(spans, count)) {
    writeAnewFromHere();
  }
  if (earlier_ < 0 && !writeError_) {
    writeError_ = file_.write(spans, count);
  }
}

// Whether the earlier file's next bytes are those of the spans, read a buffer at a time; they
// are read past either way, and counted as matched only when the whole piece matches.
bool OutputDirectory::stillMatchesEarlier(const ByteSpan* spans, std::int32_t count) {
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    total += spans[i].length;
  }
  std::int32_t span = 0;
  std::int32_t inSpan = 0;  // bytes of spans[span] compared
  for (std::int64_t done = 0; done < total;) {
    const std::int32_t asked =
        static_cast<std::int32_t>(total - done < earlierPiece ? total - done : earlierPiece);
    if (readUpTo(earlier_, earlierBytes, asked) != asked) {
      return false;
    }
    for (std::int32_t at = 0; at < asked;) {
      const std::int32_t rest = spans[span].length - inSpan;
      const std::int32_t take = rest < asked - at ? rest : asked - at;
      if (std::memcmp(earlierBytes + at, spans[span].bytes + inSpan,
                      static_cast<std::size_t>(take)) != 0) {
        return false;
      }
      at += take;
      inSpan += take;
      if (inSpan == spans[span].length) {
        ++span;
        inSpan = 0;
      }
    }
    done += asked;
  }
  matched_ += total;
  return true;
}

// The new bytes differ from the earlier file's from here on: the file is written anew, in a
// temporary file as any file is, starting with the bytes that matched, copied from the earlier
// file itself (the same file, read again from its start, whatever stands under its name now).
void OutputDirectory::writeAnewFromHere() {
  std::error_code error = file_.begin(name_);
  if (!error && !platform::rewindFile(earlier_)) {
    error = platform::lastError();
  }
  for (std::int64_t done = 0; !error && done < matched_;) {
    const std::int64_t left = matched_ - done;
    const std::int32_t asked = static_cast<std::int32_t>(left < earlierPiece ? left : earlierPiece);
    error = readUpTo(earlier_, earlierBytes, asked) == asked
                ? file_.write(earlierBytes, asked)
                : std::make_error_code(std::errc::io_error);
    done += asked;
  }
  closeEarlier();
  writeError_ = error;
}

void OutputDirectory::closeEarlier() {
  platform::closeFile(earlier_);
  earlier_ = -1;
}

bool OutputDirectory::finishFile(const CutDamage& damage) {
  // Every byte matched the earlier file's: it holds the new file whole when it holds no more.
  unsigned char beyond = 0;
  if (earlier_ >= 0 && readUpTo(earlier_, &beyond, 1) != 0) {
    writeAnewFromHere();
  }
  const char* name = name_;
  const std::int32_t length = length_;
  name_ = nullptr;
  const bool keptEarlier = earlier_ >= 0;
  if (keptEarlier) {
    closeEarlier();
  }
  std::error_code error = writeError_;
  // An input that shrank while it was read in place has given zeros for the bytes it lost, which
  // may be any of this file's: no file is written from it any more.
  if (!error && platform::inputShrankWhileRead()) {
    error = std::make_error_code(std::errc::io_error);
  }
  // The entry at `name` itself is the input when it is a hard link of it or the very name it
  // was given by. A symbolic link at `name` is an entry of its own, which the rename replaces.
  bool isTheInput = false;
  if (!error && !keptEarlier) {
    error = file_.commitUnlessItIs(input_, isTheInput);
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
  if (row_ >= 0) {
    written_[row_] = true;
  }
  if (!damage.whole()) {
    ++summary_.filesNotWhole;
    console::errf(messages::notWhole, name, describeDamage(damage).c_str(), damage.zeroBytes,
                  length);
  }
  return true;
}
