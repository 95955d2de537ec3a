#pragma once

#include <cstdint>
#include <memory>
#include <system_error>

#include "flux/capture_extent.h"
#include "flux/mfm_decoder.h"
#include "images/image_reader.h"
#include "io/byte_source.h"

// A flux capture through the door every container shares, whatever file holds it: each image is
// one revolution of every track, so that the run combines the revolutions as dumps of one disk.
// A reader gives what its file holds of one revolution of one capture track, flux intervals or
// bit cells, and the decoding from there runs here for every container: a histogram of the
// first intervals for the PLL's first cell, the PLL, the cells, their MFM decode and how the
// revolution read. A capture track is decoded on demand, one revolution at a time, into a small
// fixed cache. Its sectors are filed by the cylinder and head of their own IDs (track index
// C x 2 + H), so that a capture of every other track of an 80-track drive gives each cylinder
// once: the capture track a drive stepping twice reads it at (capture cylinder 2C) is tried
// first, then the one at the cylinder's own place, then any other. A capture track is filed from
// the first of its revolutions that gives an ID.
class FluxImages : public ImageReader {
 public:
  FluxImages();
  ~FluxImages() override;

  // Whether the file points at a capture track.
  bool holdsATrack() const;
  // Whether there was not enough memory, when the file was opened, for what its tracks are
  // decoded into: it then decodes none.
  bool lacksMemory() const { return !work_; }

  std::int32_t imageCount() const override { return revolutions_; }
  bool imagesAreRevolutions() const override { return true; }
  // Every revolution is the whole file. A capture holds no name; the set's disks are 2D.
  Image image(std::int32_t index) override;

  bool selectImage(std::int32_t index) override;

  SectorRead sector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, unsigned char* room, std::int32_t maxLength) override;

  // Where the capture track a track index is filed from starts in the file, or 0 for none.
  std::int32_t trackOffset(std::int32_t track) const override;

  WalkEnd walkEnd(std::int32_t track) override;
  std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer,
                             std::int32_t maxLength) override;

  // The sectors revolution `revolution` of capture track `entry` gives; null when the file holds
  // no such revolution. Decodes it unless it is among the last few decoded.
  const mfm::Track* decodedTrack(std::int32_t entry, std::int32_t revolution);
  // Whether the file's bytes differ from the checksum its header keeps: it was damaged after it
  // was written. Reads the whole file.
  virtual bool failsItsChecksum() { return false; }
  // How much of what its table lists the file holds.
  const CaptureExtent& extent() const { return extent_; }
  // Whether the file holds capture track `entry` (cylinder x 2 + head, as the file numbers it).
  bool holdsEntry(std::int32_t entry) const {
    return entry >= 0 && entry < maxEntries && entryOffsets_[entry] != 0;
  }

  // Track indexes sectors are filed under: two heads of 256 cylinders.
  static constexpr std::int32_t trackIndexes = 2 * 256;
  // Capture tracks a file can hold, and revolutions read of each: every one an SCP header's
  // count of one byte can give.
  static constexpr std::int32_t maxEntries = 168;
  static constexpr std::int32_t maxRevolutions = 255;
  // The revolutions decoded to file capture tracks stop once their cells pass this many for
  // every byte of the file and a few more, so that a file whose table points at the same flux
  // again and again is read in time linear in its size. A capture decodes every revolution of
  // every track once in far fewer.
  static constexpr std::int64_t identifyingCellsPerByte = 32;
  static constexpr std::int64_t identifyingCellsBefore = 1 << 21;

 protected:
  // Makes the room tracks are decoded into, then reads the file's table.
  bool readLayout() override;
  void forgetLayout() override;
  // Reads the file's header and table from `input_`: how many revolutions it holds (0 when it is
  // not the container), where each capture track starts (0 for none), and its extent.
  virtual void readTable() = 0;

  // What a reader tells of a revolution before it gives the revolution's flux intervals or cells.
  struct Revolution {
    // Whether it gives bit cells (nextCells) rather than flux intervals (nextIntervals).
    bool givesCells = false;
    // The length of a tick of its intervals.
    double tickNanoseconds = 0.0;
    // The data rate the file says its cells come at, in bits a second; 0 where it says none.
    double bitRate = 0.0;
    // How long it lasted by its index, in milliseconds; 0 where the file does not tell.
    double milliseconds = 0.0;
    // Whether the file ended, or a read failed, before the last of its cells: they then tell no
    // length. Set by the reader while it gives them.
    bool cutShort = false;
  };
  // Room for the cell bytes nextCells gives at a time.
  static constexpr std::int32_t cellByteRoom = 256;

  // Starts to give revolution `revolution` of capture track `entry` and says what the file tells
  // of it into `told`; false when the file holds none.
  virtual bool startRevolution(std::int32_t entry, std::int32_t revolution, Revolution& told) = 0;
  // Gives the started revolution's next flux intervals, in ticks (each under 2^32), up to `room`
  // of them and only fewer at its end; 0 once it has given them all. A reader of cells gives
  // none.
  virtual std::int32_t nextIntervals(std::uint32_t* ticks, std::int32_t room);
  // Gives the started revolution's next cell bytes, up to `cellByteRoom`; 0 once it has given
  // them all. A reader of intervals gives none.
  virtual std::int32_t nextCells(mfm::CellByte* cells, Revolution& told);

  std::int32_t revolutions_ = 0;
  std::int32_t entryOffsets_[maxEntries] = {};
  CaptureExtent extent_;

 private:
  struct Work;
  // Reads a revolution into `cells`, and how it read into `timing`; false when the file holds
  // none.
  bool readRevolution(std::int32_t entry, std::int32_t revolution, mfm::Cells& cells,
                      mfm::Timing& timing);
  // Runs the started revolution's intervals through a PLL into `cells`.
  void readIntervals(const Revolution& told, mfm::Cells& cells, mfm::Timing& timing);
  // Reads the started revolution's first intervals, as many as the PLL's first cell is found
  // from or all it holds when fewer, and returns how many.
  std::int32_t firstIntervals();
  // The cell the PLL starts at, from a histogram of the first `count` intervals; 0 when they are
  // too few to tell.
  double startingCell(std::int32_t count);
  // Adds the started revolution's cell bytes to `cells`.
  void readCellBytes(Revolution& told, mfm::Cells& cells, mfm::Timing& timing);
  std::int32_t filedEntry(std::int32_t track);
  void identify(std::int32_t entry);
  const mfm::Track* selectedTrack(std::int32_t track);

  std::int32_t selected_ = -1;
  std::unique_ptr<Work> work_;
};
