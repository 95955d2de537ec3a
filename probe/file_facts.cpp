/*
 * Turns the report of one cut input into facts that own their data, and folds the facts of many
 * inputs into one entry per disk. Building a FileProbe runs the cut first, then copies the report
 * image by image and counts each image's tracks. The records of the tracks are read later, in
 * showTracks, which can still change the read error in the facts. CombinedDisks does no merging of
 * sectors itself: it relies on the gaps the run has already worked out, so inputs must be added in
 * the order they were cut.
 */
#include "probe/file_facts.h"

#include <algorithm>

#include "cutter/catalogue.h"
#include "cutter/cut.h"
#include "cutter/cut_output.h"
#include "d88/d88_file.h"
#include "diskset/disk_set.h"
#include "io/archive_kind.h"

namespace {

// The files of image `index` as the run cut them, with the listing's words for those not whole,
// those with sectors marked as deleted data and those whose good reads differ.
void takeFiles(const run::InputReport& report, std::int32_t index, ImageFacts& image) {
  for (const run::FileReport& file : report.files) {
    if (file.image != index) {
      continue;
    }
    const char* name = cutCatalogue[file.row].name;
    // These three point at the first entry of a run of entries, whose length is the matching count
    // in `file`. The vectors built below copy them, so the facts don't lean on the report's
    // storage.
    const SectorGap* lacking = report.lackingOf(file);
    const SectorGap* gaps = report.gapsOf(file);
    const SectorConflict* conflicts = report.conflictsOf(file);
    image.files.push_back({name,
                           {lacking, lacking + file.lacking.count},
                           {gaps, gaps + file.gaps.count},
                           {conflicts, conflicts + file.conflicts.count}});
    if (file.lacking.count > 0) {
      image.notWhole += (image.notWhole.empty() ? "" : ", ") + std::string(name) + " (" +
                        describeDamage(lacking, file.lacking.count) + ")";
    }
    if (file.deletedData.count > 0) {
      image.deletedData += (image.deletedData.empty() ? "" : ", ") + std::string(name) + " (" +
                           describeSectors(report.deletedDataOf(file), file.deletedData.count) +
                           ")";
    }
    if (file.conflicts.count > 0) {
      image.readsDiffer += (image.readsDiffer.empty() ? "" : ", ") + std::string(name) + " (" +
                           describeConflicts(conflicts, file.conflicts.count) + ")";
    }
  }
}

// How many tracks image `index` lists, and of those how many lie outside it.
void countTracks(DiskImages& images, std::int32_t index, ImageFacts& image) {
  // The queries below take only a track number and answer for the selected image, so the selection
  // must come first.
  images.selectImage(index);
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    const bool present = images.holdsTrack(track);
    image.tracksPresent += present ? 1 : 0;
    // The condition groups as (present && !inside), so an absent track is never counted as outside
    // and tracksOutside can't exceed tracksPresent.
    image.tracksOutside += present && !images.isTrackInside(track) ? 1 : 0;
  }
}

ImageFacts imageFacts(const run::InputReport& report, std::int32_t index) {
  const run::ImageReport& reported = report.images[static_cast<std::size_t>(index)];
  ImageFacts image;
  // Offsets and sizes are unsigned fields of the format.
  image.offset = static_cast<std::uint32_t>(reported.offset);
  image.size = static_cast<std::uint32_t>(reported.size);
  image.name = reported.name;
  image.mediaType = reported.mediaType;
  image.bytesMissing = reported.bytesMissing;
  image.reason = reported.reason;
  // The track counts are still 0 after this, so isEmpty() holds for every image until countTracks
  // has run.
  takeFiles(report, index, image);
  return image;
}

}  // namespace

std::int32_t filesNotWholeIn(const std::vector<FileOfDisk>& files) {
  std::int32_t count = 0;
  for (const FileOfDisk& file : files) {
    count += file.whole() ? 0 : 1;
  }
  return count;
}

bool sameEmptyImage(const ImageFacts& a, const ImageFacts& b) {
  // The offsets are left out of the comparison, as copies of one image start at different places.
  return a.isEmpty() && b.isEmpty() && a.size == b.size && a.name == b.name &&
         a.mediaType == b.mediaType &&
         recognition::describe(a.reason) == recognition::describe(b.reason);
}

bool FileFacts::holdsADisk() const {
  for (const ImageFacts& image : images) {
    if (image.isDiskOfSet()) {
      return true;
    }
  }
  return false;
}

FileProbe::FileProbe(const char* path, ByteSource& input, bool withTracks, run::Run& run,
                     run::Outcome* outcome)
    : images_(&run.images()) {
  // The bytes of each input's good sectors are kept, as any input may be followed by another.
  run::InputSettings settings;
  settings.othersFollow = true;
  settings.filesOfMarkedImages = true;
  // The cut stores nothing for d88probe; the run reports how each file came out.
  NoOutput output;
  const run::InputReport& report = run.cutInput(input, path, settings, output);
  // Taken again after the cut, so that countTracks and showTracks work on the images the run holds
  // for this input.
  images_ = &run.images();
  if (outcome != nullptr) {
    outcome->add(report);
  }
  facts_.path = path;
  facts_.size = report.length;
  facts_.withTracks = withTracks;
  for (std::size_t index = 0; index < report.images.size(); ++index) {
    facts_.images.push_back(imageFacts(report, static_cast<std::int32_t>(index)));
    countTracks(*images_, static_cast<std::int32_t>(index), facts_.images.back());
  }
  facts_.archiveKind = report.archiveKind;
  facts_.container = report.container;
  facts_.revolutions = report.revolutions;
  facts_.otherFormat = report.otherFormat;
  facts_.notes = report.notes;
  facts_.unreadImagesAt = report.unreadImagesAt;
  facts_.readError = report.readError;
  facts_.captureWithoutMemory = report.captureWithoutMemory;
  FluxImages* capture = run.capture();
  if (capture != nullptr && !capture->lacksMemory()) {
    facts_.capture = captureFactsOf(*capture);
    // The report's read error stays unless the capture has one of its own, which then replaces it.
    if (capture->firstReadError()) {
      facts_.readError = capture->firstReadError();
    }
  }
}

void FileProbe::showTracks(std::int32_t index,
                           const std::function<void(const TrackRecords&)>& show) {
  if (!facts_.withTracks) {
    return;
  }
  // The constructor leaves the last image selected, so each call selects its own.
  images_->selectImage(index);
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    if (images_->holdsTrack(track)) {
      // The records are a temporary that lives only for this call; `show` must copy what it wants
      // to keep.
      show({track, recognition::trackRecords(*images_, track)});
    }
  }
  // Callers that report readError must read it after showing the tracks, as writeEntry does.
  if (images_->firstReadError()) {
    facts_.readError = images_->firstReadError();
  }
}

char diskLetterOf(const ImageFacts& image) {
  return diskSet::diskLetter(image.reason.number);
}

void CombinedDisks::add(const FileFacts& input) {
  for (const ImageFacts& image : input.images) {
    const std::int32_t number = image.reason.number;
    // The upper bound also keeps closingOf in range, which indexes an array of highestCutDisk + 1
    // entries by this number.
    if (image.isDiskOfSet() && number <= diskSet::highestCutDisk && !image.files.empty()) {
      addDump(image);
    }
  }
}

// Takes the latest dump of a disk: its files as the cut left them, combined with the dumps before.
void CombinedDisks::addDump(const ImageFacts& image) {
  auto disk = std::find_if(disks_.begin(), disks_.end(), [&](const CombinedDisk& known) {
    return known.number == image.reason.number;
  });
  if (disk == disks_.end()) {
    disks_.push_back({image.reason.number, 0, {}});
    // push_back may move the elements and invalidate `disk`, so it is taken afresh.
    disk = disks_.end() - 1;
  }
  disk->images += 1;
  // Replacing the list loses nothing, as gaps already span the run: if the first dump lacks
  // sectors 5 and 9 of a file and the second 5 and 7, the second's gaps hold only 5.
  disk->files.clear();
  for (const FileOfDisk& file : image.files) {
    // The gaps also stand in for `lacking`, which whole() tests, so a file counts as whole here
    // once the dumps together give every sector good.
    disk->files.push_back({file.name, file.gaps, file.gaps, file.conflicts});
  }
}
