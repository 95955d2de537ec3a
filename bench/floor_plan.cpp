// make-floor-plan INPUT: prints, for the floor program (floor.cpp), what a full cut of INPUT
// writes: one word per recognised disk ("@A") and one per file ("MA100=POSITION+LENGTH,...",
// the file's bytes as runs of the input, neighbouring sectors joined). It walks the records of
// the images itself; the floor then only copies those runs. Every sector must be there.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cutter/catalogue.h"
#include "d88/d88_file.h"
#include "d88/d88_format.h"
#include "diskset/disk_set.h"
#include "io/byte_source.h"

namespace {

std::vector<unsigned char> input;

std::int32_t le16(std::int64_t at) {
  return input[static_cast<std::size_t>(at)] + input[static_cast<std::size_t>(at) + 1] * 256;
}

// Position of the data of sector (c, h, r, n) of the track at `trackStart`, or -1.
std::int64_t sectorData(std::int64_t trackStart, std::int32_t c, std::int32_t h, std::int32_t r) {
  std::int64_t at = trackStart;
  for (std::int32_t i = 0; at + d88::recordSize <= static_cast<std::int64_t>(input.size()); ++i) {
    const std::int32_t count = le16(at + d88::recordSectorCount);
    if (count == 0) {
      return -1;
    }
    const unsigned char* id = &input[static_cast<std::size_t>(at)];
    if (id[0] == c && id[1] == h && id[2] == r && id[3] == diskSet::sizeCode) {
      return at + d88::recordSize;
    }
    at += d88::recordSize + le16(at + d88::recordDataSize);
    if (i + 1 >= count) {
      return -1;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-floor-plan INPUT\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  input.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  MemorySource source(input.data(), static_cast<std::int64_t>(input.size()));
  D88File reader;
  reader.open(source);
  std::string plan;
  for (std::int32_t image = 0; image < reader.imageCount(); ++image) {
    reader.selectImage(image);
    const std::int32_t disk = diskSet::readDiskNumber(reader).number;
    if (!diskSet::isDiskOfSet(disk)) {
      continue;
    }
    plan += std::string(plan.empty() ? "@" : " @") + diskSet::diskLetter(disk);
    for (const CutEntry& entry : cutCatalogue) {
      if (entry.disk != disk) {
        continue;
      }
      plan += std::string(" ") + entry.name + "=";
      diskSet::SectorAddress at = diskSet::sectorAt(entry.track, entry.startSector);
      std::int64_t runStart = -1, runLength = 0;
      for (std::int32_t done = 0; done < cutLength(entry); done += diskSet::sectorSize) {
        const std::int32_t step = cutLength(entry) - done < diskSet::sectorSize
                                      ? cutLength(entry) - done
                                      : diskSet::sectorSize;
        const std::int64_t start = reader.trackOffset(at.track) == 0
                                       ? -1
                                       : reader.imageOffset(image) + reader.trackOffset(at.track);
        const std::int64_t data = start < 0 ? -1 : sectorData(start, at.c, at.h, at.r);
        if (data < 0) {
          std::fprintf(stderr, "%s: a sector of %s is missing\n", argv[1], entry.name);
          return 1;
        }
        if (data != runStart + runLength) {
          if (runStart >= 0) {
            plan += std::to_string(runStart) + "+" + std::to_string(runLength) + ",";
          }
          runStart = data;
          runLength = 0;
        }
        runLength += step;
        at = diskSet::nextSector(at);
      }
      plan += std::to_string(runStart) + "+" + std::to_string(runLength);
    }
  }
  std::printf("%s\n", plan.c_str());
  return 0;
}
