#include "d88/d88_file.h"
#include "probe/file_facts.h"

#include <algorithm>

#include "cutter/cut.h"
#include "cutter/damage_report.h"
#include "diskset/disk_set.h"
#include "io/archive_kind.h"

namespace {

// The runs of the files a disk's catalogue reads, each read as marlsplit reads it.
PieceBuffer pieceBuffer;

// The damage report of a disk's cut, which also keeps each file with its gaps.
class DiskFilesReport : public DamageReport {
 public:
  bool beginFile(const char* name, std::int32_t length) override {
    files.push_back({name, {}});
    return DamageReport::beginFile(name, length);
  }
  bool finishFile(const CutDamage& damage) override {
    files.back().gaps.assign(damage.gaps, damage.gaps + damage.gapCount);
    return DamageReport::finishFile(damage);
  }

  std::vector<FileOfDisk> files;
};

// For an image whose disk-number sector reads a disk with files: the files marlsplit cuts from
// the selected image (also when the dump marks that sector bad, so that it is not cut).
void readFiles(D88File& reader, ImageFacts& image) {
  if (image.reason.number < 0 || image.reason.number > diskSet::highestCutDisk) {
    return;
  }
  DiskFilesReport report;
  cutDisk(reader, image.reason.number, pieceBuffer, report);
  image.files = std::move(report.files);
  image.notWhole = report.notWhole();
  image.deletedData = report.deletedData();
}

void countTracks(D88File& reader, ImageFacts& image) {
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    const std::int32_t offset = reader.trackOffset(track);
    image.tracksPresent += offset != 0 ? 1 : 0;
    image.tracksOutside += offset != 0 && !reader.isTrackInside(track) ? 1 : 0;
  }
}

ImageFacts imageFacts(D88File& reader, std::int32_t index) {
  reader.selectImage(index);
  ImageFacts image;
  // Offsets and sizes are unsigned fields of the format.
  image.offset = static_cast<std::uint32_t>(reader.imageOffset(index));
  image.size = static_cast<std::uint32_t>(reader.imageSize());
  image.name = reader.imageName();
  image.mediaType = reader.mediaType();
  image.bytesMissing = reader.imageBytesMissing(index);
  countTracks(reader, image);
  image.reason = recognition::ofImage(reader);
  readFiles(reader, image);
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

bool FileFacts::holdsADisk() const {
  for (const ImageFacts& image : images) {
    if (image.isDiskOfSet()) {
      return true;
    }
  }
  return false;
}

FileProbe::FileProbe(const char* path, ByteSource& input, bool withTracks) {
  reader_.open(input);
  facts_.path = path;
  facts_.size = reader_.fileLength();
  facts_.withTracks = withTracks;
  for (std::int32_t index = 0; index < reader_.imageCount(); ++index) {
    facts_.images.push_back(imageFacts(reader_, index));
  }
  // An archive of the set, say, is said to be one; what a scan makes of it follows.
  facts_.archiveKind = facts_.holdsADisk() ? nullptr : archiveKindOf(input);
  facts_.notes = d88::scanNotes(reader_);
  facts_.unreadImagesAt = reader_.imagesPastReach() ? reader_.scanEnd() : -1;
  if (reader_.readError()) {
    facts_.readError = reader_.readErrorReason();
  }
}

void FileProbe::showTracks(std::int32_t index,
                           const std::function<void(const TrackRecords&)>& show) {
  if (!facts_.withTracks) {
    return;
  }
  reader_.selectImage(index);
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    if (reader_.trackOffset(track) != 0) {
      show({track, recognition::trackRecords(reader_, track)});
    }
  }
  if (reader_.readError()) {
    facts_.readError = reader_.readErrorReason();
  }
}

char diskLetterOf(const ImageFacts& image) {
  return diskSet::diskLetter(image.reason.number);
}

namespace {

bool sameSector(const SectorGap& a, const SectorGap& b) {
  return a.track == b.track && a.sector == b.sector;
}

// Whether `gaps` hold the sector of `gap`.
bool lacks(const std::vector<SectorGap>& gaps, const SectorGap& gap) {
  for (const SectorGap& lacking : gaps) {
    if (sameSector(lacking, gap)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void CombinedDisks::add(const FileFacts& input) {
  for (const ImageFacts& image : input.images) {
    const std::int32_t number = image.reason.number;
    if (image.isDiskOfSet() && number <= diskSet::highestCutDisk && !image.files.empty()) {
      addDump(image);
    }
  }
}

// Folds in the latest dump of a disk: of the sectors it lacks, each file keeps those the files so
// far lack too, which every earlier dump lacked.
void CombinedDisks::addDump(const ImageFacts& image) {
  const auto disk = std::find_if(disks_.begin(), disks_.end(), [&](const CombinedDisk& known) {
    return known.number == image.reason.number;
  });
  if (disk == disks_.end()) {
    disks_.push_back({image.reason.number, 1, image.files});
    return;
  }
  disk->images += 1;
  std::vector<FileOfDisk> files;
  for (std::size_t row = 0; row < image.files.size(); ++row) {
    FileOfDisk file{image.files[row].name, {}};
    for (const SectorGap& gap : image.files[row].gaps) {
      if (row >= disk->files.size() || lacks(disk->files[row].gaps, gap)) {
        file.gaps.push_back(gap);
      }
    }
    files.push_back(std::move(file));
  }
  disk->files = std::move(files);
}
