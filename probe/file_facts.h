#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "cutter/damage.h"
#include "cutter/recognition.h"
#include "d88/scan_notes.h"
#include "io/byte_source.h"
#include "probe/capture_facts.h"
#include "run/input_run.h"
#include "run/outcome.h"

// What d88probe finds in one input: every way of showing it (the listing, the plain verdict, the
// JSON document) is made from these facts and the records of its tracks, read as they are shown.

// A file of a disk of the set, read as marlsplit reads it: the sectors of its run that the
// image does not give whole or that the dump marks bad, in run order (none when it is whole);
// of those, the ones no dump of the run up to this image gave good either; and the sectors
// whose good reads in the run differ, whose inputs' names the run that probes keeps.
struct FileOfDisk {
  std::string name;
  std::vector<SectorGap> lacking;  // the sectors its image gave not good
  std::vector<SectorGap> gaps;     // those no image of the run gave good
  std::vector<SectorConflict> conflicts;

  bool whole() const { return lacking.empty(); }
};

// How many of `files` are not whole.
std::int32_t filesNotWholeIn(const std::vector<FileOfDisk>& files);

// The records of one track of an image, as --tracks lists them.
struct TrackRecords {
  std::int32_t track;
  std::vector<recognition::SectorId> records;
};

struct ImageFacts {
  std::uint32_t offset = 0;  // where the image starts in the input
  std::uint32_t size = 0;    // its image-size field
  std::string name;          // Shift_JIS bytes, as the header holds them
  std::int32_t mediaType = 0;
  std::int32_t tracksPresent = 0;  // track table entries that are not 0
  std::int32_t tracksOutside = 0;  // of those, the ones that point outside the image
  recognition::Reason reason;      // whether it is a disk of the set, or why not
  std::int64_t bytesMissing = 0;   // what it declares past the end of the input
  // For an image whose disk-number sector reads a disk with files (A to G): its files in
  // catalogue order, with the text of the listing
  // for those not whole, those with sectors marked as deleted data and those whose good reads
  // differ.
  std::vector<FileOfDisk> files;
  std::string notWhole;
  std::string deletedData;
  std::string readsDiffer;

  bool isDiskOfSet() const { return reason.isRecognised(); }
  // Whether no track of the image is present: a copy of such an image holds nothing.
  bool isEmpty() const { return tracksPresent == 0; }
  std::int32_t filesNotWhole() const { return filesNotWholeIn(files); }
};

// Whether two images are copies of one empty image: no track, the same header fields and the
// same reason for being no disk of the set.
bool sameEmptyImage(const ImageFacts& a, const ImageFacts& b);

struct FileFacts {
  std::string path;  // as given, UTF-8
  std::int64_t size = 0;
  // What the input is when it holds no disk of the set and carries an archive's signature
  // (io/archive_kind.h); null otherwise.
  const char* archiveKind = nullptr;
  // What the input is when it holds no disk of the set and is a disk image of a format that
  // cannot hold one (io/other_format.h); null otherwise.
  const OtherFormat* otherFormat = nullptr;
  // What holds its images: "d88", "imd", "raw", "scp" or "hfe".
  const char* container = "d88";
  bool revolutions = false;  // its images are the revolutions of a flux capture
  // For a flux capture, what its revolutions read, track by track; nothing when there was not
  // enough memory to decode it.
  CaptureFacts capture;
  bool captureWithoutMemory = false;
  std::vector<ImageFacts> images;
  bool withTracks = false;  // whether the records of every track are shown
  d88::ScanNotes notes;
  // Where images start that lie past the first 2 GiB and are not read; -1 when none do.
  std::int64_t unreadImagesAt = -1;
  // Why the input could not be read in full, the tracks shown so far included; no error when it
  // was.
  std::error_code readError;

  bool holdsADisk() const;
  bool isCapture() const { return revolutions; }
};

// One input as d88probe reads it: its facts at once, then the records of its tracks one track at
// a time as they are shown, as all of them may take far more memory than the input itself.
class FileProbe {
 public:
  // Gathers the facts of `input`, named `path` as given (UTF-8), cutting each disk of the set's
  // files as marlsplit cuts them, in `run`, which combines them with the inputs probed before.
  // `input` must outlive the probe, and the probe the next input of the run. What the input
  // leaves of the run is added to `outcome`, when one is given.
  FileProbe(const char* path, ByteSource& input, bool withTracks, run::Run& run,
            run::Outcome* outcome = nullptr);
  FileProbe(const FileProbe&) = delete;
  FileProbe& operator=(const FileProbe&) = delete;

  const FileFacts& facts() const { return facts_; }

  // With the tracks asked for: calls `show` with the records of each track present of image
  // `index`, in track order.
  void showTracks(std::int32_t index, const std::function<void(const TrackRecords&)>& show);

 private:
  DiskImages* images_;  // the images of the input probed
  FileFacts facts_;
};

// A disk of the set as the dumps of it in a run give it combined, as marlsplit combines them:
// each file from the last image of the disk, a sector that image lacks taken from an earlier
// one that gave it good. Each file's gaps are the sectors no image gave good.
struct CombinedDisk {
  std::int32_t number = 0;
  std::int32_t images = 0;  // the dumps of the disk in the run
  std::vector<FileOfDisk> files;

  std::int32_t filesNotWhole() const { return filesNotWholeIn(files); }
};

// The disks with files of the inputs of a run, in the order first met, each as its last dump left
// it once combined with those before. Only images recognised as disks of the set count. Of each
// disk it keeps only its files, so that it holds no more for many dumps than for one.
class CombinedDisks {
 public:
  void add(const FileFacts& input);
  const std::vector<CombinedDisk>& disks() const { return disks_; }

 private:
  void addDump(const ImageFacts& image);

  std::vector<CombinedDisk> disks_;
};

// The letter of the disk an image is recognised as.
char diskLetterOf(const ImageFacts& image);
