#include "cut.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "catalogue.h"
#include "messages.h"

D88File reader;
unsigned char cutBuffer[diskSet::diskBytes];

namespace {

const char* inputPath = nullptr;

bool isInputFile(const char* name) {
  // A name that does not exist yet, the usual case, costs one look-up instead of two.
  std::error_code ignored;
  return inputPath != nullptr && std::filesystem::exists(name, ignored) &&
         std::filesystem::equivalent(inputPath, name, ignored);
}

bool reportUnwritable(const char* name, const char* reason) {
  std::fprintf(stderr, messages::cannotWrite, name, reason);
  return false;
}

// Writes the first `length` bytes of cutBuffer to a new file `name`, replacing any file of
// that name; the write and the close are both checked.
bool writeCut(const char* name, std::int32_t length) {
  if (isInputFile(name)) {
    return reportUnwritable(name, messages::isTheInput);
  }
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) {
    return reportUnwritable(name, std::strerror(errno));
  }
  // The file is written in one call from cutBuffer; a stdio buffer would only copy it.
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::size_t wanted = static_cast<std::size_t>(length);
  const bool written = std::fwrite(cutBuffer, 1, wanted, out) == wanted;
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

bool cut(const char* name, std::int32_t track, std::int32_t sector, std::int32_t length) {
  readCutRun(reader, track, sector, length, cutBuffer);
  std::printf(messages::cutting, name);
  return writeCut(name, length);
}

}  // namespace

void protectInputFile(const char* path) {
  inputPath = path;
}

bool cutSectors(const char* name, std::int32_t track, std::int32_t startSector,
                std::int32_t count) {
  return cut(name, track, startSector, count * diskSet::sectorSize);
}

bool cutHalfSector(const char* name, std::int32_t track, std::int32_t sector) {
  return cut(name, track, sector, diskSet::sectorSize / 2);
}

bool cutDisk(std::int32_t diskNumber) {
  bool allWritten = true;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk != diskNumber) {
      continue;
    }
    const bool written =
        entry.kind == CutKind::halfSector
            ? cutHalfSector(entry.name, entry.track, entry.firstSector)
            : cutSectors(entry.name, entry.track, entry.firstSector, entry.sectorCount);
    allWritten = written && allWritten;
  }
  return allWritten;
}
