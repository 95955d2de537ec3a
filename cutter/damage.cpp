#include "cutter/damage.h"

#include "texts/english.h"
#include "texts/formatted.h"

namespace {

// Whether sector `next` is the one right after `sector` in a run of the set's numbering.
template <typename Sector>
bool isNextInRun(const Sector& sector, const Sector& next) {
  const diskSet::SectorAddress after =
      diskSet::nextSector(diskSet::sectorAt(sector.track, sector.sector));
  return next.track == after.track && next.sector == after.r;
}

// "track 7 sector 1", as the damage is described.
template <typename Sector>
std::string sectorName(const Sector& sector) {
  return texts::formatted(english::place, sector.track, sector.sector);
}

// The stretches of the `count` sectors from `sectors` on that `counts` takes: sectors that follow
// one another in the run, each of which `together` holds alike with the one before.
template <typename Sector, typename Counts, typename Together>
std::vector<Stretch<Sector>> stretchesOf(const Sector* sectors, std::int32_t count, Counts counts,
                                         Together together) {
  std::vector<Stretch<Sector>> stretches;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!counts(sectors[i])) {
      continue;
    }
    std::int32_t last = i;
    // The bound is tested first, so the entry after the last is not read. Each candidate is
    // compared with the current end of the stretch, not its start, so a stretch can grow across
    // several tracks.
    while (last + 1 < count && counts(sectors[last + 1]) &&
           together(sectors[last], sectors[last + 1]) &&
           isNextInRun(sectors[last], sectors[last + 1])) {
      ++last;
    }
    stretches.push_back({sectors[i], sectors[last]});
    // The loop's own increment then moves to the first sector after the stretch: when entries 0 to
    // 2 join, the search resumes at 3.
    i = last;
  }
  return stretches;
}

// "track 7 sector 1 to track 8 sector 5", or the first alone.
template <typename Sector>
std::string stretchName(const Stretch<Sector>& stretch) {
  return stretch.alone()
             ? sectorName(stretch.first)
             : texts::formatted(english::placeStretch, stretch.first.track, stretch.first.sector,
                                stretch.last.track, stretch.last.sector);
}

// A sector marked bad but read in full leaves no zeros, so describeZeros passes over it and only
// describeMarks names it.
bool leavesZeros(const SectorGap& gap) {
  return gap.bytesRead < gap.bytesAsked;
}

bool sameSource(const CopySource& a, const CopySource& b) {
  return a.input == b.input && a.image == b.image;
}

}  // namespace

void CutDamage::note(const SectorGap& gap) {
  if (gapCount < maxGaps) {
    gaps[gapCount++] = gap;
    // A sector that gave 300 of 1024 bytes adds 724; one marked bad but read in full adds 0, yet
    // still counts as a gap.
    zeroBytes += gap.bytesAsked - gap.bytesRead;
  }
  if (lackingCount < maxGaps) {
    lacking[lackingCount++] = gap;
  }
}

void CutDamage::noteDeleted(const SectorGap& sector) {
  if (deletedCount < maxGaps) {
    deleted[deletedCount++] = sector;
  }
}

void CutDamage::noteTaken(const SectorTaken& sector, const SectorGap& lacked) {
  if (takenCount < maxGaps) {
    taken[takenCount++] = sector;
  }
  if (lackingCount < maxGaps) {
    // What the image itself lacked is kept here although the copy filled it. No gap is added, so
    // whole() can stay true while this list has entries.
    lacking[lackingCount++] = lacked;
  }
}

bool CutDamage::outvoted() const {
  for (std::int32_t i = 0; i < conflictCount; ++i) {
    if (conflicts[i].outvoted) {
      return true;
    }
  }
  return false;
}

void CutDamage::noteConflict(const SectorConflict& sector) {
  if (conflictCount < maxGaps) {
    conflicts[conflictCount++] = sector;
  }
}

std::string markName(std::int32_t status) {
  switch (status) {
    case sectorStatus::idCrcError:
      return english::markIdCrc;
    case sectorStatus::dataCrcError:
      return english::markDataCrc;
    case sectorStatus::noAddressMark:
      return english::markNoAddress;
    case sectorStatus::noDataMark:
      return english::markNoData;
    default:
      return texts::formatted(english::markOther, static_cast<unsigned>(status & 0xFF));
  }
}

std::vector<Stretch<SectorGap>> zeroStretches(const SectorGap* gaps, std::int32_t count) {
  // Missing sectors that follow one another are one stretch; a short one stands alone.
  return stretchesOf(gaps, count, leavesZeros, [](const SectorGap& before, const SectorGap& next) {
    return before.bytesRead == 0 && next.bytesRead == 0;
  });
}

std::vector<Stretch<SectorGap>> markStretches(const SectorGap* gaps, std::int32_t count) {
  // Marks are never joined, even on neighbouring sectors, because each phrase gives the status of
  // its own sector.
  return stretchesOf(
      gaps, count, [](const SectorGap& gap) { return gap.state == SectorState::markedBad; },
      [](const SectorGap&, const SectorGap&) { return false; });
}

std::vector<Stretch<SectorTaken>> takenStretches(const SectorTaken* taken, std::int32_t count) {
  return stretchesOf(
      taken, count, [](const SectorTaken&) { return true; },
      [](const SectorTaken& before, const SectorTaken& next) {
        return sameSource(before.from, next.from);
      });
}

std::vector<Stretch<SectorConflict>> conflictStretches(const SectorConflict* conflicts,
                                                       std::int32_t count) {
  return stretchesOf(
      conflicts, count, [](const SectorConflict&) { return true; },
      [](const SectorConflict& before, const SectorConflict& next) {
        return sameSource(before.from, next.from) && before.agreeing == next.agreeing &&
               before.reads == next.reads;
      });
}

std::string describeZeros(const SectorGap* gaps, std::int32_t count) {
  std::string text;
  for (const Stretch<SectorGap>& stretch : zeroStretches(gaps, count)) {
    const SectorGap& gap = stretch.first;
    text += text.empty() ? "" : ", ";
    text += gap.bytesRead > 0
                ? texts::formatted(english::sectorShortOf, sectorName(gap).c_str(), gap.bytesRead,
                                   gap.bytesAsked)
                : texts::formatted(english::sectorsMissing, stretchName(stretch).c_str());
  }
  return text;
}

std::string describeMarks(const SectorGap* gaps, std::int32_t count) {
  std::string text;
  for (const Stretch<SectorGap>& stretch : markStretches(gaps, count)) {
    text += (text.empty() ? "" : ", ") + texts::formatted(english::sectorMarkedWith,
                                                          sectorName(stretch.first).c_str(),
                                                          markName(stretch.first.status).c_str());
  }
  return text;
}

std::string describeSource(const CopySource& from) {
  // Revolutions are counted from 1, as capture programs show them.
  return from.revolution
             ? texts::formatted(english::fromRevolution, revolutionNumber(from.image), from.input)
             : texts::formatted(english::fromImage, from.image, from.input);
}

std::string describeTaken(const SectorTaken* taken, std::int32_t count) {
  std::string text;
  for (const Stretch<SectorTaken>& stretch : takenStretches(taken, count)) {
    text += (text.empty() ? "" : ", ") +
            texts::formatted(english::sectorsTaken, stretchName(stretch).c_str(),
                             describeSource(stretch.first.from).c_str());
  }
  return text;
}

std::string describeConflicts(const SectorConflict* conflicts, std::int32_t count) {
  std::string text;
  for (const Stretch<SectorConflict>& stretch : conflictStretches(conflicts, count)) {
    const SectorConflict& first = stretch.first;
    text += (text.empty() ? "" : ", ") +
            texts::formatted(stretch.alone() ? english::sectorVersion : english::sectorsVersion,
                             stretchName(stretch).c_str(), describeSource(first.from).c_str(),
                             first.agreeing, first.reads);
  }
  return text;
}

std::string describeDamage(const SectorGap* gaps, std::int32_t count) {
  const std::string zeros = describeZeros(gaps, count), marks = describeMarks(gaps, count);
  // A sector marked bad and also short appears in both parts, once for its zeros and once for its
  // mark.
  return zeros + (zeros.empty() || marks.empty() ? "" : ", ") + marks;
}

std::string describeSectors(const SectorGap* sectors, std::int32_t count) {
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    text += (text.empty() ? "" : ", ") + sectorName(sectors[i]);
  }
  return text;
}
