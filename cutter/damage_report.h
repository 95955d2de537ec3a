#pragma once

#include <cstdint>
#include <string>

#include "cutter/cut_output.h"

// An output that stores nothing and keeps what a cut would leave not whole, and which sectors
// the dump marks as deleted data: for d88probe, which reads each file as marlsplit reads it and
// writes none.
class DamageReport : public CutOutput {
 public:
  void printLine(const char* line) override;
  bool beginFile(const char* name, std::int32_t length) override;
  NextPiece storePiece(const CutPiece& piece) override;
  bool finishFile(const CutDamage& damage) override;

  std::int32_t files() const { return files_; }
  std::int32_t notWholeCount() const { return notWholeCount_; }
  // "MA100 (track 71 sector 1 missing), MB101 (...)", in the order cut; empty when all whole.
  const std::string& notWhole() const { return notWhole_; }
  // "MA100 (track 71 sector 1), ...": the files with sectors marked as deleted data, which are
  // no damage; empty when none.
  const std::string& deletedData() const { return deletedData_; }

 private:
  const char* name_ = nullptr;
  diskSet::SectorAddress next_ = {};  // the sector the next state is of
  std::string deletedInFile_;
  std::int32_t files_ = 0;
  std::int32_t notWholeCount_ = 0;
  std::string notWhole_;
  std::string deletedData_;
};
