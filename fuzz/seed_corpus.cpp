#include "fuzz/seed_corpus.h"

#include "d88/d88_format.h"
#include "testimages/imd_builder.h"
#include "testimages/zip_builder.h"

namespace {

using d88Build::Bytes;
using d88Build::Image;

// A disk of the set small enough to mutate quickly, with the tracks of a few cuts.
Image smallDisk(int number) {
  return d88Build::setDiskWithTracks(number, {9, 10, 73, 79});
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> seedInputs() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  seeds.emplace_back("header-only", Image{}.bytes());
  seeds.emplace_back("disk-a", d88Build::setDisk(0).bytes());
  seeds.emplace_back("small-disk-g", smallDisk(6).bytes());
  seeds.emplace_back(
      "two-small-disks-and-stray-bytes",
      d88Build::concatenate({smallDisk(1).bytes(), smallDisk(7).bytes(), Bytes(100, 0x5A)}));

  // After an image of a header alone: a first header like these is no D88 image's, and the
  // file then holds no image at all.
  Image sizeZero = smallDisk(2);
  sizeZero.imageSizeField = 0;
  seeds.emplace_back("image-size-zero", d88Build::concatenate({Image{}.bytes(), sizeZero.bytes()}));

  Image sizeNegative = smallDisk(2);
  sizeNegative.imageSizeField = -688;
  seeds.emplace_back("image-size-negative",
                     d88Build::concatenate({Image{}.bytes(), sizeNegative.bytes()}));

  Image odd = smallDisk(3);
  odd.tracks[9][0].sectorCountField = 0;
  odd.tracks[10][1].dataSizeField = 300;
  odd.tracks[10][2].n = 2;
  odd.tracks[73].push_back(odd.tracks[73][0]);  // the same ID twice, the first marked bad
  odd.tracks[73][0].status = 0xB0;
  odd.tracks[73][1].status = 0x10;
  odd.tracks[79].back().status = 0xA0;  // the disk-number sector
  odd.trackOffsetOverrides[0] = -16;
  odd.trackOffsetOverrides[1] = 0x7FFFFFF0;
  seeds.emplace_back("odd-records", odd.bytes());

  const Bytes small = smallDisk(4).bytes();
  seeds.emplace_back("cut-inside-a-record", d88Build::prefix(small, d88::headerSize + 8));
  seeds.emplace_back("cut-inside-data", d88Build::prefix(small, small.size() - 500));

  seeds.emplace_back("more-than-64-images",
                     d88Build::concatenate(std::vector<Bytes>(65, Image{}.bytes())));

  // ImageDisk files: a whole disk, a small one, and one of every data code, a size table, maps
  // and a repeated ID, cut off inside its last sector.
  seeds.emplace_back("imd-disk-a", imdBuild::fileOf(d88Build::setDisk(0)).bytes());
  const imdBuild::File smallImd = imdBuild::fileOf(smallDisk(5));
  seeds.emplace_back("imd-small-disk-f", smallImd.bytes());
  imdBuild::File oddImd = smallImd;
  imdBuild::Track& codes = oddImd.tracks[0];
  codes.sizeCode = 0xFF;
  codes.cylinderMap = true;
  codes.headMap = true;
  for (std::uint8_t code = 0; code <= 8; ++code) {
    imdBuild::Sector sector = codes.sectors[0];
    sector.r = static_cast<std::uint8_t>(code % 3 + 1);
    sector.code = code;
    sector.fill = static_cast<std::uint8_t>(0x30 + code);
    sector.size = static_cast<std::uint16_t>(code * 128 + 100);
    sector.data.resize(sector.size);
    codes.sectors.push_back(sector);
  }
  oddImd.tracks[1].sectors[0].code = 0x00;
  oddImd.tracks.back().mode = 3;
  const Bytes oddBytes = oddImd.bytes();
  seeds.emplace_back("imd-odd-tracks", d88Build::prefix(oddBytes, oddBytes.size() - 300));
  // Zips of small disks, stored and deflated, one with a name the reader refuses.
  const Bytes zipped = d88Build::prefix(smallDisk(2).bytes(), 3000);
  seeds.emplace_back(
      "zip-two-images",
      zipBuild::zipOf({{"b.d88", zipped}, {"a.IMD", zipped, false}, {"notes.txt", {1}}}).bytes);
  seeds.emplace_back("zip-climbing-name", zipBuild::zipOf({{"../a.img", zipped, false}}).bytes);
  // The same zip lying: two entries on one member's bytes, a member of 1 GiB, sizes that lie.
  zipBuild::Zip lying = zipBuild::zipOf({{"b.d88", zipped}, {"a.d88", zipped}});
  zipBuild::put(lying.bytes, lying.entries[1] + 42, lying.locals[0], 4);
  seeds.emplace_back("zip-overlapping-members", lying.bytes);
  lying = zipBuild::zipOf({{"b.d88", zipped}, {"a.d88", zipped, false}});
  zipBuild::put(lying.bytes, lying.entries[0] + 24, 1u << 30, 4);
  zipBuild::put(lying.bytes, lying.entries[1] + 20, 100, 4);
  seeds.emplace_back("zip-lying-sizes", lying.bytes);
  return seeds;
}
