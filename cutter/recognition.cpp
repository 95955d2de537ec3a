/*
 * Works out whether a disk image belongs to the set and, when it does not, why, keeping the
 * finding apart from its wording. ofImage questions the reader and fills a Reason, stopping at the
 * first check that settles the verdict. whyNot and describe turn that Reason into English without
 * going back to the image, so whatever a sentence quotes must be stored in it beforehand.
 * plainReasonOf needs the verdict alone and gives a pair of Japanese and English texts.
 */
#include "cutter/recognition.h"

#include "cutter/damage.h"
#include "images/disk_images.h"
#include "diskset/disk_set.h"
#include "texts/english.h"
#include "texts/japanese.h"
#include "texts/formatted.h"

namespace recognition {

namespace {

// Room for the ID entries of the longest track a listing shows.
constexpr std::int32_t maxListedRecords = 256;

std::string idText(const SectorId& id) {
  return texts::formatted(english::sectorId, id.c, id.h, id.r, id.n);
}

// The size code counts too: a record 0, 0, 1, 2 is not the sector 0, 0, 1, 3, so ofImage would not
// take it for the identification sector.
bool sameId(const SectorId& a, const SectorId& b) {
  return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n;
}

}  // namespace

// Each entry takes four bytes, in the order c, h, r, n, so 12 bytes returned make three records.
// The buffer is not initialised: only what lies below the returned count may be read. A count of
// zero or less gives an empty list.
std::vector<SectorId> trackRecords(DiskImages& reader, std::int32_t track) {
  unsigned char ids[maxListedRecords * 4];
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
  // The mark is tested before the number's range, so a number that is both marked bad and outside
  // the set is reported as marked bad. A negative number means none was read, and its status is
  // not looked at.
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
  reason.offset = static_cast<std::uint32_t>(reader.trackOffset(diskSet::idTrack));
  if (!reader.holdsTrack(diskSet::idTrack)) {
    reason.verdict = Verdict::noTrack;
    return reason;
  }
  if (!reader.isTrackInside(diskSet::idTrack)) {
    reason.verdict = Verdict::trackOutside;
    return reason;
  }
  reason.records = trackRecords(reader, diskSet::idTrack);
  // Provisional: the loop below replaces this verdict if the track does list the identification
  // sector.
  reason.verdict = reader.walkEnd(diskSet::idTrack) == DiskImages::WalkEnd::zeroCount
                       ? Verdict::zeroCountFirst
                       : Verdict::noIdSector;
  for (const SectorId& record : reason.records) {
    if (sameId(record, reason.idSector)) {
      reason.verdict = Verdict::idSectorEmpty;
      // The sentence for this verdict quotes no records. Clearing the vector invalidates the
      // loop's iterators, so the break has to follow at once.
      reason.records.clear();
      break;
    }
  }
  return reason;
}

std::string describeRecords(const std::vector<SectorId>& records) {
  if (records.empty()) {
    return english::noRecords;
  }
  std::string text;
  for (const SectorId& record : records) {
    text += (text.empty() ? "" : ", ") + idText(record);
  }
  return text;
}

std::string describe(const Reason& reason) {
  return reason.isRecognised()
             ? texts::formatted(english::recognisedDisk, diskSet::diskLetter(reason.number))
             : texts::formatted(english::notRecognised, whyNot(reason).c_str());
}

// The arguments must keep the order and types of each format: noIdSectorWhy takes the ID before
// the track, zeroCountFirstWhy the track before the ID.
std::string whyNot(const Reason& reason) {
  const std::string id = idText(reason.idSector);
  switch (reason.verdict) {
    case Verdict::recognised:
      return "";
    case Verdict::noTrack:
      return texts::formatted(english::noTrackWhy, reason.track);
    case Verdict::trackOutside:
      return texts::formatted(english::trackOutsideWhy, reason.track, reason.offset);
    case Verdict::idSectorEmpty:
      return texts::formatted(english::idSectorEmptyWhy, id.c_str(), reason.track);
    case Verdict::noIdSector:
      return texts::formatted(english::noIdSectorWhy, id.c_str(), reason.track,
                              describeRecords(reason.records).c_str());
    case Verdict::zeroCountFirst:
      return texts::formatted(english::zeroCountFirstWhy, reason.track, id.c_str(),
                              describeRecords(reason.records).c_str());
    case Verdict::numberAbove:
      return texts::formatted(english::numberAboveWhy, reason.number, reason.highest);
    case Verdict::numberMarkedBad:
      return texts::formatted(english::numberMarkedBadWhy, markName(reason.status).c_str(),
                              reason.number);
  }
  // Every case above returns, so this serves only a value that has no case.
  return "";
}

// A recognised disk has no reason, and both pointers are null: a caller must test for that before
// using them as text.
texts::SentenceFormats plainReasonOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::recognised:
      return {nullptr, nullptr};
    case Verdict::noTrack:
      return {japanese::noTrackReason, english::noTrackReason};
    case Verdict::trackOutside:
      return {japanese::trackOutsideReason, english::trackOutsideReason};
    case Verdict::noIdSector:
      return {japanese::noIdSectorReason, english::noIdSectorReason};
    case Verdict::zeroCountFirst:
      return {japanese::zeroCountFirstReason, english::zeroCountFirstReason};
    case Verdict::idSectorEmpty:
      return {japanese::idSectorEmptyReason, english::idSectorEmptyReason};
    case Verdict::numberAbove:
      return {japanese::numberAboveReason, english::numberAboveReason};
    case Verdict::numberMarkedBad:
      return {japanese::numberMarkedBadReason, english::numberMarkedBadReason};
  }
  return {nullptr, nullptr};
}

}  // namespace recognition
