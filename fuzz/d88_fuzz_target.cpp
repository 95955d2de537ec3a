// Fuzz target: takes any bytes as a whole D88 file and drives everything the program does with
// it through the reader: the scan, selection of every image and of indexes outside them, the
// identification read, every catalogue row's run as the cutter reads it, the sector-ID listing
// of every track and short single-sector reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogue.h"
#include "d88_file.h"
#include "disk_set.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

D88File reader;
unsigned char runBuffer[diskSet::diskBytes];
unsigned char smallBuffer[1024 + 4];

// The reader opens files by name, so each input goes through a file of this process's own.
const std::string& inputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       ("d88_fuzz_input_" + std::to_string(static_cast<long>(getpid())) + ".d88"))
          .string();
  return path;
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(inputPath().c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}

void readSelectedImage() {
  // The identification read, as the entry point makes it.
  reader.readSector(diskSet::idTrack, diskSet::idCylinder, diskSet::idHead, diskSet::idSector,
                    diskSet::sizeCode, runBuffer, 1);
  for (const CutEntry& entry : cutCatalogue) {
    readCutRun(reader, entry.track, entry.firstSector, cutLength(entry), runBuffer);
  }
  for (std::int32_t track = -1; track <= d88::trackCount; ++track) {
    for (std::int32_t maxLength : {0, 6, 64, 1024}) {
      reader.readSectorIds(track, smallBuffer, maxLength);
    }
  }
  for (std::int32_t track : {0, 1, 79, 163}) {
    for (std::int32_t maxLength : {1, 17, 1024}) {
      reader.readSector(track, track / 2, track % 2, 1, diskSet::sizeCode, smallBuffer, maxLength);
    }
  }
  // A run with a sector number above the range, and one with a size code too large to step.
  reader.readSectors(0, 0, 0, 6, diskSet::sizeCode, runBuffer, 4096);
  reader.readSectors(0, 0, 0, 1, 30, runBuffer, 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!writeInput(data, size) || !reader.open(inputPath().c_str())) {
    return 0;
  }
  reader.setSectorRange(diskSet::firstSector, diskSet::lastSector);
  for (std::int32_t index = -1; index <= reader.imageCount(); ++index) {
    reader.selectImage(index);
    readSelectedImage();
  }
  reader.selectImage(d88::maxImages);
  readSelectedImage();
  reader.open(nullptr);
  return 0;
}
