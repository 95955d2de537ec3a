#include "commandline/file_replacement.h"

#include <chrono>
#include <cstdio>

#include "platform/files.h"
#include "platform/interruption.h"

namespace {

namespace interruption = platform::interruption;

// The name of the temporary file being written; only one is written at a time.
char pendingPath[64];

// Six letters and digits that differ from run to run and from try to try.
void randomToken(char (&token)[7]) {
  static std::uint64_t state =
      platform::processId() * 0x9E3779B97F4A7C15u ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t mixed = state;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
  mixed ^= mixed >> 31;
  constexpr char symbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 6; ++i) {
    token[i] = symbols[mixed % 36];
    mixed /= 36;
  }
  token[6] = '\0';
}

}  // namespace

std::error_code FileReplacement::begin(const char* name) {
  abandon();
  interruption::beginFileWork();
  constexpr int tries = 100;
  for (int attempt = 0; attempt < tries; ++attempt) {
    char token[7];
    randomToken(token);
    const int length = std::snprintf(pendingPath, sizeof pendingPath, ".%s.%s.tmp", name, token);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof pendingPath) {
      interruption::endFileWork();
      return std::make_error_code(std::errc::filename_too_long);
    }
    // Marked before it is created, so that no interruption finds it unknown. Should the name be
    // another run's already, an interruption in the moment before it is unmarked again would
    // remove that run's temporary file: a name of six random letters is not met that way.
    interruption::markPending(pendingPath);
    descriptor_ = create_(pendingPath);
    if (descriptor_ >= 0) {
      name_ = name;
      return {};
    }
    const std::error_code error = platform::lastError();
    interruption::clearPending();
    if (error != std::errc::file_exists) {
      interruption::endFileWork();
      return error;
    }
  }
  interruption::endFileWork();
  return std::make_error_code(std::errc::file_exists);
}

std::error_code FileReplacement::write(const ByteSpan* spans, std::int32_t count) {
  return platform::writeAll(descriptor_, spans, count);
}

// Closes the temporary file before it takes its name; on an error, or when an interruption
// waits, the file is removed and the error returned.
std::error_code FileReplacement::closeForRename() {
  written_ = platform::statusOfDescriptor(descriptor_).id;
  std::error_code error = platform::closeFile(descriptor_);
  descriptor_ = -1;
  if (!error && interruption::interrupted()) {
    error = std::make_error_code(std::errc::interrupted);
  }
  if (error) {
    abandon();
  }
  return error;
}

std::error_code FileReplacement::commitUnlessItIs(const std::vector<platform::FileId>& kept,
                                                  bool& refused) {
  refused = false;
  if (const std::error_code closed = closeForRename()) {
    return closed;
  }
  // Where nothing stands under the name, the file takes it in one step and there is nothing to
  // look at: no other file's permissions to keep, and no input to spare.
  if (!platform::renameIfFree(pendingPath, name_)) {
    finish();
    return {};
  }
  // Something stands there, or the system could not tell in one step: it is looked at now.
  const platform::EntryStatus replaced = platform::statusOfEntry(name_);
  if (replaced.isAnyOf(kept)) {
    refused = true;
    abandon();
    return {};
  }
  std::error_code error = platform::takePermissionsOnto(replaced, name_, pendingPath);
  if (!error) {
    error = platform::renameOver(pendingPath, name_);
  }
  if (error) {
    abandon();
    return error;
  }
  finish();
  return {};
}

int FileReplacement::openWritten() const {
  return name_ != nullptr ? platform::openToRead(pendingPath) : -1;
}

void FileReplacement::finish() {
  interruption::clearPending();
  name_ = nullptr;
  interruption::endFileWork();
}

void FileReplacement::abandon() {
  if (name_ == nullptr) {
    return;
  }
  if (descriptor_ >= 0) {
    platform::closeFile(descriptor_);
    descriptor_ = -1;
  }
  platform::removeFile(pendingPath);
  interruption::clearPending();
  name_ = nullptr;
  interruption::endFileWork();
}
