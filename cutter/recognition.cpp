/*
 * Judges the selected image by reading its disk number first, and examines the track table and the
 * track's records only when that read gives no number. The outcome travels as a Reason, filled
 * with the values its verdict needs, so the wording functions work without the reader. describe()
 * hands a refusal to whyNot(), which builds its text from the same ID formatting that record lists
 * use. The caller must have selected an image before asking.
 */
#include "cutter/recognition.h"

#include <cstdio>

#include "cutter/damage.h"
#include "disks/disk_images.h"
#include "diskset/disk_set.h"

namespace recognition {

namespace {

// Room for the ID entries of the longest track a listing shows.
constexpr std::int32_t maxListedRecords = 256;

std::string idText(const SectorId& id) {
  // IDs taken from a track are bytes, so the longest text, with four values of 255, is 23
  // characters plus the terminator.
  char text[48];
  std::snprintf(text, sizeof text, "C %d H %d R %d N %d", id.c, id.h, id.r, id.n);
  return text;
}

bool sameId(const SectorId& a, const SectorId& b) {
  return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n;
}

}  // namespace

std::vector<SectorId> trackRecords(DiskImages& reader, std::int32_t track) {
  unsigned char ids[maxListedRecords * 4];
  // Each record gives four bytes, so 12 bytes become three IDs; a return of 0 leaves the list
  // empty.
  const std::int32_t bytes = reader.readSectorIds(track, ids, sizeof ids);
  std::vector<SectorId> records;
  for (std::int32_t at = 0; at < bytes; at += 4) {
    records.push_back({ids[at], ids[at + 1], ids[at + 2], ids[at + 3]});
  }
  return records;
}

Reason ofImage(DiskImages& reader) {
  Reason reason;
  reason.track = diskSet::idTrack;
  reason.idSector = {diskSet::idCylinder, diskSet::idHead, diskSet::idSector, diskSet::sizeCode};
  reason.highest = diskSet::highestDiskNumber;
  const diskSet::DiskNumber read = diskSet::readDiskNumber(reader);
  reason.number = read.number;
  // The bad mark is tested before the range, so a number above the highest that was read from a
  // marked sector is reported as marked bad.
  if (reason.number >= 0 && sectorStatus::isMarkedBad(read.status)) {
    reason.verdict = Verdict::numberMarkedBad;
    reason.status = read.status;
    return reason;
  }
  if (reason.number >= 0) {
    reason.verdict =
        diskSet::isDiskOfSet(reason.number) ? Verdict::recognised : Verdict::numberAbove;
    return reason;
  }
  // Why the identification sector could not be read.
  const std::int32_t entry = reader.trackOffset(diskSet::idTrack);
  // The cast keeps the entry's bits: an entry of -1 is reported as 4294967295, not as a negative
  // offset.
  reason.offset = static_cast<std::uint32_t>(entry);
  if (entry == 0) {
    reason.verdict = Verdict::noTrack;
    return reason;
  }
  if (!reader.isTrackInside(diskSet::idTrack)) {
    reason.verdict = Verdict::trackOutside;
    return reason;
  }
  reason.records = trackRecords(reader, diskSet::idTrack);
  // This verdict is provisional: the search below replaces it if the wanted ID is among the
  // records after all.
  reason.verdict = reader.walkEnd(diskSet::idTrack) == DiskImages::WalkEnd::zeroCount
                       ? Verdict::zeroCountFirst
                       : Verdict::noIdSector;
  for (const SectorId& record : reason.records) {
    if (sameId(record, reason.idSector)) {
      reason.verdict = Verdict::idSectorEmpty;
      // The wording for this verdict names only the wanted sector, so the list is dropped.
      reason.records.clear();
      break;
    }
  }
  return reason;
}

std::string describeRecords(const std::vector<SectorId>& records) {
  if (records.empty()) {
    return "no records";
  }
  std::string text;
  for (const SectorId& record : records) {
    text += (text.empty() ? "" : ", ") + idText(record);
  }
  return text;
}

std::string describe(const Reason& reason) {
  return reason.isRecognised() ? std::string("disk ") + diskSet::diskLetter(reason.number)
                               : "no, " + whyNot(reason);
}

std::string whyNot(const Reason& reason) {
  const std::string track = "track " + std::to_string(reason.track);
  switch (reason.verdict) {
    case Verdict::recognised:
      return "";
    case Verdict::noTrack:
      return "no " + track;
    case Verdict::trackOutside:
      return track + " lies outside the image (offset " + std::to_string(reason.offset) + ")";
    case Verdict::idSectorEmpty:
      return "sector " + idText(reason.idSector) + " is on " + track + " but gives no data";
    case Verdict::noIdSector:
      return "no sector " + idText(reason.idSector) + " on " + track +
             "; it holds: " + describeRecords(reason.records);
    case Verdict::zeroCountFirst:
      return "the walk of " + track + " ends at a sector count of 0 before sector " +
             idText(reason.idSector) + "; it holds: " + describeRecords(reason.records);
    case Verdict::numberAbove:
      return "disk number " + std::to_string(reason.number) + " is above " +
             std::to_string(reason.highest);
    case Verdict::numberMarkedBad:
      return "the disk-number sector has " + markName(reason.status) + " in the dump" +
             " (it reads " + std::to_string(reason.number) + ")";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace recognition
