#include "file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "messages.h"

namespace {

bool reportUnwritable(const char* name, const char* reason) {
  std::fprintf(stderr, messages::cannotWrite, name, reason);
  return false;
}

}  // namespace

void FileOutput::printLine(const char* line) {
  std::fputs(line, stdout);
}

bool FileOutput::isInputFile(const char* name) const {
  // A name that does not exist yet, the usual case, costs one look-up instead of two.
  std::error_code ignored;
  return std::filesystem::exists(name, ignored) &&
         std::filesystem::equivalent(inputPath_, name, ignored);
}

// Writes a new file `name`, replacing any file of that name; the write and the close are both
// checked.
bool FileOutput::storeFile(const char* name, const unsigned char* bytes, std::int32_t length) {
  if (isInputFile(name)) {
    return reportUnwritable(name, messages::isTheInput);
  }
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) {
    return reportUnwritable(name, std::strerror(errno));
  }
  // The file is written in one call; a stdio buffer would only copy it.
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::size_t wanted = static_cast<std::size_t>(length);
  const bool written = std::fwrite(bytes, 1, wanted, out) == wanted;
  const int writeError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written) {
    return reportUnwritable(name, std::strerror(writeError));
  }
  if (!closed) {
    return reportUnwritable(name, std::strerror(errno));
  }
  return true;
}
