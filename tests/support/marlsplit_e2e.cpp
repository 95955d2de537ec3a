/*
 * Builds what an end-to-end test compares a run with: the expected console lines, the expected
 * output files, and disk images altered in a known way. Lines and files both start from the rows
 * that rowsOf picks from cutCatalogue, and the files' bytes are taken from the image passed in.
 * The functions that alter an image take it by value and return the changed copy.
 */
#include "tests/support/marlsplit_e2e.h"

#include <cstring>
#include <filesystem>

namespace marlsplitE2e {

const std::string cannotOpenLine =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1.";

std::vector<std::string> cannotOpenLines(const std::string& path, int error) {
  return {cannotOpenLine, "marlsplit: " + path + ": " + std::strerror(error)};
}

std::string recognisedLine(char letter) {
  return std::string("Disk ") + letter +
         " \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";
}

std::vector<std::string> linesOfDisk(int diskNumber) {
  std::vector<std::string> lines = {recognisedLine(static_cast<char>('A' + diskNumber))};
  for (const CutEntry* entry : rowsOf(diskNumber)) {
    lines.push_back(std::string("cutting ... ") + entry->name);
  }
  return lines;
}

std::vector<const CutEntry*> rowsOf(int diskNumber) {
  std::vector<const CutEntry*> rows;
  for (const CutEntry& entry : cutCatalogue) {
    if (entry.disk == diskNumber) {
      rows.push_back(&entry);
    }
  }
  return rows;
}

Bytes expectedCut(const Image& disk, const CutEntry& entry) {
  std::vector<std::pair<int, int>> list;
  // Numbers the sectors of the whole disk in one row, so that a run can cross into the next track.
  // With, say, 8 sectors a track counted from 1, track 2 and start sector 7 give 22; k = 2 then
  // gives 24, which is track 3, sector 1.
  const int first =
      entry.track * diskSet::sectorsPerTrack + entry.startSector - diskSet::firstSector;
  for (int k = 0; k < entry.sectorCount; ++k) {
    list.emplace_back((first + k) / diskSet::sectorsPerTrack,
                      (first + k) % diskSet::sectorsPerTrack + diskSet::firstSector);
  }
  return prefix(sectorsOf(disk, list), static_cast<std::size_t>(cutLength(entry)));
}

Files filesOfDisk(const Image& disk, int diskNumber) {
  Files files;
  for (const CutEntry* entry : rowsOf(diskNumber)) {
    files[entry->name] = expectedCut(disk, *entry);
  }
  return files;
}

Bytes zeros(std::size_t count) {
  return Bytes(count, 0);
}

std::string grouped(std::size_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so that a comma put in does not shift the places still to come: 1234567
  // gets one at 4, then one at 1; 123 gets none.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

std::string cannotWriteLine(const std::string& name, const std::string& reason) {
  return "marlsplit: cannot write " + name + ": " + reason;
}

std::string notWholeLine(const std::string& name, const std::string& sectors, int zeros,
                         int length) {
  return "marlsplit: " + name + ": " + sectors + "; " + std::to_string(zeros) + " of " +
         std::to_string(length) + " bytes are zeros";
}

Image withSectorsChanged(Image disk, std::size_t at, int fromTrack) {
  for (auto& [track, records] : disk.tracks) {
    for (d88Build::SectorRecord& record : records) {
      if (track >= fromTrack) {
        // Flipping all eight bits changes the byte whatever it held.
        record.data[at] ^= 0xFF;
      }
    }
  }
  return disk;
}

Image withEverySectorChanged(Image disk) {
  return withSectorsChanged(std::move(disk), 100);
}

Image withoutSectors(Image disk, const std::set<int>& sectors) {
  std::vector<d88Build::SectorRecord>& track = disk.tracks[71];
  for (auto record = track.begin(); record != track.end();) {
    // erase returns the record after the removed one, so the loop moves on exactly once either
    // way.
    record = sectors.count(record->r) != 0 ? track.erase(record) : record + 1;
  }
  return disk;
}

}  // namespace marlsplitE2e
