// Writes the sample set of the seven disks A to G, made from scratch: every sector holds the disk
// number, its track index and sector number, then a pattern of its own. By default one D88 file
// of the seven disks laid end to end; with --imd seven ImageDisk files, with --raw one raw image,
// with --zip a zip of seven D88 files, with --scp and --hfe seven flux captures.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testimages/d88_builder.h"
#include "testimages/flux_builder.h"
#include "testimages/imd_builder.h"
#include "testimages/zip_builder.h"

namespace {

bool write(const std::string& path, const d88Build::Bytes& bytes) {
  if (d88Build::writeFile(path, bytes)) {
    return true;
  }
  std::fprintf(stderr, "make-sample-set: cannot write %s\n", path.c_str());
  return false;
}

// PREFIX-A.imd to PREFIX-G.imd, one ImageDisk file a disk.
bool writeImdFiles(const std::string& prefix) {
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    const std::string path = prefix + "-" + static_cast<char>('A' + number) + ".imd";
    if (!write(path, imdBuild::fileOf(d88Build::setDisk(number)).bytes())) {
      return false;
    }
  }
  return true;
}

// PREFIX-A.scp to PREFIX-G.scp, or .hfe: one flux capture a disk, as a drive of 300 rpm reads
// it; three revolutions a track in a SuperCard Pro file.
bool writeFluxFiles(const std::string& prefix, bool scp) {
  fluxBuild::Capture capture;
  capture.revolutions = 3;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    const d88Build::Image disk = d88Build::setDisk(number);
    const std::string path =
        prefix + "-" + static_cast<char>('A' + number) + (scp ? ".scp" : ".hfe");
    if (!write(path, scp ? fluxBuild::scpOf(disk, capture) : fluxBuild::hfeOf(disk, capture))) {
      return false;
    }
  }
  return true;
}

// The seven disks' sectors in track order, laid end to end in one raw file.
bool writeRawFile(const std::string& path) {
  std::vector<d88Build::Bytes> disks;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    disks.push_back(imdBuild::rawOf(d88Build::setDisk(number)));
  }
  return write(path, d88Build::concatenate(disks));
}

}  // namespace

int main(int argc, char* argv[]) {
  constexpr char usage[] =
      "Usage: make-sample-set OUTPUT.d88\n"
      "       make-sample-set --imd PREFIX\n"
      "       make-sample-set --raw OUTPUT.img\n"
      "       make-sample-set --zip OUTPUT.zip\n"
      "       make-sample-set --scp PREFIX\n"
      "       make-sample-set --hfe PREFIX\n";
  // Alone, only --help is an option and any other argument is the name of the file to write;
  // --imd, --raw, --zip, --scp and --hfe are options only when a name follows them.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    std::fputs(
        "Writes the project's own sample set of the seven disks A to G: every sector holds its\n"
        "disk number, track index and sector number, then a pattern of its own.\n"
        "  OUTPUT.d88          the seven disks as D88 images laid end to end in one file.\n"
        "  --imd PREFIX        seven ImageDisk files, PREFIX-A.imd to PREFIX-G.imd.\n"
        "  --raw OUTPUT.img    the seven disks' sectors in track order, 409,600 bytes a disk,\n"
        "                      laid end to end in one raw image.\n"
        "  --zip OUTPUT.zip    a zip of seven D88 files, disk-A.d88 to disk-G.d88.\n"
        "  --scp PREFIX        seven SuperCard Pro captures, PREFIX-A.scp to PREFIX-G.scp, of\n"
        "                      three revolutions a track.\n"
        "  --hfe PREFIX        seven HFE files, PREFIX-A.hfe to PREFIX-G.hfe.\n"
        "A file named --help is written as ./--help.\n",
        stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2) {
    return write(argv[1], d88Build::sampleSet()) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--imd") == 0) {
    return writeImdFiles(argv[2]) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--raw") == 0) {
    return writeRawFile(argv[2]) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--zip") == 0) {
    return write(argv[2], zipBuild::sampleSetZip()) ? 0 : 1;
  }
  if (argc == 3 && (std::strcmp(argv[1], "--scp") == 0 || std::strcmp(argv[1], "--hfe") == 0)) {
    return writeFluxFiles(argv[2], argv[1][2] == 's') ? 0 : 1;
  }
  std::fputs(usage, stderr);
  return 1;
}
