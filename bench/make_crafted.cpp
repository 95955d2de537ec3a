// Writes crafted inputs on which a reader that walked each track's records afresh, or read a
// whole window for every record, would cost far more than reading the file. Every image of
// each holds the 400 sectors of disk G that the reads ask for, behind records no read asks for
// whose sector count (65,535) lets every walk go on past them:
//   successive  64 copies of one image whose 160 tracks start at successive records of one
//               run of 65,055 such records (about 93 MB);
//   shared      64 images whose tracks lead, image after image, into one run in the last one:
//               each image holds 160 such records, where its tracks start, and a record whose
//               data covers the next image's header, so that its walks go on through every
//               later image (about 1.5 MB);
//   sparse      64 images whose 160 tracks start at successive records of a run of 480 such
//               records 64 KiB apart (about 2 GB);
//   plain       64 well-formed copies of disk G, for comparison (about 27 MB);
//   listed      as successive, over a run of 7,000 records (about 34 MB): each track still
//               lists the 256 records d88probe --tracks shows of a track at most.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d88/d88_format.h"
#include "diskset/disk_set.h"
#include "testimages/d88_builder.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;
using d88Build::SectorRecord;

constexpr std::uint16_t longestTrack = 65535;
constexpr std::int32_t tracksPointedAt = 160;
constexpr std::int32_t images = d88::maxImages;

SectorRecord unasked(std::uint16_t dataSize) {
  SectorRecord record;
  record.c = record.h = record.r = record.n = 0xFF;
  record.data.assign(dataSize, 0);
  record.sectorCountField = longestTrack;
  return record;
}

// An image whose track 0 holds `run` and then the sectors of disk G, and whose tracks 0 to 159
// start at the first 160 records of `run`, `stride` bytes apart.
Image imageOverRun(std::vector<SectorRecord> run, std::int32_t stride) {
  const Image disk = d88Build::setDisk(diskSet::highestCutDisk);
  for (const auto& [track, sectors] : disk.tracks) {
    run.insert(run.end(), sectors.begin(), sectors.end());
  }
  for (SectorRecord& record : run) {
    record.sectorCountField = longestTrack;
  }
  Image image;
  image.tracks[0] = std::move(run);
  for (std::int32_t track = 0; track < tracksPointedAt; ++track) {
    image.trackOffsetOverrides[track] = d88::headerSize + track * stride;
  }
  return image;
}

Bytes successive(std::size_t runRecords) {
  const std::vector<SectorRecord> run(runRecords, unasked(0));
  const Bytes image = imageOverRun(run, d88::recordSize).bytes();
  return d88Build::concatenate(std::vector<Bytes>(images, image));
}

Bytes shared() {
  // A walk from the first record of the first image meets 161 records in each image before
  // the last, then the last image's run: 65,535 records at most, so every walk reaches disk G.
  constexpr std::int32_t bridgeRecords = tracksPointedAt + 1;
  constexpr std::int32_t lastRun =
      longestTrack - (images - 1) * bridgeRecords - diskSet::trackSides * diskSet::sectorsPerTrack;
  Image bridge;
  bridge.tracks[0].assign(tracksPointedAt, unasked(0));
  bridge.tracks[0].push_back(unasked(0));
  bridge.tracks[0].back().dataSizeField = d88::headerSize;  // over the next image's header
  for (std::int32_t track = 0; track < tracksPointedAt; ++track) {
    bridge.trackOffsetOverrides[track] = d88::headerSize + track * d88::recordSize;
  }
  std::vector<Bytes> parts(images - 1, bridge.bytes());
  parts.push_back(
      imageOverRun(std::vector<SectorRecord>(lastRun, unasked(0)), d88::recordSize).bytes());
  return d88Build::concatenate(parts);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string layout = argc == 3 ? argv[1] : "";
  if (layout != "successive" && layout != "shared" && layout != "sparse" && layout != "plain" &&
      layout != "listed") {
    std::fputs("Usage: make-crafted successive|shared|sparse|plain|listed OUTPUT.d88\n", stderr);
    return 1;
  }
  bool written = false;
  if (layout == "sparse") {
    // Written image by image: the whole file would not fit in memory comfortably.
    const std::int32_t stride = 64 * 1024;
    const std::vector<SectorRecord> run(480, unasked(stride - d88::recordSize));
    const Bytes image = imageOverRun(run, stride).bytes();
    if (std::FILE* out = std::fopen(argv[2], "wb")) {
      written = true;
      for (std::int32_t i = 0; i < images; ++i) {
        written = written && std::fwrite(image.data(), 1, image.size(), out) == image.size();
      }
      written = std::fclose(out) == 0 && written;
    }
  } else if (layout == "plain") {
    const Bytes disk = d88Build::setDisk(diskSet::highestCutDisk).bytes();
    written = d88Build::writeFile(argv[2], d88Build::concatenate(std::vector<Bytes>(images, disk)));
  } else if (layout == "shared") {
    written = d88Build::writeFile(argv[2], shared());
  } else {
    written = d88Build::writeFile(argv[2], successive(layout == "listed" ? 7000 : 65055));
  }
  if (!written) {
    std::fprintf(stderr, "make-crafted: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
