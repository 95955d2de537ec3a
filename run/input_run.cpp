#include "run/input_run.h"

#include <algorithm>
#include <deque>

#include "cutter/catalogue.h"
#include "cutter/cut.h"
#include "cutter/earlier_copies.h"
#include "flux/flux_images.h"
#include "io/archive_kind.h"
#include "run/containers.h"

namespace run {

namespace {

// Passes the cut's work on to the front end's output, when there is one, and notes in the
// report how each file came out. The cut is always let on to a file's end, so that its damage is
// known whether or not the output stores it.
class Recorder : public CutOutput {
 public:
  Recorder(CutOutput& output, InputReport& report) : output_(output), report_(report) {}

  void printLine(const char* line) override { output_.printLine(line); }
  void diskRecognised(std::int32_t diskNumber, std::int32_t index, bool revolution) override {
    image_ = index;
    output_.diskRecognised(diskNumber, index, revolution);
  }
  void diskNumberMarkedBad(std::int32_t index, std::int32_t diskNumber,
                           std::int32_t status) override {
    output_.diskNumberMarkedBad(index, diskNumber, status);
  }
  void imageIs(std::int32_t index) { image_ = index; }

  bool beginFile(const CutEntry& entry) override {
    file_ = FileReport{};
    file_.row = catalogueRowOf(entry);
    file_.image = image_;
    begun_ = output_.beginFile(entry);
    return true;
  }

  NextPiece storePiece(const CutPiece& piece) override {
    return begun_ ? output_.storePiece(piece) : NextPiece::following;
  }

  bool finishFile(const CutDamage& damage) override {
    file_.stored = begun_ && output_.finishFile(damage);
    file_.deletedData = append(report_.gaps, damage.deleted, damage.deletedCount);
    file_.gaps = append(report_.gaps, damage.gaps, damage.gapCount);
    file_.lacking = append(report_.gaps, damage.lacking, damage.lackingCount);
    file_.taken = append(report_.taken, damage.taken, damage.takenCount);
    file_.conflicts = append(report_.conflicts, damage.conflicts, damage.conflictCount);
    report_.files.push_back(file_);
    return file_.stored;
  }

 private:
  template <typename Sector>
  static Sectors append(std::vector<Sector>& list, const Sector* sectors, std::int32_t count) {
    const Sectors added{static_cast<std::int32_t>(list.size()), count};
    list.insert(list.end(), sectors, sectors + count);
    return added;
  }

  CutOutput& output_;
  InputReport& report_;
  std::int32_t image_ = -1;
  FileReport file_;
  bool begun_ = false;
};

ImageReport reportOf(DiskImages& images, std::int32_t index) {
  ImageReport image;
  const DiskImages::Image declared = images.image(index);
  image.offset = declared.start;
  image.size = declared.size;
  image.bytesMissing = declared.bytesMissing;
  image.name = declared.name;
  image.mediaType = declared.mediaType;
  image.reason = recognition::ofImage(images);
  return image;
}

// Empties a report for the next input, keeping the memory of its lists.
void clear(InputReport& report) {
  report.images.clear();
  report.files.clear();
  report.gaps.clear();
  report.taken.clear();
  report.conflicts.clear();
  report.notes = d88::ScanNotes{};
  report.allStored = true;
}

}  // namespace

bool InputReport::holdsADisk() const {
  for (const ImageReport& image : images) {
    if (image.reason.isRecognised()) {
      return true;
    }
  }
  return false;
}

// The state of a run. The buffers come last: a cut of an input in memory never touches most of
// them.
struct Run::State : ImagesAgain {
  DiskImages& open(ByteSource& input) {
    DiskImages& images = readers.open(input);
    againOpen = false;
    source = &input;
    return images;
  }

  // The images of the input again, in a reader of the same container, made and opened when
  // first needed, as few inputs need them.
  DiskImages& images() override {
    if (!again) {
      again.reset(new containers::Readers(readers.table()));
    }
    if (!againOpen) {
      again->openAs(readers.row(), *source);
      againOpen = true;
    }
    return again->images();
  }

  // The first read of the input that failed, whichever of its readers met it.
  std::error_code firstReadError() const {
    const std::error_code error = readers.images().firstReadError();
    return error || !againOpen ? error : again->images().firstReadError();
  }

  // The reader of the input cut last when it is a flux capture, else null.
  static FluxImages* captureOf(containers::Readers& opened) {
    return opened.row().kind.revolutions ? static_cast<FluxImages*>(&opened.images()) : nullptr;
  }

  // Whether the capture was read again, without the memory to decode it there.
  bool captureAgainWithoutMemory() const {
    const FluxImages* capture = again && againOpen ? captureOf(*again) : nullptr;
    return capture != nullptr && capture->lacksMemory();
  }

  containers::Readers readers;
  EarlierCopies copies;
  std::deque<std::string> names;  // the inputs' names, which the copies point to
  ByteSource* source = nullptr;
  std::unique_ptr<containers::Readers> again;
  bool againOpen = false;
  InputReport report;
  CutBuffers buffers;
};

Run::Run() : state_(new State) {}

Run::~Run() = default;

DiskImages& Run::images() {
  return state_->readers.images();
}

FluxImages* Run::capture() {
  return State::captureOf(state_->readers);
}

std::uint32_t Run::disksIn(ByteSource& input) {
  return containers::disksOf(state_->open(input));
}

void Run::forget() {
  state_->copies.forget();
  state_->names.clear();
}

const InputReport& Run::cutInput(ByteSource& input, const std::string& name,
                                 const InputSettings& settings, CutOutput& output) {
  State& state = *state_;
  InputReport& report = state.report;
  clear(report);
  DiskImages& images = state.open(input);
  state.names.push_back(name);
  const containers::Row& row = state.readers.row();
  state.copies.beginInput(state.names.back().c_str(), settings.othersFollow, row.kind.revolutions);
  Combining combining{state.copies, state};
  Recorder recorder(output, report);
  const FluxImages* capture = State::captureOf(state.readers);
  report.captureWithoutMemory = capture != nullptr && capture->lacksMemory();
  const std::int32_t count =
      report.captureWithoutMemory ? 0 : std::min(images.imageCount(), settings.imagesLookedAt);
  for (std::int32_t index = 0; index < count; ++index) {
    report.images.push_back(reportOf(images, index));
    const recognition::Reason& reason = report.images.back().reason;
    if (settings.beforeImage) {
      settings.beforeImage(index, count, reason.isRecognised() ? reason.number : -1);
    }
    report.allStored =
        cutImage(images, index, reason, state.buffers, recorder, &combining) && report.allStored;
    if (settings.filesOfMarkedImages && reason.verdict == recognition::Verdict::numberMarkedBad &&
        reason.number <= diskSet::highestCutDisk) {
      NoOutput nothing;
      Recorder quiet(nothing, report);
      quiet.imageIs(index);
      cutDisk(images, reason.number, state.buffers, quiet);
    }
  }
  // A zip of the set, say, holds no disk a scan can find: it is said what it is.
  report.archiveKind = report.holdsADisk() ? nullptr : archiveKindOf(input);
  report.otherFormat =
      report.holdsADisk() || report.archiveKind != nullptr ? nullptr : otherFormatOf(input);
  report.notes = row.notes(images);
  report.unreadImagesAt = images.unreadImagesAt();
  report.length = images.fileLength();
  report.container = row.kind.code;
  report.revolutions = row.kind.revolutions;
  report.readError = state.firstReadError();
  report.changedWhileRead = input.changedWhileRead();
  report.captureWithoutMemory = report.captureWithoutMemory || state.captureAgainWithoutMemory();
  report.captureExtent = capture != nullptr ? capture->extent() : CaptureExtent{};
  return report;
}

}  // namespace run
