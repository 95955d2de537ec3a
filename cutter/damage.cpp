#include "damage.h"

namespace {

// Whether gap `next` is the sector right after gap `gap` in a run of the set's numbering.
bool isNextInRun(const SectorGap& gap, const SectorGap& next) {
  const diskSet::SectorAddress after =
      diskSet::nextSector(diskSet::sectorAt(gap.track, gap.sector));
  return next.track == after.track && next.sector == after.r;
}

// "track 7 sector 1", as the damage is described.
std::string sectorName(const SectorGap& gap) {
  return "track " + std::to_string(gap.track) + " sector " + std::to_string(gap.sector);
}

}  // namespace

void CutDamage::note(const SectorGap& gap) {
  if (gapCount < maxGaps) {
    gaps[gapCount++] = gap;
    zeroBytes += gap.bytesAsked - gap.bytesRead;
  }
}

std::string describeDamage(const CutDamage& damage) {
  std::string text;
  for (std::int32_t i = 0; i < damage.gapCount; ++i) {
    const SectorGap& gap = damage.gaps[i];
    text += text.empty() ? "" : ", ";
    if (gap.bytesRead > 0) {
      text += sectorName(gap) + " short (" + std::to_string(gap.bytesRead) + " of " +
              std::to_string(gap.bytesAsked) + " bytes)";
      continue;
    }
    // Missing sectors that follow one another in the run are named as one stretch.
    std::int32_t last = i;
    while (last + 1 < damage.gapCount && damage.gaps[last + 1].bytesRead == 0 &&
           isNextInRun(damage.gaps[last], damage.gaps[last + 1])) {
      ++last;
    }
    text += sectorName(gap);
    if (last > i) {
      text += " to " + sectorName(damage.gaps[last]);
      i = last;
    }
    text += " missing";
  }
  return text;
}
