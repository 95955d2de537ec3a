#include "damage.h"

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

bool sameSource(const CopySource& a, const CopySource& b) {
  return a.input == b.input && a.image == b.image;
}

}  // namespace

void CutDamage::note(const SectorGap& gap) {
  if (gapCount < maxGaps) {
    gaps[gapCount++] = gap;
    zeroBytes += gap.bytesAsked - gap.bytesRead;
  }
}

void CutDamage::noteTaken(const SectorTaken& sector) {
  if (takenCount < maxGaps) {
    taken[takenCount++] = sector;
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

std::string describeZeros(const CutDamage& damage) {
  std::string text;
  for (std::int32_t i = 0; i < damage.gapCount; ++i) {
    const SectorGap& gap = damage.gaps[i];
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

std::string describeMarks(const CutDamage& damage) {
  std::string text;
  for (std::int32_t i = 0; i < damage.gapCount; ++i) {
    const SectorGap& gap = damage.gaps[i];
    if (gap.state == SectorState::markedBad) {
      text += (text.empty() ? "" : ", ") + sectorName(gap) + " has " + markName(gap.status) +
              " in the dump";
    }
  }
  return text;
}

std::string describeTaken(const CutDamage& damage) {
  std::string text;
  for (std::int32_t i = 0; i < damage.takenCount; ++i) {
    // Sectors that follow one another from one image are named as one stretch.
    std::int32_t last = i;
    while (last + 1 < damage.takenCount &&
           sameSource(damage.taken[last].from, damage.taken[last + 1].from) &&
           isNextInRun(damage.taken[last], damage.taken[last + 1])) {
      ++last;
    }
    const SectorTaken& first = damage.taken[i];
    text += (text.empty() ? "" : ", ") + sectorName(first);
    if (last > i) {
      text += " to " + sectorName(damage.taken[last]);
    }
    text += " taken from image " + std::to_string(first.from.image) + " of " + first.from.input;
    i = last;
  }
  return text;
}

std::string describeDamage(const CutDamage& damage) {
  const std::string zeros = describeZeros(damage), marks = describeMarks(damage);
  return zeros + (zeros.empty() || marks.empty() ? "" : ", ") + marks;
}
