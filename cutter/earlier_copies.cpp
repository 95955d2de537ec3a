#include "cutter/earlier_copies.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// The place of sector `at` in a disk, or -1 for one outside the set's numbering.
std::int32_t placeOf(const diskSet::SectorAddress& at) {
  const bool onDisk = at.track >= 0 && at.track < diskSet::trackSides &&
                      at.r >= diskSet::firstSector && at.r <= diskSet::lastSector;
  return onDisk ? at.track * diskSet::sectorsPerTrack + at.r - diskSet::firstSector : -1;
}

std::uint64_t rotate(std::uint64_t word, int by) {
  return word << by | word >> (64 - by);
}

// A hash of `length` bytes. Four lanes take 8 bytes each in turn, so that the steps overlap, and
// each step is a bijection of its lane: reads that differ in one 8-byte word never hash alike.
std::uint64_t hashOf(const unsigned char* bytes, std::int32_t length) {
  constexpr std::uint64_t odd = 0x9E3779B97F4A7C15u;
  constexpr std::int32_t laneCount = 4, wordSize = 8;
  std::uint64_t lanes[laneCount] = {1, 2, 3, 4};
  std::int32_t at = 0;
  for (; at + laneCount * wordSize <= length; at += laneCount * wordSize) {
    for (std::int32_t lane = 0; lane < laneCount; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at + lane * wordSize, wordSize);
      lanes[lane] = rotate(lanes[lane] ^ word, 31) * odd;
    }
  }
  std::uint64_t hash = static_cast<std::uint64_t>(length);
  for (const std::uint64_t lane : lanes) {
    hash = rotate(hash ^ lane, 31) * odd;
  }
  for (; at < length; ++at) {
    hash = (hash ^ bytes[at]) * odd;
  }
  return hash;
}

// A version of a sector that its good reads gave, told apart by hash and length, and the next
// version of the same sector in its disk's list (-1 for none).
struct Version {
  std::uint64_t hash;
  std::int32_t length;
  std::int32_t reads;
  std::int32_t next;
};

}  // namespace

// The versions of a sector that its good reads gave, every one counted: they are kept in a list
// of their disk's, as a sector has at most as many versions as reads. Only when the list cannot
// grow for want of memory does a new version take the place of one with the fewest reads; the
// reads of that one still count among the sector's.
struct EarlierCopies::SectorReads {
  std::int32_t first;  // its first version in the disk's list, -1 for none
  std::int32_t versionCount;
  std::int32_t reads;      // of every version, those no longer in the list too
  std::int32_t forgotten;  // versions no longer in the list
  std::int32_t kept;       // the version that stands; -1 before the first read
  // The image counted last, whose reads of the sector after the first count no more.
  std::uint32_t lastInput;
  std::int32_t lastImage;
  std::int32_t lastVersion;
};

// The counted reads of each sector of a disk, and the versions they gave.
struct EarlierCopies::Reads {
  SectorReads sectors[sectorsOfDisk];
  std::unique_ptr<Version[]> list;
  Version* versions = nullptr;  // the list's first
  std::int32_t versionsHeld = 0;
  std::int32_t room = 0;

  void clear() {
    for (SectorReads& sector : sectors) {
      sector.first = sector.kept = -1;
      sector.versionCount = sector.reads = sector.forgotten = 0;
    }
    versionsHeld = 0;
  }

  // Adds `version` to the list of `sector`, after its last; the new version's place, or -1 when
  // the list cannot grow.
  std::int32_t add(SectorReads& sector, const Version& version) {
    if (versionsHeld == room && !grow()) {
      return -1;
    }
    const std::int32_t added = versionsHeld++;
    versions[added] = version;
    versions[added].next = -1;
    if (sector.first < 0) {
      sector.first = added;
    } else {
      std::int32_t last = sector.first;
      while (versions[last].next >= 0) {
        last = versions[last].next;
      }
      versions[last].next = added;
    }
    ++sector.versionCount;
    return added;
  }

  // Makes `version` the first and only one of `sector`, read once, standing; false when it
  // cannot be held.
  bool begin(SectorReads& sector, const Version& version) {
    sector.first = -1;
    sector.versionCount = sector.forgotten = 0;
    sector.lastImage = -1;
    sector.kept = add(sector, version);
    sector.reads = sector.kept >= 0 ? 1 : 0;
    return sector.kept >= 0;
  }

  // The version of `sector` whose hash and length are these, or -1.
  std::int32_t find(const SectorReads& sector, std::uint64_t hash, std::int32_t length) const {
    std::int32_t at = sector.first;
    while (at >= 0 && (versions[at].hash != hash || versions[at].length != length)) {
      at = versions[at].next;
    }
    return at;
  }

  // The version of `sector` with the fewest reads, the first of those. The one that stands has
  // the most, so it is never that one unless every version has one read, and then the read
  // that takes its place stands in turn.
  std::int32_t fewestReads(const SectorReads& sector) const {
    std::int32_t fewest = sector.first;
    for (std::int32_t at = sector.first; at >= 0; at = versions[at].next) {
      fewest = versions[at].reads < versions[fewest].reads ? at : fewest;
    }
    return fewest;
  }

  // The reads counted of `sector` once the image being cut gave the version it read last: that
  // version stands when no other has more reads, as the latest of those with the most.
  GoodReads afterOwn(SectorReads& sector) {
    const std::int32_t own = sector.lastVersion;
    const std::int32_t ownReads = versions[own].reads;
    if (sector.kept < 0 || ownReads >= versions[sector.kept].reads) {
      sector.kept = own;
    }
    GoodReads reads = counted(sector);
    reads.ownAgreeing = ownReads;
    reads.ownKept = sector.kept == own;
    return reads;
  }

  // The reads counted so far of `sector`, of the version that stands and of all.
  GoodReads counted(const SectorReads& sector) const {
    GoodReads counts;
    counts.reads = sector.reads;
    counts.versions = sector.versionCount + sector.forgotten;
    counts.keptAgreeing = versions[sector.kept].reads;
    return counts;
  }

 private:
  bool grow() {
    const std::int32_t larger = room == 0 ? sectorsOfDisk : room * 2;
    std::unique_ptr<Version[]> moved(new (std::nothrow) Version[static_cast<std::size_t>(larger)]);
    if (!moved) {
      return false;
    }
    std::copy(versions, versions + versionsHeld, moved.get());
    list = std::move(moved);
    versions = list.get();
    room = larger;
    return true;
  }
};

struct EarlierCopies::Disk {
  unsigned char bytes[sectorsOfDisk][diskSet::sectorSize];
  std::int16_t held[sectorsOfDisk] = {};  // bytes of each sector kept; 0 for none
  CopySource from[sectorsOfDisk];
};

EarlierCopies::EarlierCopies() {
  forget();
}

EarlierCopies::~EarlierCopies() = default;

void EarlierCopies::beginInput(const char* name, bool othersFollow, bool revolutions) {
  input_ = name;
  othersFollow_ = othersFollow;
  revolutions_ = revolutions;
  // The images noted belong to the input before, which is closed now; its sectors were kept.
  ++inputSerial_;
}

void EarlierCopies::beginImage(std::int32_t diskNumber, std::int32_t image) {
  disk_ = diskNumber;
  image_ = image;
}

void EarlierCopies::forget() {
  for (const std::unique_ptr<Disk>& disk : disks_) {
    if (disk) {
      std::fill(std::begin(disk->held), std::end(disk->held), std::int16_t{0});
    }
  }
  for (const std::unique_ptr<Reads>& reads : reads_) {
    if (reads) {
      reads->clear();
    }
  }
  beginInput("", false);
  disk_ = -1;
}

EarlierCopy EarlierCopies::copyOf(const diskSet::SectorAddress& at, std::int32_t length) const {
  const std::int32_t place = placeOf(at);
  if (disk_ < 0 || place < 0) {
    return {};
  }
  // An image of this input comes after any of an input before.
  const std::int32_t image = notedInput_[disk_] == inputSerial_ ? notedImage_[disk_][place] : -1;
  if (image >= 0 && image != image_ && notedLength_[disk_][place] >= length) {
    return {nullptr, image, {input_, image, revolutions_}};
  }
  const Disk* disk = disks_[disk_].get();
  if (disk != nullptr && disk->held[place] >= length) {
    return {disk->bytes[place], -1, disk->from[place]};
  }
  return {};
}

GoodReads EarlierCopies::keep(const diskSet::SectorAddress& at, const unsigned char* bytes,
                              std::int32_t length, KeptCopyReader& first) {
  const std::int32_t place = placeOf(at);
  if (disk_ < 0 || place < 0) {
    return {};
  }
  const GoodReads reads = count(place, bytes, length, first);
  if (reads.ownKept) {
    store(place, bytes, length);
  }
  return reads;
}

// The copy kept of sector `place`, and its length; image -1 when none is.
CopySource EarlierCopies::keptCopy(std::int32_t place, std::int32_t& length) const {
  if (notedInput_[disk_] == inputSerial_ && notedImage_[disk_][place] >= 0) {
    length = notedLength_[disk_][place];
    return {input_, notedImage_[disk_][place], revolutions_};
  }
  const Disk* disk = disks_[disk_].get();
  if (disk != nullptr && disk->held[place] > 0) {
    length = disk->held[place];
    return disk->from[place];
  }
  return {"", -1};
}

bool EarlierCopies::isCurrent(const CopySource& from) const {
  return from.input == input_ && from.image == image_;
}

// The counted reads of sector `place`, a table of them made for its disk when there is none;
// null without the memory.
EarlierCopies::SectorReads* EarlierCopies::sectorReads(std::int32_t place) {
  std::unique_ptr<Reads>& disk = reads_[disk_];
  if (!disk) {
    disk.reset(new (std::nothrow) Reads);
    if (!disk) {
      return nullptr;
    }
    disk->clear();
  }
  return &disk->sectors[place];
}

GoodReads EarlierCopies::count(std::int32_t place, const unsigned char* bytes, std::int32_t length,
                               KeptCopyReader& first) {
  std::int32_t keptLength = 0;
  CopySource kept{"", -1};
  SectorReads* sector = readsToCount(place, kept, keptLength);
  if (sector == nullptr) {
    return {};
  }
  Reads& disk = *reads_[disk_];
  const bool counted =
      sector->reads > 0 && sector->lastInput == inputSerial_ && sector->lastImage == image_;
  if (!counted) {
    const std::uint64_t hash = hashOf(bytes, length);
    if (kept.image >= 0) {
      // A copy that no longer reads is taken to agree with this one, where as long.
      const unsigned char* copy = first.readKept(keptLength);
      const std::uint64_t keptHash = copy != nullptr        ? hashOf(copy, keptLength)
                                     : keptLength == length ? hash
                                                            : ~hash;
      if (!disk.begin(*sector, {keptHash, keptLength, 1, -1})) {
        return {};
      }
    }
    if (!countVersion(disk, *sector, hash, length)) {
      return {};
    }
  }
  return disk.afterOwn(*sector);
}

// The counted reads of sector `place`, among which the read of the image being cut counts; null
// when it does not. A sector's first read is counted when a second comes, from the copy kept of
// it, which is then in `kept`, of `keptLength` bytes; so a run of one set counts nothing. In a
// capture, whose next revolution reads it again at once, it is counted as it comes.
EarlierCopies::SectorReads* EarlierCopies::readsToCount(std::int32_t place, CopySource& kept,
                                                        std::int32_t& keptLength) {
  Reads* disk = reads_[disk_].get();
  if (disk != nullptr && disk->sectors[place].reads > 0) {
    return &disk->sectors[place];
  }
  kept = keptCopy(place, keptLength);
  if ((kept.image < 0 && !revolutions_) || (kept.image >= 0 && isCurrent(kept))) {
    return nullptr;
  }
  return sectorReads(place);
}

// Counts the read of the image being cut, hashed `hash`, of `length` bytes, for the version of
// `sector` it gives: a new one when none does, or, when the list cannot grow, in the place of
// the one with the fewest reads. False when the sector holds no version to count it for.
bool EarlierCopies::countVersion(Reads& disk, SectorReads& sector, std::uint64_t hash,
                                 std::int32_t length) {
  std::int32_t own = disk.find(sector, hash, length);
  if (own < 0) {
    own = disk.add(sector, {hash, length, 0, -1});
  }
  if (own < 0 && sector.first < 0) {
    return false;
  }
  if (own < 0) {
    own = disk.fewestReads(sector);
    disk.versions[own] = {hash, length, 0, disk.versions[own].next};
    ++sector.forgotten;
  }
  ++disk.versions[own].reads;
  ++sector.reads;
  sector.lastInput = inputSerial_;
  sector.lastImage = image_;
  sector.lastVersion = own;
  return true;
}

GoodReads EarlierCopies::standing(const diskSet::SectorAddress& at) const {
  const std::int32_t place = placeOf(at);
  if (disk_ < 0 || place < 0 || !reads_[disk_] || reads_[disk_]->sectors[place].reads == 0) {
    return {};
  }
  GoodReads reads = reads_[disk_]->counted(reads_[disk_]->sectors[place]);
  reads.ownAgreeing = 0;
  reads.ownKept = false;
  return reads;
}

void EarlierCopies::store(std::int32_t place, const unsigned char* bytes, std::int32_t length) {
  if (!othersFollow_) {
    if (notedInput_[disk_] != inputSerial_) {
      std::fill(std::begin(notedImage_[disk_]), std::end(notedImage_[disk_]), std::int16_t{-1});
      std::fill(std::begin(notedLength_[disk_]), std::end(notedLength_[disk_]), std::int16_t{0});
      notedInput_[disk_] = inputSerial_;
    }
    // A file that takes part of a sector notes that part; a whole copy of this image stays.
    const bool partOfNoted =
        notedImage_[disk_][place] == image_ && notedLength_[disk_][place] > length;
    if (!partOfNoted) {
      notedImage_[disk_][place] = static_cast<std::int16_t>(image_);
      notedLength_[disk_][place] = static_cast<std::int16_t>(length);
    }
    return;
  }
  std::unique_ptr<Disk>& disk = disks_[disk_];
  if (!disk) {
    // The sector bytes are written before they are read. Without the memory, no copy is kept:
    // the later images are cut as they are, as with no earlier image.
    disk.reset(new (std::nothrow) Disk);
    if (!disk) {
      return;
    }
  }
  const CopySource& kept = disk->from[place];
  if (disk->held[place] > length && kept.input == input_ && kept.image == image_) {
    return;
  }
  std::memcpy(disk->bytes[place], bytes, static_cast<std::size_t>(length));
  disk->held[place] = static_cast<std::int16_t>(length);
  disk->from[place] = {input_, image_, revolutions_};
}
