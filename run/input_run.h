#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cutter/cut_output.h"
#include "cutter/damage.h"
#include "cutter/recognition.h"
#include "d88/scan_notes.h"
#include "images/disk_images.h"
#include "flux/capture_extent.h"
#include "io/byte_source.h"
#include "io/other_format.h"

class FluxImages;

// One run over the inputs a user gives, the same for the command line, d88probe, the web page
// and the fuzz targets: each input's images are found, recognised and cut in file order into the
// front end's output, the dumps of a disk combine across the whole run, and what happened comes
// back as data, for each front end to word in its own languages.
namespace run {

// Some of the sectors an input report lists, in run order: `count` of them from `first` on.
struct Sectors {
  std::int32_t first = 0;
  std::int32_t count = 0;
};

// A file of the catalogue as one image cut it. Its sectors are listed in the input's report: the
// sectors no image of the run gave good (gaps) and those taken from earlier images, as the cut
// left them; all the image itself lacked, taken or not; the sectors the dump marks as deleted
// data, which are no damage; and those whose good reads in the run differ.
struct FileReport {
  std::int32_t row = -1;    // its row of the catalogue
  std::int32_t image = -1;  // the image it was cut from
  bool stored = false;      // the output stored it
  Sectors gaps;
  Sectors taken;
  Sectors lacking;
  Sectors deletedData;
  Sectors conflicts;

  bool whole() const { return gaps.count == 0; }
};

// An image of an input: its container's own figures, and whether it is a disk of the set.
struct ImageReport {
  std::int64_t offset = 0;        // where it starts in the input
  std::int64_t size = 0;          // the size its container declares
  std::int64_t bytesMissing = 0;  // what it declares past the end of the input
  std::string name;               // as the container holds it: Shift_JIS in a D88 header
  std::int32_t mediaType = -1;
  recognition::Reason reason;
};

// What one input gave. The sectors its files name are kept in a list of each kind for all of
// them, so that a file cut whole adds nothing there.
struct InputReport {
  std::vector<ImageReport> images;
  std::vector<FileReport> files;  // in the order cut
  std::vector<SectorGap> gaps;    // FileReport::gaps, ::lacking and ::deletedData name these
  std::vector<SectorTaken> taken;
  std::vector<SectorConflict> conflicts;
  std::int64_t length = -1;           // the input's length; -1 when it cannot be told
  const char* container = "d88";      // what holds its images (containers::Kind::code)
  bool revolutions = false;           // its images are the revolutions of a flux capture
  const char* archiveKind = nullptr;  // what it is, when no disk of the set and an archive
  // What it is, when no disk of the set and a disk image of a format that cannot hold one.
  const OtherFormat* otherFormat = nullptr;
  std::error_code readError;      // the first read that failed, when one did
  bool changedWhileRead = false;  // it shrank while it was read
  // It is a flux capture there was not enough memory to decode: nothing of it, or not all of it
  // where it was read again, was cut.
  bool captureWithoutMemory = false;
  std::int64_t unreadImagesAt = -1;  // images past the first 2 GiB start here, not read
  // Of a flux capture, how much of what its table lists it holds; nothing listed for any other.
  CaptureExtent captureExtent;
  d88::ScanNotes notes;
  // Every file the output was handed was stored, and no image was left uncut for the mark on
  // its disk number.
  bool allStored = true;

  bool holdsADisk() const;
  // The sectors a file names.
  const SectorGap* gapsOf(const FileReport& file) const { return gaps.data() + file.gaps.first; }
  const SectorGap* lackingOf(const FileReport& file) const {
    return gaps.data() + file.lacking.first;
  }
  const SectorTaken* takenOf(const FileReport& file) const {
    return taken.data() + file.taken.first;
  }
  const SectorGap* deletedDataOf(const FileReport& file) const {
    return gaps.data() + file.deletedData.first;
  }
  const SectorConflict* conflictsOf(const FileReport& file) const {
    return conflicts.data() + file.conflicts.first;
  }
};

struct InputSettings {
  // Other inputs follow in the run, which may take sectors of this one's images.
  bool othersFollow = false;
  // Also read the files of an image whose disk number the dump marks bad, to report them; that
  // image is not cut, and its files reach no output.
  bool filesOfMarkedImages = false;
  // The images looked at: every one the container gives (a capture's 255 revolutions too), or
  // the first this many, for the fuzz targets, which try the cut rather than the scan.
  std::int32_t imagesLookedAt = std::numeric_limits<std::int32_t>::max();
  // Told before each image is cut: its index, the count of images, and its disk number (-1 for
  // none).
  std::function<void(std::int32_t, std::int32_t, std::int32_t)> beforeImage;
};

// The state of one run, kept from one input to the next: the good copies of sectors that
// earlier images gave, the names of the inputs they came from, the images of the input cut
// last and what every cut works in.
class Run {
 public:
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Cuts every disk of the set in `input`, named `name` as given (UTF-8), into `output`, which
  // prints the lines and stores the files; a sector an image lacks is taken from the nearest
  // earlier image of its disk in the run that gave it good. `input` must stay open until the
  // next input is cut. The report is the run's, valid until then too; its lists keep their
  // memory from one input to the next.
  const InputReport& cutInput(ByteSource& input, const std::string& name,
                              const InputSettings& settings, CutOutput& output);

  // The disks of the set `input` holds, a bit each (1 << disk number), found without cutting:
  // for a front end that chooses among its inputs before the run, or tells what an input is.
  // Called between inputs; the images of the input cut last are then gone.
  std::uint32_t disksIn(ByteSource& input);

  // The images of the input cut last, for a listing of their tracks: its container's reader,
  // valid until the next input is cut.
  DiskImages& images();
  // The input cut last, when it is a flux capture, for a listing of its revolutions; null when
  // it is none.
  FluxImages* capture();

  // Forgets the inputs cut so far: those cut next combine with none of them. What the run holds
  // is kept for them.
  void forget();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace run
