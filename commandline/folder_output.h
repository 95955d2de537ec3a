#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "commandline/file_replacement.h"
#include "commandline/left_file.h"
#include "commandline/run_summary.h"
#include "cutter/catalogue.h"
#include "cutter/cut_output.h"
#include "cutter/earlier_copies.h"
#include "platform/files.h"

// What a run has written and said of each file of the catalogue: the file it left under the
// name, by identity, so that a file cut again is compared with that very file and written anew
// only where the bytes differ; and whether it is not whole, or whole with taken sectors.
struct FileStates {
  platform::FileId written[std::size(cutCatalogue)] = {};
  bool notWhole[std::size(cutCatalogue)] = {};
  bool completed[std::size(cutCatalogue)] = {};

  std::int32_t notWholeCount() const { return countOf(notWhole); }
  std::int32_t completedCount() const { return countOf(completed); }

 private:
  static std::int32_t countOf(const bool (&states)[std::size(cutCatalogue)]);
};

// How a run cuts: writing its files, or a dry run, which says all a cut says and writes nothing.
// A dry run into a folder not made yet finds nothing under any name there.
struct CutSettings {
  bool dryRun = false;
  bool intoFolderNotMadeYet = false;
};

// The command line's output: lines on standard output, files in the current directory, each
// replaced whole or not at all, never over the input. A file that cannot be written, and a file
// written with bytes the image did not give, are reported on standard error; the others are
// written all the same. A dry run says all of this, as far as it can know it without writing
// (what stands under a name, whether the folder may be written into), but writes nothing.
class FolderOutput : public CutOutput {
 public:
  // The cuts of the input named `inputPath` never write over the files whose identities are
  // `inputs`, the inputs of the run, nor over a link to one of them.
  // What it says of each file goes into `states`, which a run keeps from one input to the next.
  // No file is written from `input` once it has changed while it was read.
  FolderOutput(const char* inputPath, const ByteSource& input,
               const std::vector<platform::FileId>& inputs, FileStates& states,
               const CutSettings& settings = {})
      : inputPath_(inputPath),
        input_(input),
        inputs_(inputs),
        states_(states),
        settings_(settings),
        imageCut_{inputPath, 0} {}

  void printLine(const char* line) override;
  void diskRecognised(std::int32_t diskNumber, std::int32_t index, bool revolution) override;
  void diskNumberMarkedBad(std::int32_t index, std::int32_t diskNumber,
                           std::int32_t status) override;
  bool beginFile(const CutEntry& entry) override;
  NextPiece storePiece(const CutPiece& piece) override;
  bool finishFile(const CutDamage& damage) override;

  // What was done so far; inputsWithoutDisk and inputsNotOpened stay empty, and filesNotWhole
  // is the run's to count (FileStates).
  const RunSummary& summary() const { return summary_; }

 private:
  bool reportUnwritable(const char* name, const std::string& reason);
  bool stillTheLeftFile(const CutPiece& piece);
  static bool holdsGoodBytesThroughout(const CutPiece& piece);
  void lookAtStanding();
  std::error_code commit(bool& isTheInput);
  std::error_code commitDry(bool& isTheInput) const;
  void reportDamage(const char* name, const CutDamage& damage);
  bool keepsStanding(const CutDamage& damage);

  const char* inputPath_;
  const ByteSource& input_;
  std::vector<platform::FileId> inputs_;
  FileStates& states_;
  CutSettings settings_;
  CopySource imageCut_;  // the image being cut
  RunSummary summary_;
  LeftFile leftFile_;
  // The file that stood under the name before this run wrote one there, while it agrees with
  // the file being cut in every sector a dump gave good: a file cut not whole does not replace
  // it then. Opened only from the first piece that holds a sector not good or whose write
  // fails, either of which may keep it (`standingUnread_` until then).
  LeftFile standing_;
  bool standingUnread_ = false;
  // The file being written: its name, length, the bytes compared so far, stored so far, and
  // catalogue row, its temporary file and the first error writing it.
  const char* name_ = nullptr;
  std::int32_t length_ = 0;
  std::int64_t compared_ = 0;
  std::int64_t stored_ = 0;
  std::int32_t row_ = -1;
  FileReplacement file_;
  std::error_code writeError_;
};
