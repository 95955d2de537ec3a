/*
 * Serialises a File field by field into ImageDisk bytes, and converts a D88 image into such a File
 * or into a flat sector image. fileOf hands each track's records to trackOf, and File::bytes later
 * writes the result. No step checks fields against each other, so contradictory values reach the
 * output unchanged.
 */
#include "testimages/imd_builder.h"

namespace imdBuild {

Bytes File::bytes() const {
  Bytes out(header.begin(), header.end());
  out.push_back(0x1A);
  for (const Track& track : tracks) {
    // Only eight bits are kept, so 256 sectors give 0. The maps and data below still cover every
    // sector, whatever sectorCountField puts in the header.
    const auto count = static_cast<std::uint8_t>(track.sectors.size());
    // Bits 7 and 6 of the head byte announce the two maps: head 1 with both gives 0xC1.
    const std::uint8_t flags =
        static_cast<std::uint8_t>((track.cylinderMap ? 0x80 : 0) | (track.headMap ? 0x40 : 0));
    out.insert(out.end(),
               {track.mode, track.cylinder, static_cast<std::uint8_t>(track.head | flags),
                track.sectorCountField.value_or(count), track.sizeCode});
    for (const Sector& sector : track.sectors) {
      out.push_back(sector.r);
    }
    // Nothing but position tells the tables apart, so the order must stay: sector numbers,
    // cylinders, heads, sizes.
    if (track.cylinderMap) {
      for (const Sector& sector : track.sectors) {
        out.push_back(sector.c);
      }
    }
    if (track.headMap) {
      for (const Sector& sector : track.sectors) {
        out.push_back(sector.h);
      }
    }
    if (track.sizeCode == 0xFF) {
      for (const Sector& sector : track.sectors) {
        out.push_back(static_cast<std::uint8_t>(sector.size & 0xFF));
        out.push_back(static_cast<std::uint8_t>(sector.size >> 8));
      }
    }
    for (const Sector& sector : track.sectors) {
      out.push_back(sector.code);
      if (sector.code % 2 == 1) {
        // The data goes out at its own length, neither padded nor cut to the size code.
        out.insert(out.end(), sector.data.begin(), sector.data.end());
      } else if (sector.code != 0) {
        out.push_back(sector.fill);
      }
    }
  }
  return out;
}

namespace {

std::uint8_t codeOf(std::uint8_t status) {
  switch (status) {
    case 0x10:
      return 0x03;
    case 0xB0:
      return 0x05;
    // Any other status, including other errors, becomes 0x01, so the distinction is lost here.
    default:
      return 0x01;
  }
}

}  // namespace

Track trackOf(const std::vector<d88Build::SectorRecord>& records, std::int32_t track) {
  Track out;
  // The index counts track sides: 71 is cylinder 35, head 1.
  out.cylinder = static_cast<std::uint8_t>(track / 2);
  out.head = static_cast<std::uint8_t>(track % 2);
  for (const d88Build::SectorRecord& record : records) {
    Sector sector;
    sector.c = record.c;
    sector.h = record.h;
    sector.r = record.r;
    sector.code = codeOf(record.status);
    sector.data = record.data;
    // One differing record is enough to have the map written, and it then lists every sector.
    out.cylinderMap = out.cylinderMap || record.c != out.cylinder;
    out.headMap = out.headMap || record.h != out.head;
    out.sectors.push_back(sector);
  }
  return out;
}

File fileOf(const d88Build::Image& image) {
  File file;
  for (const auto& [track, records] : image.tracks) {
    file.tracks.push_back(trackOf(records, track));
  }
  return file;
}

Bytes rawOf(const d88Build::Image& image) {
  Bytes out(diskSet::diskBytes, 0);
  for (std::int32_t track = 0; track < diskSet::trackSides; ++track) {
    for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      const Bytes* data = image.sectorData(track, r);
      if (data == nullptr) {
        continue;
      }
      // Sectors lie end to end: with five of 1024 bytes to a track, numbered from 1, track 71
      // sector 1 starts at 355 * 1024 = 363520.
      const auto at = static_cast<std::size_t>(
          (track * diskSet::sectorsPerTrack + r - diskSet::firstSector) * diskSet::sectorSize);
      // Longer data is cut here so that it cannot spill into the next sector; shorter data leaves
      // zeros behind it.
      for (std::size_t i = 0; i < data->size() && i < std::size_t{diskSet::sectorSize}; ++i) {
        out[at + i] = (*data)[i];
      }
    }
  }
  return out;
}

}  // namespace imdBuild
