#include "damage_report.h"

void DamageReport::printLine(const char*) {}

bool DamageReport::beginFile(const char* name, std::int32_t) {
  name_ = name;
  ++files_;
  return true;
}

NextPiece DamageReport::storePiece(const CutPiece&) {
  return NextPiece::following;
}

bool DamageReport::finishFile(const CutDamage& damage) {
  if (!damage.whole()) {
    notWhole_ +=
        std::string(notWhole_.empty() ? "" : ", ") + name_ + " (" + describeDamage(damage) + ")";
    ++notWholeCount_;
  }
  return true;
}
