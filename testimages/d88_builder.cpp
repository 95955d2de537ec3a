/*
 * Lays out D88 disk images in memory and saves them to files. setDisk fills an Image with
 * patterned sectors, and Image::bytes turns an Image into a header followed by its tracks'
 * records, entering each track's offset in the table as it goes. sampleSet joins the bytes of
 * several such images end to end. Figures set by hand in an Image or a SectorRecord replace the
 * computed ones in the output, while the data around them stays as laid out.
 */
#include "testimages/d88_builder.h"

#include <algorithm>
#include <fstream>

#include "d88/d88_format.h"

namespace d88Build {

// Overwrites two bytes already there, low byte first, and drops what `value` holds above 16 bits.
// `bytes` must reach past `at` + 1, as nothing here grows it.
void putLe16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  putLe16(bytes, at, value & 0xFFFF);
  putLe16(bytes, at + 2, value >> 16);
}

namespace {

void appendTrack(Bytes& out, const std::vector<SectorRecord>& records) {
  for (const SectorRecord& record : records) {
    const std::size_t at = out.size();
    out.resize(at + d88::recordSize, 0);
    out[at + d88::recordC] = record.c;
    out[at + d88::recordH] = record.h;
    out[at + d88::recordR] = record.r;
    out[at + d88::recordN] = record.n;
    out[at + d88::recordStatus] = record.status;
    putLe16(out, at + d88::recordSectorCount,
            record.sectorCountField.value_or(static_cast<std::uint16_t>(records.size())));
    // A size set by hand changes this field alone: all of `data` is still appended.
    putLe16(out, at + d88::recordDataSize,
            record.dataSizeField.value_or(static_cast<std::uint16_t>(record.data.size())));
    out.insert(out.end(), record.data.begin(), record.data.end());
  }
}

// Where the track table entry of `track` lies in the header.
std::size_t trackEntryAt(std::int32_t track) {
  return static_cast<std::size_t>(d88::trackTableOffset + track * d88::trackEntrySize);
}

}  // namespace

Bytes Image::bytes() const {
  Bytes out(d88::headerSize, 0);
  for (std::size_t i = 0; i < name.size() && i < static_cast<std::size_t>(d88::nameFieldSize);
       ++i) {
    out[i] = name[i];
  }
  out[d88::mediaTypeOffset] = mediaType;
  const auto write = [&](std::int32_t track, const std::vector<SectorRecord>& records) {
    // The track starts where the image ends now, so its offset is taken before the records are
    // appended. A track never written keeps the entry 0.
    putLe32(out, trackEntryAt(track), static_cast<std::uint32_t>(out.size()));
    appendTrack(out, records);
  };
  for (const std::int32_t track : writtenFirst) {
    // A track listed here must be in `tracks`: at() throws std::out_of_range for one that is not.
    write(track, tracks.at(track));
  }
  for (const auto& [track, records] : tracks) {
    if (std::find(writtenFirst.begin(), writtenFirst.end(), track) == writtenFirst.end()) {
      write(track, records);
    }
  }
  // These come after the real offsets and so replace them. The records of such a track stay in the
  // image and count in its size.
  for (const auto& [track, offset] : trackOffsetOverrides) {
    putLe32(out, trackEntryAt(track), static_cast<std::uint32_t>(offset));
  }
  putLe32(
      out, d88::imageSizeOffset,
      static_cast<std::uint32_t>(imageSizeField.value_or(static_cast<std::int32_t>(out.size()))));
  return out;
}

const Bytes* Image::sectorData(std::int32_t track, std::int32_t r) const {
  const auto found = tracks.find(track);
  if (found == tracks.end()) {
    return nullptr;
  }
  for (const SectorRecord& record : found->second) {
    if (record.r == r) {
      return &record.data;
    }
  }
  return nullptr;
}

Image setDisk(std::int32_t diskNumber) {
  Image image;
  const std::string name = "MARL DISK " + std::string(1, static_cast<char>('A' + diskNumber % 26));
  image.name.assign(name.begin(), name.end());
  for (std::int32_t track = 0; track < diskSet::trackSides; ++track) {
    std::vector<SectorRecord>& records = image.tracks[track];
    for (std::int32_t r = diskSet::firstSector; r <= diskSet::lastSector; ++r) {
      SectorRecord record;
      record.c = static_cast<std::uint8_t>(track / 2);
      record.h = static_cast<std::uint8_t>(track % 2);
      record.r = static_cast<std::uint8_t>(r);
      record.data.resize(diskSet::sectorSize);
      record.data[0] = static_cast<std::uint8_t>(diskNumber);
      record.data[1] = static_cast<std::uint8_t>(track);
      record.data[2] = static_cast<std::uint8_t>(r);
      for (std::size_t j = 3; j < record.data.size(); ++j) {
        // 7 is odd, so any 256 bytes in a row of the pattern take every value once. On disk 2,
        // track 79, sector 5, byte 3 is 21 + 1027 + 145 + 106 = 1299, stored as 19.
        record.data[j] = static_cast<std::uint8_t>(static_cast<std::int32_t>(j) * 7 + track * 13 +
                                                   r * 29 + diskNumber * 53);
      }
      records.push_back(record);
    }
  }
  return image;
}

Bytes sampleSet() {
  std::vector<Bytes> disks;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    disks.push_back(setDisk(number).bytes());
  }
  return concatenate(disks);
}

Image setDiskWithTracks(std::int32_t diskNumber, const std::set<std::int32_t>& tracks) {
  Image image = setDisk(diskNumber);
  for (auto it = image.tracks.begin(); it != image.tracks.end();) {
    // erase() gives the iterator after the erased track, which is why the loop head has no
    // increment.
    it = tracks.count(it->first) != 0 ? std::next(it) : image.tracks.erase(it);
  }
  return image;
}

Bytes concatenate(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

Bytes prefix(const Bytes& bytes, std::size_t length) {
  // `length` must not exceed the size of `bytes`.
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write that fails this late is seen by the check
  // below. A failed open leaves the stream failed too.
  out.close();
  return !out.fail();
}

}  // namespace d88Build
