// Writes the costliest input of its size for a reader that walks each track from its first
// record on every read: 64 images whose tracks all start at one run of 65,135 records that no
// read asks for, each claiming a track of 65,535 records so that every walk goes on past
// them, followed by the 400 sectors of disk G that the reads do ask for. About 1.5 MB.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "d88_builder.h"
#include "d88_format.h"
#include "disk_set.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using d88Build::SectorRecord;

constexpr std::uint16_t longestTrack = 65535;

Image firstImage() {
  const Image disk = d88Build::setDisk(diskSet::highestCutDisk);
  std::vector<SectorRecord> records;
  std::size_t wanted = 0;
  for (const auto& [track, sectors] : disk.tracks) {
    wanted += sectors.size();
  }
  SectorRecord unasked;
  unasked.c = unasked.h = unasked.r = unasked.n = 0xFF;
  records.assign(longestTrack - wanted, unasked);
  for (const auto& [track, sectors] : disk.tracks) {
    records.insert(records.end(), sectors.begin(), sectors.end());
  }
  for (SectorRecord& record : records) {
    record.sectorCountField = longestTrack;
  }
  Image image;
  image.tracks[0] = records;
  for (std::int32_t track = 1; track < diskSet::trackSides; ++track) {
    image.trackOffsetOverrides[track] = d88::headerSize;
  }
  return image;
}

// An image of a header alone whose tracks point back at the records of the first image.
Image headerPointingBack(std::int32_t imageStart) {
  Image image;
  for (std::int32_t track = 0; track < diskSet::trackSides; ++track) {
    image.trackOffsetOverrides[track] = d88::headerSize - imageStart;
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-worst-case OUTPUT.d88\n", stderr);
    return 1;
  }
  std::vector<Bytes> images = {firstImage().bytes()};
  std::int32_t start = static_cast<std::int32_t>(images[0].size());
  while (images.size() < static_cast<std::size_t>(d88::maxImages)) {
    images.push_back(headerPointingBack(start).bytes());
    start += d88::headerSize;
  }
  if (!d88Build::writeFile(argv[1], d88Build::concatenate(images))) {
    std::fprintf(stderr, "make-worst-case: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
