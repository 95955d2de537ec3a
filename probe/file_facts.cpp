#include "file_facts.h"

#include "cut.h"
#include "damage_report.h"
#include "disk_set.h"
#include "file_kind.h"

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
    image.tracksOutside += offset != 0 && !recognition::isInsideImage(reader, offset) ? 1 : 0;
  }
}

void readTracks(D88File& reader, ImageFacts& image) {
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    if (reader.trackOffset(track) != 0) {
      image.tracks.push_back({track, recognition::trackRecords(reader, track)});
    }
  }
}

ImageFacts imageFacts(D88File& reader, std::int32_t index, bool withTracks) {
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
  if (withTracks) {
    readTracks(reader, image);
  }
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

FileFacts factsOf(const char* path, ByteSource& input, bool withTracks) {
  D88File reader;
  reader.open(input);
  FileFacts facts;
  facts.path = path;
  facts.size = reader.fileLength();
  facts.withTracks = withTracks;
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    facts.images.push_back(imageFacts(reader, index, withTracks));
  }
  // An archive of the set, say, is said to be one; what a scan makes of it follows.
  facts.archiveKind = facts.holdsADisk() ? nullptr : archiveKindOf(input);
  facts.notes = recognition::scanNotes(reader);
  facts.unreadImagesAt = reader.imagesPastReach() ? reader.scanEnd() : -1;
  if (reader.readError()) {
    facts.readError = reader.readErrorReason();
  }
  return facts;
}

char diskLetterOf(const ImageFacts& image) {
  return diskSet::diskLetter(image.reason.number);
}

namespace {

bool sameSector(const SectorGap& a, const SectorGap& b) {
  return a.track == b.track && a.sector == b.sector;
}

// Whether file `row` of an earlier dump `image` gave the sector of `gap` good: it is no gap
// of that file there.
bool gaveGood(const ImageFacts& image, std::size_t row, const SectorGap& gap) {
  for (const SectorGap& lacking : image.files[row].gaps) {
    if (sameSector(lacking, gap)) {
      return false;
    }
  }
  return true;
}

// Disk `number` from its dumps, in run order, the last one last.
CombinedDisk combined(std::int32_t number, const std::vector<const ImageFacts*>& dumps) {
  CombinedDisk disk;
  disk.number = number;
  disk.images = static_cast<std::int32_t>(dumps.size());
  const ImageFacts& last = *dumps.back();
  for (std::size_t row = 0; row < last.files.size(); ++row) {
    FileOfDisk file{last.files[row].name, {}};
    for (const SectorGap& gap : last.files[row].gaps) {
      bool given = false;
      for (std::size_t earlier = 0; earlier + 1 < dumps.size() && !given; ++earlier) {
        given = gaveGood(*dumps[earlier], row, gap);
      }
      if (!given) {
        file.gaps.push_back(gap);
      }
    }
    disk.files.push_back(std::move(file));
  }
  return disk;
}

}  // namespace

std::vector<CombinedDisk> combinedDisks(const std::vector<FileFacts>& inputs) {
  std::vector<std::int32_t> order;
  std::vector<const ImageFacts*> dumps[diskSet::highestCutDisk + 1];
  for (const FileFacts& input : inputs) {
    for (const ImageFacts& image : input.images) {
      const std::int32_t number = image.reason.number;
      if (!image.isDiskOfSet() || number > diskSet::highestCutDisk || image.files.empty()) {
        continue;
      }
      if (dumps[number].empty()) {
        order.push_back(number);
      }
      dumps[number].push_back(&image);
    }
  }
  std::vector<CombinedDisk> disks;
  for (const std::int32_t number : order) {
    disks.push_back(combined(number, dumps[number]));
  }
  return disks;
}
