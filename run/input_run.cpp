#include "run/input_run.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "cutter/catalogue.h"
#include "cutter/cut.h"
#include "cutter/earlier_copies.h"
#include "d88/d88_file.h"
#include "flux/hfe_file.h"
#include "flux/scp_file.h"
#include "imd/imd_file.h"
#include "io/archive_kind.h"
#include "raw/raw_images.h"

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
  images.selectImage(index);
  ImageReport image;
  image.offset = images.imageStart(index);
  image.size = images.imageSizeAt(index);
  image.bytesMissing = images.imageBytesMissing(index);
  image.name = images.imageName();
  image.mediaType = images.mediaType();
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

// The disks of the set `images` holds, a bit each (1 << disk number).
std::uint32_t disksOf(DiskImages& images) {
  std::uint32_t found = 0;
  for (std::int32_t index = 0; index < images.imageCount(); ++index) {
    images.selectImage(index);
    const recognition::Reason reason = recognition::ofImage(images);
    if (reason.isRecognised()) {
      found |= 1u << reason.number;
    }
  }
  return found;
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

// The images of whichever input was cut last, for a caller that holds on to them from one input
// to the next: every call goes to that input's reader.
class CurrentImages : public DiskImages {
 public:
  explicit CurrentImages(DiskImages* images) : images_(images) {}
  void become(DiskImages& images) { images_ = &images; }

  std::int32_t imageCount() const override { return images_->imageCount(); }
  const char* containerCode() const override { return images_->containerCode(); }
  std::int64_t fileLength() const override { return images_->fileLength(); }
  std::int64_t unreadImagesAt() const override { return images_->unreadImagesAt(); }
  std::int64_t imageStart(std::int32_t index) const override { return images_->imageStart(index); }
  std::int64_t imageSizeAt(std::int32_t index) const override {
    return images_->imageSizeAt(index);
  }
  std::int64_t imageBytesMissing(std::int32_t index) const override {
    return images_->imageBytesMissing(index);
  }
  bool selectImage(std::int32_t index) override { return images_->selectImage(index); }
  const char* imageName() const override { return images_->imageName(); }
  std::int32_t mediaType() const override { return images_->mediaType(); }
  SectorRead sector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, unsigned char* room, std::int32_t maxLength) override {
    return images_->sector(track, c, h, r, n, room, maxLength);
  }
  std::error_code firstReadError() const override { return images_->firstReadError(); }
  std::int32_t trackOffset(std::int32_t track) const override {
    return images_->trackOffset(track);
  }
  bool isTrackInside(std::int32_t track) const override { return images_->isTrackInside(track); }
  WalkEnd walkEnd(std::int32_t track) override { return images_->walkEnd(track); }
  std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer,
                             std::int32_t maxLength) override {
    return images_->readSectorIds(track, buffer, maxLength);
  }

 private:
  DiskImages* images_;
};

// The readers of every container, one of each, and the one place where containers are told
// apart: an ImageDisk, SuperCard Pro or HFE file by its signature (a SuperCard Pro file also by a
// track), raw images of the set by their size where that reading holds a disk of the set and a
// D88 reading does not, or where the file opens with no D88 header, and any other file as D88,
// which then holds no image when it opens with none.
struct Containers {
  enum class Kind { d88, imd, raw, scp, hfe };

  DiskImages& open(ByteSource& input) {
    unsigned char opening[HfeFile::signatureSize] = {};
    const std::int32_t got = input.readAt(0, opening, HfeFile::signatureSize);
    const bool isImd =
        got >= imd::signatureSize && std::memcmp(opening, imd::signature, imd::signatureSize) == 0;
    if (isImd) {
      return open(Kind::imd, input);
    }
    // Three letters alone could open a D88 image's name: a capture also points at a "TRK".
    if (got >= ScpFile::signatureSize && ScpFile::isScp(opening)) {
      open(Kind::scp, input);
      if (scp.holdsATrack()) {
        return scp;
      }
    }
    if (got >= HfeFile::signatureSize && HfeFile::isHfe(opening)) {
      return open(Kind::hfe, input);
    }
    d88.open(input);
    kind = Kind::d88;
    if (RawImages::isRawSize(input.length()) && (d88.isNotD88() || disksOf(d88) == 0)) {
      // A raw image's first sector holds whatever the disk holds there, which may pass for a
      // D88 header: the file is raw when that reading holds a disk of the set and D88 does not.
      raw.open(input);
      if (d88.isNotD88() || disksOf(raw) != 0) {
        kind = Kind::raw;
        return raw;
      }
    }
    return d88;
  }

  // Opens `input` as a container of kind `which`.
  DiskImages& open(Kind which, ByteSource& input) {
    kind = which;
    switch (kind) {
      case Kind::imd:
        imd.open(input);
        return imd;
      case Kind::raw:
        raw.open(input);
        return raw;
      case Kind::scp:
        scp.open(input);
        return scp;
      case Kind::hfe:
        hfe.open(input);
        return hfe;
      case Kind::d88:
        break;
    }
    d88.open(input);
    return d88;
  }

  DiskImages& opened() {
    switch (kind) {
      case Kind::imd:
        return imd;
      case Kind::raw:
        return raw;
      case Kind::scp:
        return scp;
      case Kind::hfe:
        return hfe;
      case Kind::d88:
        break;
    }
    return d88;
  }

  // The reader of the input, when it is a flux capture.
  FluxImages* capture() {
    return kind == Kind::scp ? static_cast<FluxImages*>(&scp) : kind == Kind::hfe ? &hfe : nullptr;
  }

  Kind kind = Kind::d88;
  D88File d88;
  ImdFile imd;
  RawImages raw;
  ScpFile scp;
  HfeFile hfe;
};

// The state of a run. The buffers come last: a cut of an input in memory never touches most of
// them.
struct Run::State : ImagesAgain {
  DiskImages& open(ByteSource& input) {
    DiskImages& images = readers.open(input);
    againOpen = false;
    source = &input;
    current.become(images);
    return images;
  }

  // The images of the input again, in a reader of the same container, made and opened when
  // first needed, as few inputs need them.
  DiskImages& images() override {
    if (!again) {
      again.reset(new Containers);
    }
    if (!againOpen) {
      again->open(readers.kind, *source);
      againOpen = true;
    }
    return again->opened();
  }

  // The first read of the input that failed, whichever of its readers met it.
  std::error_code firstReadError() const {
    const std::error_code error = current.firstReadError();
    return error || !againOpen ? error : again->opened().firstReadError();
  }

  // Whether the capture was read again, without the memory to decode it there.
  bool captureAgainWithoutMemory() const {
    const FluxImages* capture = again && againOpen ? again->capture() : nullptr;
    return capture != nullptr && capture->lacksMemory();
  }

  // What the scan of a D88 file noted; of any other container, only its length and images.
  d88::ScanNotes notes() const {
    if (readers.kind == Containers::Kind::d88) {
      return d88::scanNotes(readers.d88);
    }
    d88::ScanNotes notes;
    notes.fileLength = current.fileLength();
    notes.imageCount = current.imageCount();
    if (readers.kind == Containers::Kind::raw) {
      notes.moreImagesAt = readers.raw.moreImagesAt();
    }
    return notes;
  }

  Containers readers;
  EarlierCopies copies;
  std::deque<std::string> names;  // the inputs' names, which the copies point to
  ByteSource* source = nullptr;
  CurrentImages current{&readers.d88};  // the images of the input cut last
  std::unique_ptr<Containers> again;
  bool againOpen = false;
  InputReport report;
  CutBuffers buffers;
};

Run::Run() : state_(new State) {}

Run::~Run() = default;

DiskImages& Run::images() {
  return state_->current;
}

FluxImages* Run::capture() {
  return state_->readers.capture();
}

std::uint32_t Run::disksIn(ByteSource& input) {
  return disksOf(state_->open(input));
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
  state.copies.beginInput(state.names.back().c_str(), settings.othersFollow,
                          images.imagesAreRevolutions());
  Combining combining{state.copies, state};
  Recorder recorder(output, report);
  const FluxImages* capture = state.readers.capture();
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
  report.notes = state.notes();
  report.unreadImagesAt = images.unreadImagesAt();
  report.length = images.fileLength();
  report.container = images.containerCode();
  report.readError = state.firstReadError();
  report.changedWhileRead = input.changedWhileRead();
  report.captureWithoutMemory = report.captureWithoutMemory || state.captureAgainWithoutMemory();
  report.captureExtent = capture != nullptr ? capture->extent() : CaptureExtent{};
  return report;
}

}  // namespace run
