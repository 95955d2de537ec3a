#include "file_output.h"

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

}  // namespace

#ifdef _WIN32
FileOutput::FileOutput(const char* inputPath) : inputPath_(inputPath) {}
#else
FileOutput::FileOutput(const char* inputPath) {
  struct stat input {};
  if (stat(inputPath, &input) == 0) {
    inputKnown_ = true;
    inputDevice_ = input.st_dev;
    inputInode_ = input.st_ino;
  }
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
  return inputKnown_ && lstat(name, &entry) == 0 && entry.st_dev == inputDevice_ &&
         entry.st_ino == inputInode_;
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
