#include "cutter/damage.h"

#include <cstdio>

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
  return "track " + std::to_string(sector.track) + " sector " + std::to_string(sector.sector);
}

// The sectors from `sectors[first]` on that follow one another in the run and that `together`
// holds alike, named as one stretch: "track 7 sector 1 to track 8 sector 5", or the first alone.
// `first` is moved to the last of them.
template <typename Sector, typename Together>
std::string stretchFrom(const Sector* sectors, std::int32_t count, std::int32_t& first,
                        Together together) {
  std::int32_t last = first;
  while (last + 1 < count && together(sectors[last + 1]) &&
         isNextInRun(sectors[last], sectors[last + 1])) {
    ++last;
  }
  std::string text = sectorName(sectors[first]);
  if (last > first) {
    text += " to " + sectorName(sectors[last]);
  }
  first = last;
  return text;
}

bool sameSource(const CopySource& a, const CopySource& b) {
  return a.input == b.input && a.image == b.image;
}

}  // namespace

void CutDamage::note(const SectorGap& gap) {
  if (gapCount < maxGaps) {
    gaps[gapCount++] = gap;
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
    lacking[lackingCount++] = lacked;
  }
}

std::string markName(std::int32_t status) {
  switch (status) {
    case 0xA0:
      return "an ID CRC error";
    case 0xB0:
      return "a data CRC error";
    case 0xE0:
      return "no address mark";
    case 0xF0:
      return "no data mark";
    default: {
      char text[24];
      std::snprintf(text, sizeof text, "error mark 0x%02X", static_cast<unsigned>(status & 0xFF));
      return text;
    }
  }
}

std::string describeZeros(const SectorGap* gaps, std::int32_t count) {
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    const SectorGap& gap = gaps[i];
    if (gap.bytesRead == gap.bytesAsked) {
      continue;
    }
    text += text.empty() ? "" : ", ";
    if (gap.bytesRead > 0) {
      text += sectorName(gap) + " short (" + std::to_string(gap.bytesRead) + " of " +
              std::to_string(gap.bytesAsked) + " bytes)";
      continue;
    }
    // Missing sectors that follow one another in the run are named as one stretch.
    text += stretchFrom(gaps, count, i, [](const SectorGap& next) { return next.bytesRead == 0; });
    text += " missing";
  }
  return text;
}

std::string describeMarks(const SectorGap* gaps, std::int32_t count) {
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    const SectorGap& gap = gaps[i];
    if (gap.state == SectorState::markedBad) {
      text += (text.empty() ? "" : ", ") + sectorName(gap) + " has " + markName(gap.status) +
              " in the dump";
    }
  }
  return text;
}

std::string describeTaken(const SectorTaken* taken, std::int32_t count) {
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    // Sectors that follow one another from one image are named as one stretch.
    const CopySource& from = taken[i].from;
    text += (text.empty() ? "" : ", ") +
            stretchFrom(taken, count, i,
                        [&from](const SectorTaken& next) { return sameSource(next.from, from); });
    text += " taken from image " + std::to_string(from.image) + " of " + from.input;
  }
  return text;
}

std::string describeDamage(const SectorGap* gaps, std::int32_t count) {
  const std::string zeros = describeZeros(gaps, count), marks = describeMarks(gaps, count);
  return zeros + (zeros.empty() || marks.empty() ? "" : ", ") + marks;
}
