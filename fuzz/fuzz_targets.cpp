#include "fuzz/fuzz_targets.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "cutter/catalogue.h"
#include "cutter/cut.h"
#include "d88/d88_file.h"
#include "diskset/disk_set.h"
#include "flux/hfe_file.h"
#include "flux/scp_file.h"
#include "imd/imd_file.h"
#include "run/input_run.h"
#include "zip/zip_archive.h"

namespace fuzzTargets {

namespace {

MemorySource input;  // the input the D88 and ImageDisk readers read

// The input as a file that does not lie in memory gives it: by copies alone.
class CopiedSource : public ByteSource {
 public:
  std::int64_t length() const override { return input.length(); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    return input.readAt(position, out, count);
  }
};

CopiedSource copiedInput;
D88File reader;
ImdFile imdReader;
zip::Archive archive;
ScpFile scpReader;
HfeFile hfeReader;
CutBuffers buffers;
run::Run inputRun;
unsigned char fileBytes[diskSet::diskBytes];
unsigned char smallBuffer[diskSet::sectorSize + 4];
unsigned char otherBuffer[diskSet::sectorSize + 4];

// What no read may leave where it did not write.
constexpr unsigned char untouched = 0xA5;

// The checks that failed on the input at hand: each target returns how many, which the fuzzer
// takes for a crash and the replay of its inputs reports.
std::int32_t failedChecks = 0;

// Whether `condition`, something that must hold, does; counted when not. Where a failure would
// make what follows read out of bounds, the caller stops there.
bool check(bool condition) {
  failedChecks += condition ? 0 : 1;
  return condition;
}

// A sector's worth of marks and more, to compare with in one call: a loop over the bytes would
// have the fuzzer's instrumentation count every comparison, at a cost far above the reads'.
struct Marks {
  unsigned char bytes[diskSet::sectorSize + 4];
  Marks() { std::memset(bytes, untouched, sizeof bytes); }
};

bool allUntouched(const unsigned char* bytes, std::size_t count) {
  static const Marks marks;
  return count <= sizeof marks.bytes && std::memcmp(bytes, marks.bytes, count) == 0;
}

bool allZero(const unsigned char* bytes, std::size_t count) {
  static const unsigned char zeros[diskSet::sectorSize] = {};
  return count <= sizeof zeros && std::memcmp(bytes, zeros, count) == 0;
}

// Gathers each file as the command line's output takes it, piece by piece, and keeps none, but
// checks each: its pieces hold a sector's bytes for each state they carry and add up to the
// file's length, the damage names every sector that is not whole in the order of the run, each
// holds zeros past what it gave, and the zeros add up.
class CheckingOutput : public CutOutput {
 public:
  void printLine(const char*) override {}

  bool beginFile(const CutEntry& entry) override {
    const std::int32_t length = cutLength(entry);
    length_ = check(length > 0 && length <= diskSet::diskBytes) ? length : 0;
    filled_ = 0;
    sectors_ = 0;
    return true;
  }

  NextPiece storePiece(const CutPiece& piece) override {
    if (!check(piece.sectorCount > 0 && sectors_ + piece.sectorCount <= CutDamage::maxGaps &&
               piece.sectorCount <= pieceSectors) ||
        !check(piece.spanCount > 0 && piece.spanCount <= 2 * pieceSectors)) {
      return NextPiece::following;
    }
    std::int32_t bytes = 0;
    for (std::int32_t i = 0; i < piece.spanCount; ++i) {
      const ByteSpan& span = piece.spans[i];
      if (!check(span.bytes != nullptr && span.length > 0 &&
                 filled_ + bytes + span.length <= length_)) {
        return NextPiece::following;
      }
      std::memcpy(fileBytes + filled_ + bytes, span.bytes, static_cast<std::size_t>(span.length));
      bytes += span.length;
    }
    const std::int32_t sectorBytes = (piece.sectorCount - 1) * diskSet::sectorSize;
    check(bytes > sectorBytes && bytes <= sectorBytes + diskSet::sectorSize);
    for (std::int32_t i = 0; i < piece.sectorCount; ++i) {
      states_[sectors_++] = piece.states[i];
    }
    filled_ += bytes;
    return NextPiece::following;
  }

  bool finishFile(const CutDamage& damage) override {
    check(filled_ == length_);
    check(damage.gapCount >= 0 && damage.gapCount <= CutDamage::maxGaps);
    std::int32_t zeros = 0;
    std::int32_t gap = 0;
    std::int32_t taken = 0;
    for (std::int32_t sector = 0; sector < sectors_; ++sector) {
      if (states_[sector] == SectorState::whole || states_[sector] == SectorState::deletedData) {
        continue;
      }
      // A sector an earlier image gave holds its bytes, whatever they are.
      if (states_[sector] == SectorState::taken) {
        ++taken;
        continue;
      }
      if (!check(gap < damage.gapCount && damage.gaps[gap].state == states_[sector])) {
        return true;
      }
      const SectorGap& lacking = damage.gaps[gap++];
      // Only a sector the dump marks bad may be whole in length and still named.
      const bool marked = lacking.state == SectorState::markedBad;
      if (!check(lacking.bytesRead >= 0 && lacking.bytesRead <= lacking.bytesAsked &&
                 lacking.bytesAsked <= diskSet::sectorSize &&
                 (marked || lacking.bytesRead < lacking.bytesAsked))) {
        return true;
      }
      check(allZero(fileBytes + sector * diskSet::sectorSize + lacking.bytesRead,
                    static_cast<std::size_t>(lacking.bytesAsked - lacking.bytesRead)));
      zeros += lacking.bytesAsked - lacking.bytesRead;
    }
    check(gap == damage.gapCount && zeros == damage.zeroBytes && zeros <= length_);
    // Sectors the image lacked are taken, and so are those whose good reads give another
    // image's version more often.
    std::int32_t outvoted = 0;
    for (std::int32_t i = 0; i < damage.conflictCount; ++i) {
      outvoted += damage.conflicts[i].outvoted ? 1 : 0;
    }
    check(taken == damage.takenCount + outvoted && (outvoted > 0) == damage.outvoted());
    return true;
  }

 private:
  std::int32_t length_ = 0;
  std::int32_t filled_ = 0;
  std::int32_t sectors_ = 0;
  SectorState states_[CutDamage::maxGaps] = {};
};

// Reads sector (c, h, r, n) of `images` twice, with another read between: never more than asked,
// nothing written past what it returns, and both reads the same.
void readTwiceFrom(DiskImages& images, std::int32_t track, const unsigned char* id,
                   std::int32_t maxLength) {
  std::memset(smallBuffer, untouched, sizeof smallBuffer);
  const DiskImages::SectorRead first =
      images.sector(track, id[0], id[1], id[2], id[3], smallBuffer, maxLength);
  if (!check(first.length >= 0 && first.length <= maxLength)) {
    return;
  }
  if (first.bytes == smallBuffer) {
    check(allUntouched(smallBuffer + first.length,
                       sizeof smallBuffer - static_cast<std::size_t>(first.length)));
  }
  images.sector(diskSet::idTrack, diskSet::idCylinder, diskSet::idHead, diskSet::idSector,
                diskSet::sizeCode, otherBuffer, diskSet::sectorSize);
  std::memset(otherBuffer, untouched, sizeof otherBuffer);
  const DiskImages::SectorRead second =
      images.sector(track, id[0], id[1], id[2], id[3], otherBuffer, maxLength);
  check(second.length == first.length && second.status == first.status);
  check(second.length != first.length ||
        std::memcmp(first.bytes, second.bytes, static_cast<std::size_t>(first.length)) == 0);
}

// Lists the IDs of `track` of the selected image of `images`: a whole number of them, no more
// than fit, and a track is walked exactly when it is filed. Whether it is filed.
bool listsTrack(DiskImages& images, std::int32_t track) {
  const std::int32_t listed = images.readSectorIds(track, smallBuffer, diskSet::sectorSize);
  check(listed >= 0 && listed % 4 == 0 && listed <= diskSet::sectorSize + 3);
  const bool filed = images.holdsTrack(track);
  check(filed == (images.trackOffset(track) != 0));
  check(filed == (images.walkEnd(track) != DiskImages::WalkEnd::noTrack));
  return filed;
}

// Reads the first sectors `track` lists twice each, at lengths short of, inside and at a sector:
// as many as a track of a real disk holds and more, as each read searches the whole track.
void readFirstSectors(DiskImages& images, std::int32_t track) {
  constexpr std::int32_t sectorsRead = 8;
  unsigned char ids[(imd::maxSectors > mfm::maxRecords ? imd::maxSectors : mfm::maxRecords) * 4];
  const std::int32_t listed =
      std::min(images.readSectorIds(track, ids, sizeof ids), sectorsRead * 4);
  for (std::int32_t at = 0; at < listed; at += 4) {
    for (std::int32_t maxLength : {1, 17, diskSet::sectorSize}) {
      readTwiceFrom(images, track, ids + at, maxLength);
    }
  }
}

// Cuts the selected image of `images` as the disk its number names, when that number is past
// the set's, so that the cut reads whatever the image holds.
void cutAsAForeignDisk(DiskImages& images, CutOutput& output) {
  const std::int32_t number = diskSet::readDiskNumber(images).number;
  if (number > diskSet::highestDiskNumber) {
    cutDisk(images, number % (diskSet::highestCutDisk + 1), buffers, output);
  }
}

void openInput(const std::uint8_t* data, std::size_t size) {
  input = MemorySource(data, static_cast<std::int64_t>(size));
  reader.open(input);
}

// The run over the input's first `imagesLookedAt` images, as the programs make it, which tells
// the file for what it is.
void cutAsTheProgramsDo(const std::uint8_t* data, std::size_t size, std::int32_t imagesLookedAt,
                        CutOutput& output) {
  MemorySource source(data, static_cast<std::int64_t>(size));
  inputRun.forget();
  run::InputSettings settings;
  settings.imagesLookedAt = imagesLookedAt;
  inputRun.cutInput(source, "input", settings, output);
}

}  // namespace

int scanAndRecognise(const std::uint8_t* data, std::size_t size) {
  failedChecks = 0;
  openInput(data, size);
  check(reader.imageCount() >= 0 && reader.imageCount() <= d88::maxImages);
  for (std::int32_t index = -1; index <= reader.imageCount(); ++index) {
    reader.selectImage(index);
    diskSet::readDiskNumber(reader);
  }
  reader.selectImage(d88::maxImages);
  diskSet::readDiskNumber(reader);
  reader.close();
  return failedChecks;
}

int cutOneImage(const std::uint8_t* data, std::size_t size) {
  failedChecks = 0;
  CheckingOutput output;
  MemorySource source(data, static_cast<std::int64_t>(size));
  // Every image as the run cuts it, twice: as the last input, where a sector one image lacks is
  // read again from an earlier one, and as an input others follow, whose good sectors are kept.
  for (const bool othersFollow : {false, true}) {
    inputRun.forget();
    run::InputSettings settings;
    settings.othersFollow = othersFollow;
    settings.imagesLookedAt = 2;
    inputRun.cutInput(source, "input", settings, output);
  }
  openInput(data, size);
  reader.selectImage(0);
  cutAsAForeignDisk(reader, output);
  reader.close();
  return failedChecks;
}

int listSectors(const std::uint8_t* data, std::size_t size) {
  failedChecks = 0;
  openInput(data, size);
  reader.selectImage(0);
  // Every track as d88probe lists it, and the limits of a listing on two of them.
  for (std::int32_t track = -1; track <= d88::trackCount; ++track) {
    const std::int32_t listed = reader.readSectorIds(track, smallBuffer, diskSet::sectorSize);
    check(listed >= 0 && listed % 4 == 0 && listed <= diskSet::sectorSize + 3);
  }
  for (std::int32_t track : {0, diskSet::idTrack}) {
    for (std::int32_t maxLength : {0, 6, 64}) {
      std::memset(smallBuffer, untouched, sizeof smallBuffer);
      const std::int32_t listed = reader.readSectorIds(track, smallBuffer, maxLength);
      if (check(listed >= 0 && listed % 4 == 0 && listed < maxLength + 4)) {
        check(allUntouched(smallBuffer + listed,
                           sizeof smallBuffer - static_cast<std::size_t>(listed)));
      }
    }
  }
  // Sectors read by copies, as from a file, twice each.
  reader.open(copiedInput);
  reader.selectImage(0);
  for (std::int32_t track : {0, 1, diskSet::idTrack, d88::trackCount - 1}) {
    const unsigned char id[] = {static_cast<unsigned char>(track / 2),
                                static_cast<unsigned char>(track % 2), diskSet::firstSector,
                                diskSet::sizeCode};
    for (std::int32_t maxLength : {1, 17, diskSet::sectorSize}) {
      readTwiceFrom(reader, track, id, maxLength);
    }
  }
  reader.open(input);
  reader.selectImage(0);
  // A run that starts at a sector number above the set's range and goes on counting there.
  CheckingOutput output;
  const CutEntry aboveRange{0, "ABOVE", CutKind::wholeSectors, 0, diskSet::lastSector + 1, 40};
  cutFile(reader, aboveRange, buffers, output);
  reader.close();
  return failedChecks;
}

int readImageDisk(const std::uint8_t* data, std::size_t size) {
  failedChecks = 0;
  input = MemorySource(data, static_cast<std::int64_t>(size));
  imdReader.open(input);
  check(imdReader.imageCount() >= 0 && imdReader.imageCount() <= 1);
  imdReader.selectImage(0);
  // Every filed track is listed, and of the others those past either end and the first one:
  // the rest are alike, and walking them all would halve the inputs tried a second.
  std::int32_t firstFiled = -1;
  bool unfiledSeen = false;
  for (std::int32_t track = -1; track <= ImdFile::trackIndexes; ++track) {
    const bool outside = track < 0 || track == ImdFile::trackIndexes;
    if (!outside && !imdReader.holdsTrack(track) && std::exchange(unfiledSeen, true)) {
      continue;
    }
    const bool filed = listsTrack(imdReader, track);
    firstFiled = firstFiled < 0 && filed ? track : firstFiled;
  }
  for (std::int32_t track : {firstFiled, 0, diskSet::idTrack}) {
    readFirstSectors(imdReader, track);
  }
  CheckingOutput output;
  cutAsAForeignDisk(imdReader, output);
  imdReader.close();
  cutAsTheProgramsDo(data, size, d88::maxImages, output);
  return failedChecks;
}

int readZip(const std::uint8_t* data, std::size_t size) {
  failedChecks = 0;
  MemorySource source(data, static_cast<std::int64_t>(size));
  const zip::Problem opened = archive.open(source);
  check(opened == zip::Problem::none ? archive.imageCount() > 0 : archive.imageCount() == 0);
  check(archive.imageCount() <= zip::maxImages);
  std::int64_t inflatedBytes = 0;
  for (std::int32_t index = 0; index < archive.imageCount(); ++index) {
    check(zip::isDiskImageName(archive.imageName(index)));
    check(index == 0 || archive.imageName(index - 1) <= archive.imageName(index));
    zip::Problem problem = zip::Problem::none;
    const ByteSource* image = archive.imageSource(index, problem);
    check((problem == zip::Problem::none) == (image != nullptr));
    const std::int64_t length = image != nullptr ? image->length() : 0;
    check(length <= zip::maxImageBytes);
    inflatedBytes += length;
  }
  // No deflate stream gives more than 1,032 bytes for each of its own, and no two images share
  // bytes: what is inflated stays in proportion to the input.
  check(inflatedBytes <= 1032 * static_cast<std::int64_t>(size));
  return failedChecks;
}

int readFluxCapture(const std::uint8_t* data, std::size_t size) {
  failedChecks = 0;
  CheckingOutput output;
  MemorySource source(data, static_cast<std::int64_t>(size));
  for (FluxImages* images :
       {static_cast<FluxImages*>(&scpReader), static_cast<FluxImages*>(&hfeReader)}) {
    FluxImages& reader = *images;
    reader.open(source);
    check(reader.imageCount() >= 0 && reader.imageCount() <= FluxImages::maxRevolutions);
    for (std::int32_t image = -1; image <= std::min(reader.imageCount(), 0); ++image) {
      reader.selectImage(image);
      std::int32_t firstFiled = -1;
      // Every track index a capture of 84 cylinders files, and the last ones an ID can name.
      for (std::int32_t track = -1; track <= FluxImages::trackIndexes; ++track) {
        if (track == FluxImages::maxEntries) {
          track = FluxImages::trackIndexes - 2;
        }
        const bool filed = listsTrack(reader, track);
        firstFiled = firstFiled < 0 && filed ? track : firstFiled;
      }
      for (std::int32_t track : {firstFiled, diskSet::idTrack}) {
        readFirstSectors(reader, track);
      }
    }
    reader.selectImage(0);
    cutAsAForeignDisk(reader, output);
    reader.close();
  }
  cutAsTheProgramsDo(data, size, 2, output);
  return failedChecks;
}

}  // namespace fuzzTargets
