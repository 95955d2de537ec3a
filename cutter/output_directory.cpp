#include "output_directory.h"

#include "console.h"
#include "cut.h"
#include "messages.h"
#include "replaced_file.h"

namespace {

bool reportUnwritable(const char* name, const char* reason) {
  console::errf(messages::cannotWrite, name, reason);
  return false;
}

}  // namespace

OutputDirectory::OutputDirectory(const char* inputPath) : input_(platform::idOfFile(inputPath)) {}

void OutputDirectory::printLine(const char* line) {
  console::out(line);
}

bool OutputDirectory::storeFile(const char* name, const unsigned char* bytes, std::int32_t length,
                                const CutDamage& damage) {
  // The entry at `name` itself is the input when it is a hard link of it or the very name it
  // was given by. A symbolic link at `name` is an entry of its own, which the rename replaces.
  if (platform::idOfEntry(name).sameAs(input_)) {
    return reportUnwritable(name, messages::isTheInput);
  }
  const std::error_code error = ReplacedFile::replace(name, bytes, length);
  if (error) {
    // Described as the C library describes the same error, where there is one.
    return reportUnwritable(name, error.default_error_condition().message().c_str());
  }
  if (!damage.whole()) {
    allWhole_ = false;
    console::errf(messages::notWhole, name, describeDamage(damage).c_str(), damage.zeroBytes,
                  length);
  }
  return true;
}
