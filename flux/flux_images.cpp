#include "flux/flux_images.h"

#include <cstring>
#include <new>

namespace {

// Decoded revolutions kept: the cut reads a track's sectors together, and the run reads a
// revolution again while it cuts the next.
constexpr std::int32_t cacheSlots = 4;
// The intervals the PLL's first cell is found from, and the bins of one tick each they are
// counted in: up to 25.6 us at 25 ns a tick.
constexpr std::int32_t histogramIntervals = 4 * 1024;
constexpr std::int32_t histogramBins = 1024;
// Intervals read from a reader at a time once the PLL has started.
constexpr std::int32_t intervalRoom = 256;

}  // namespace

struct FluxImages::Work {
  struct Slot {
    std::int32_t entry = -1;
    std::int32_t revolution = -1;
    std::uint32_t used = 0;
    bool present = false;
    mfm::Track track;
  };
  mfm::Cells cells;
  std::uint32_t histogram[histogramBins];
  std::uint32_t intervals[histogramIntervals];
  mfm::CellByte cellBytes[cellByteRoom];
  Slot slots[cacheSlots];
  std::uint32_t clock = 0;
  std::int64_t cellsDecoded = 0;  // the cells of every decode so far
  // The capture track each track index is filed from (-1 for none yet), and whether each capture
  // track's IDs have been read to file it.
  std::int16_t filed[trackIndexes];
  bool identified[maxEntries];
  bool allIdentified = false;
  std::int64_t identifyingCells = 0;

  void forget() {
    for (Slot& slot : slots) {
      slot.entry = -1;
      slot.revolution = -1;
    }
    std::memset(filed, 0xFF, sizeof filed);
    std::memset(identified, 0, sizeof identified);
    allIdentified = false;
    identifyingCells = 0;
  }
};

FluxImages::FluxImages() = default;
FluxImages::~FluxImages() = default;

bool FluxImages::readLayout() {
  if (!work_) {
    work_.reset(new (std::nothrow) Work);
  }
  if (work_) {
    work_->forget();
  }
  readTable();
  return true;
}

void FluxImages::forgetLayout() {
  revolutions_ = 0;
  selected_ = -1;
  std::memset(entryOffsets_, 0, sizeof entryOffsets_);
  extent_ = {};
  if (work_) {
    work_->forget();
  }
}

bool FluxImages::holdsATrack() const {
  for (const std::int32_t offset : entryOffsets_) {
    if (offset != 0) {
      return revolutions_ > 0;
    }
  }
  return false;
}

DiskImages::Image FluxImages::image(std::int32_t index) {
  if (!selectImage(index)) {
    return {};
  }
  return {0, input_.length() > 0 ? input_.length() : 0, 0, "", mediaType::type2D};
}

bool FluxImages::selectImage(std::int32_t index) {
  selected_ = index >= 0 && index < revolutions_ ? index : -1;
  return selected_ >= 0;
}

std::int32_t FluxImages::nextIntervals(std::uint32_t*, std::int32_t) {
  return 0;
}

std::int32_t FluxImages::nextCells(mfm::CellByte*, Revolution&) {
  return 0;
}

bool FluxImages::readRevolution(std::int32_t entry, std::int32_t revolution, mfm::Cells& cells,
                                mfm::Timing& timing) {
  Revolution told;
  if (!startRevolution(entry, revolution, told)) {
    return false;
  }
  if (told.givesCells) {
    readCellBytes(told, cells, timing);
  } else {
    readIntervals(told, cells, timing);
  }
  return true;
}

std::int32_t FluxImages::firstIntervals() {
  Work& work = *work_;
  std::int32_t got = 0;
  for (std::int32_t more = 0;
       got < histogramIntervals &&
       (more = nextIntervals(work.intervals + got, histogramIntervals - got)) > 0;) {
    got += more;
  }
  return got;
}

double FluxImages::startingCell(std::int32_t count) {
  Work& work = *work_;
  std::memset(work.histogram, 0, sizeof work.histogram);
  for (std::int32_t i = 0; i < count; ++i) {
    if (work.intervals[i] < histogramBins) {
      ++work.histogram[work.intervals[i]];
    }
  }
  return mfm::Pll::cellFromHistogram(work.histogram, histogramBins);
}

void FluxImages::readIntervals(const Revolution& told, mfm::Cells& cells, mfm::Timing& timing) {
  timing.milliseconds = told.milliseconds;
  std::int32_t got = firstIntervals();
  const double cell = startingCell(got);
  if (cell <= 0.0) {
    return;
  }
  mfm::Pll pll;
  pll.start(cell);
  std::uint64_t ticksRead = 0;
  std::uint32_t* const intervals = work_->intervals;
  // The PLL follows the intervals the histogram was made of, then the rest.
  do {
    for (std::int32_t i = 0; i < got && !cells.full(); ++i) {
      const std::uint32_t ticks = intervals[i];
      pll.flux(static_cast<double>(ticks), cells);
      ticksRead += ticks;
    }
  } while (!cells.full() && (got = nextIntervals(intervals, intervalRoom)) > 0);
  // The data rate is that of the cells over the time read: two cells a bit.
  if (cells.count() > 0 && ticksRead > 0) {
    timing.bitRate =
        1e9 * cells.count() / (2.0 * static_cast<double>(ticksRead) * told.tickNanoseconds);
  }
}

void FluxImages::readCellBytes(Revolution& told, mfm::Cells& cells, mfm::Timing& timing) {
  mfm::CellByte* const bytes = work_->cellBytes;
  std::int32_t got = 0;
  while (!cells.full() && (got = nextCells(bytes, told)) > 0) {
    cells.pushCellBytes(bytes, got);
  }
  // The cells come at twice the data rate the file says; a revolution cut short tells no length.
  if (told.bitRate > 0.0) {
    timing.bitRate = told.bitRate;
    timing.milliseconds = told.cutShort ? 0.0 : cells.count() / (2.0 * told.bitRate / 1000.0);
  }
}

const mfm::Track* FluxImages::decodedTrack(std::int32_t entry, std::int32_t revolution) {
  if (!work_ || entry < 0 || entry >= maxEntries || revolution < 0 || revolution >= revolutions_ ||
      entryOffsets_[entry] == 0) {
    return nullptr;
  }
  Work& work = *work_;
  Work::Slot* oldest = &work.slots[0];
  for (Work::Slot& slot : work.slots) {
    if (slot.entry == entry && slot.revolution == revolution) {
      slot.used = ++work.clock;
      return slot.present ? &slot.track : nullptr;
    }
    oldest = slot.used < oldest->used ? &slot : oldest;
  }
  work.cells.clear();
  oldest->track.timing = {};
  oldest->present = readRevolution(entry, revolution, work.cells, oldest->track.timing);
  oldest->track.count = 0;
  if (oldest->present) {
    work.cells.decode(oldest->track);
  }
  oldest->track.timing.cells = work.cells.count();
  work.cellsDecoded += work.cells.count();
  // A revolution read while a read failed is read again next time.
  const bool failed = input_.failedSinceForgotten();
  oldest->entry = failed ? -1 : entry;
  oldest->revolution = revolution;
  oldest->used = ++work.clock;
  return oldest->present ? &oldest->track : nullptr;
}

// Files capture track `entry` under the track index its first sector's ID names, from the first
// of its revolutions that gives one (a worn track may read only after a few turns), unless
// another is filed there already. Its revolutions are decoded only while the cells allowed for
// filing last.
void FluxImages::identify(std::int32_t entry) {
  Work& work = *work_;
  if (work.identified[entry]) {
    return;
  }
  work.identified[entry] = true;
  const std::int64_t length = input_.length() > 0 ? input_.length() : 0;
  const std::int64_t budget = length * identifyingCellsPerByte + identifyingCellsBefore;
  for (std::int32_t revolution = 0; revolution < revolutions_ && work.identifyingCells <= budget;
       ++revolution) {
    const std::int64_t before = work.cellsDecoded;
    const mfm::Track* track = decodedTrack(entry, revolution);
    work.identifyingCells += work.cellsDecoded - before;
    if (track != nullptr && track->count > 0) {
      const std::int32_t index = track->records[0].id[0] * 2 + track->records[0].id[1];
      if (track->records[0].id[1] <= 1 && work.filed[index] < 0) {
        work.filed[index] = static_cast<std::int16_t>(entry);
      }
      return;
    }
  }
}

std::int32_t FluxImages::filedEntry(std::int32_t track) {
  if (!work_ || selected_ < 0 || track < 0 || track >= trackIndexes) {
    return -1;
  }
  Work& work = *work_;
  if (work.filed[track] >= 0 || work.allIdentified) {
    return work.filed[track];
  }
  // The capture track a drive stepping twice a cylinder reads it at, then the one a drive
  // stepping once does, then every other.
  const std::int32_t cylinder = track / 2;
  const std::int32_t head = track % 2;
  const std::int32_t likely[2] = {cylinder * 4 + head, track};
  for (const std::int32_t entry : likely) {
    if (entry < maxEntries && entryOffsets_[entry] != 0) {
      identify(entry);
      if (work.filed[track] >= 0) {
        return work.filed[track];
      }
    }
  }
  for (std::int32_t entry = 0; entry < maxEntries && work.filed[track] < 0; ++entry) {
    if (entryOffsets_[entry] != 0) {
      identify(entry);
    }
  }
  work.allIdentified = work.filed[track] < 0;
  return work.filed[track];
}

const mfm::Track* FluxImages::selectedTrack(std::int32_t track) {
  const std::int32_t entry = filedEntry(track);
  return entry >= 0 ? decodedTrack(entry, selected_) : nullptr;
}

// The door asks where a track lies without changing the images; a capture finds out by decoding
// its tracks' IDs the first time, which fills the cache and reads the file. The readers are
// never made const, so the question is answered through the reader itself.
std::int32_t FluxImages::trackOffset(std::int32_t track) const {
  const std::int32_t entry = const_cast<FluxImages*>(this)->filedEntry(track);
  return entry >= 0 ? entryOffsets_[entry] : 0;
}

DiskImages::SectorRead FluxImages::sector(std::int32_t track, std::int32_t c, std::int32_t h,
                                          std::int32_t r, std::int32_t n, unsigned char* room,
                                          std::int32_t maxLength) {
  input_.forgetFailure();
  const mfm::Track* decodedTrack = selectedTrack(track);
  if (decodedTrack == nullptr) {
    return {room, 0, sectorStatus::normal, input_.failedSinceForgotten()};
  }
  // The first match the revolution read good, or the first of all when it read none good.
  FirstUnmarked<const mfm::Record*> match(nullptr);
  for (std::int32_t i = 0; i < decodedTrack->count; ++i) {
    const mfm::Record& record = decodedTrack->records[i];
    const bool matches =
        record.id[0] == c && record.id[1] == h && record.id[2] == r && record.id[3] == n;
    if (matches && match.offer(&record, record.status)) {
      break;
    }
  }
  const mfm::Record* found = match.taken();
  if (found == nullptr) {
    return {room, 0, sectorStatus::normal, input_.failedSinceForgotten()};
  }
  const std::int32_t length = maxLength < found->length ? maxLength : found->length;
  // The bytes are copied: a later read may put another revolution in their place.
  if (length > 0) {
    std::memcpy(room, decodedTrack->data + found->dataAt, static_cast<std::size_t>(length));
  }
  return {room, length > 0 ? length : 0, found->status, input_.failedSinceForgotten()};
}

// A track the capture holds is walked to its end, also in a revolution that gives nothing.
DiskImages::WalkEnd FluxImages::walkEnd(std::int32_t track) {
  return filedEntry(track) >= 0 ? WalkEnd::countReached : WalkEnd::noTrack;
}

std::int32_t FluxImages::readSectorIds(std::int32_t track, unsigned char* buffer,
                                       std::int32_t maxLength) {
  const mfm::Track* decodedTrack = selectedTrack(track);
  std::int32_t written = 0;
  for (std::int32_t i = 0;
       decodedTrack != nullptr && i < decodedTrack->count && written < maxLength; ++i) {
    std::memcpy(buffer + written, decodedTrack->records[i].id, 4);
    written += 4;
  }
  return written;
}
