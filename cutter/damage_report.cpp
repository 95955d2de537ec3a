/*
 * Walks each file's sector states from its catalogue start, through beginFile, storePiece in
 * sector order and finishFile, and joins the results into two texts that grow over the run.
 */
#include "cutter/damage_report.h"

void DamageReport::printLine(const char*) {}

bool DamageReport::beginFile(const char* name, std::int32_t) {
  // Only the pointer is kept, so the name must live until finishFile has read it.
  name_ = name;
  ++files_;
  const std::int32_t row = catalogueRowOf(name);
  next_ = row >= 0 ? diskSet::sectorAt(cutCatalogue[row].track, cutCatalogue[row].startSector)
                   : diskSet::SectorAddress{};
  deletedInFile_.clear();
  return true;
}

NextPiece DamageReport::storePiece(const CutPiece& piece) {
  for (std::int32_t i = 0; i < piece.sectorCount; ++i) {
    if (piece.states[i] == SectorState::deletedData) {
      deletedInFile_ += (deletedInFile_.empty() ? "" : ", ") + std::string("track ") +
                        std::to_string(next_.track) + " sector " + std::to_string(next_.r);
    }
    // Steps past unmarked sectors too, and carries over between pieces, so the address stays level
    // with the states.
    next_ = diskSet::nextSector(next_);
  }
  return NextPiece::following;
}

bool DamageReport::finishFile(const CutDamage& damage) {
  if (!deletedInFile_.empty()) {
    deletedData_ +=
        std::string(deletedData_.empty() ? "" : ", ") + name_ + " (" + deletedInFile_ + ")";
  }
  // Independent of the test above: a file may enter both lists, and deleted data alone leaves the
  // count as it is.
  if (!damage.whole()) {
    notWhole_ +=
        std::string(notWhole_.empty() ? "" : ", ") + name_ + " (" + describeDamage(damage) + ")";
    ++notWholeCount_;
  }
  return true;
}
