#include "file_output.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "console.h"
#include "messages.h"
#include "output_file.h"

#ifdef _WIN32
#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace {

bool reportUnwritable(const char* name, const char* reason) {
  console::errf(messages::cannotWrite, name, reason);
  return false;
}

#ifndef _WIN32
// Whether the input, whose status is `input`, has one name only, in a folder other than the
// current one: then no output name can be it, and no output needs the look-up that would tell.
bool hasItsOnlyNameElsewhere(const char* inputPath, const struct stat& input) {
  if (input.st_nlink != 1) {
    return false;
  }
  // The folder of that one name, with every link on the way resolved.
  char* resolved = realpath(inputPath, nullptr);
  if (resolved == nullptr) {
    return false;
  }
  std::string folder = resolved;
  std::free(resolved);
  folder.erase(folder.find_last_of('/') + 1);
  struct stat inputFolder {};
  struct stat currentFolder {};
  return stat(folder.c_str(), &inputFolder) == 0 && stat(".", &currentFolder) == 0 &&
         (inputFolder.st_dev != currentFolder.st_dev || inputFolder.st_ino != currentFolder.st_ino);
}
#endif

}  // namespace

#ifdef _WIN32
FileOutput::FileOutput(const char* inputPath) : inputPath_(inputPath) {}
#else
FileOutput::FileOutput(const char* inputPath) {
  struct stat input {};
  if (stat(inputPath, &input) != 0) {
    return;
  }
  inputKnown_ = true;
  inputDevice_ = input.st_dev;
  inputInode_ = input.st_ino;
  inputElsewhere_ = hasItsOnlyNameElsewhere(inputPath, input);
}
#endif

void FileOutput::printLine(const char* line) {
  console::out(line);
}

// Whether the entry `name` itself is the input file: a hard link of it, or the very name it was
// given by. A symbolic link at `name` is a file of its own, which the rename replaces.
bool FileOutput::isInputFile(const char* name) const {
#ifdef _WIN32
  std::error_code ignored;
  return std::filesystem::exists(name, ignored) &&
         std::filesystem::equivalent(std::filesystem::u8path(inputPath_), name, ignored);
#else
  struct stat entry {};
  return inputKnown_ && !inputElsewhere_ && lstat(name, &entry) == 0 &&
         entry.st_dev == inputDevice_ && entry.st_ino == inputInode_;
#endif
}

bool FileOutput::storeFile(const char* name, const unsigned char* bytes, std::int32_t length) {
  if (isInputFile(name)) {
    return reportUnwritable(name, messages::isTheInput);
  }
  const std::error_code error = OutputFile::replace(name, bytes, length);
  if (error) {
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message().c_str());
  }
  return true;
}
