#pragma once

#include <cstdint>
#include <system_error>

#include "images/image_reader.h"
#include "imd/imd_format.h"

// An ImageDisk file, one image, through the door every container shares. Each track record is
// filed under track index cylinder x 2 + head, the cylinder and head it names; a later record of
// the same cylinder and head is passed over. Its sectors are found by the C, H, R, N their maps
// give, and of those that match, the first the dump does not mark bad is read, or, when it marks
// all, the first. A compressed sector's bytes are made in the caller's room. The file is walked
// once when opened, as far as it is whole: the walk stops at a record the format does not define
// or that runs past the end of the file. Only the first 2 GiB are addressed.
class ImdFile : public ImageReader {
 public:
  // A file that opens with the signature holds one image; any other, none.
  std::int32_t imageCount() const override { return isImd_ ? 1 : 0; }
  bool selectImage(std::int32_t index) override;

  // The image is the whole file. The header's text is a comment, not a name: the name is empty.
  // Its media type is the D88 one of a disk read as the file's tracks were: 2HD for a first track
  // read at 500 kbit/s; else 2D for at most 44 cylinders and 2DD for more, or 1D and 1DD when no
  // track names head 1.
  Image image(std::int32_t index) override;

  SectorRead sector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, unsigned char* room, std::int32_t maxLength) override;

  // A track lies where its record starts in the file, inside it as soon as it is filed.
  std::int32_t trackOffset(std::int32_t track) const override;

  // A track's walk reaches its sector count, or ends where the file ends or holds a data code
  // the format does not define.
  WalkEnd walkEnd(std::int32_t track) override;
  std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer,
                             std::int32_t maxLength) override;

  // Track indexes the file can file: two heads of 256 cylinders.
  static constexpr std::int32_t trackIndexes = 2 * 256;

 protected:
  // Reads the signature, and walks the file when it opens with it.
  bool readLayout() override;
  void forgetLayout() override;

 private:
  // A track record as read: its sectors' IDs and sizes, the code of each one's data record and
  // where its data lies (-1 past where the walk of the file ended). whole: every data record is
  // in the file.
  struct Track {
    std::int32_t index = -1;  // the track index it is filed under, when it is the one read last
    std::int32_t mode = 0;
    std::int32_t cylinder = 0;
    std::int32_t head = 0;
    std::int32_t count = 0;
    bool whole = false;
    std::uint32_t ids[imd::maxSectors] = {};      // C, H, R, N from the lowest byte up: idKey
    unsigned char numbers[imd::maxSectors] = {};  // R alone, the byte a search looks for first
    unsigned char codes[imd::maxSectors] = {};
    std::int32_t sizes[imd::maxSectors] = {};
    std::int32_t records[imd::maxSectors] = {};
  };

  // A sector's ID bytes as one value, so that a track is searched one compare a sector.
  static std::uint32_t idKey(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n) {
    return static_cast<std::uint32_t>(c & 0xFF) | static_cast<std::uint32_t>(h & 0xFF) << 8 |
           static_cast<std::uint32_t>(r & 0xFF) << 16 | static_cast<std::uint32_t>(n & 0xFF) << 24;
  }

  void walkFile();
  bool readTrack(std::int64_t position, Track& track, std::int64_t& next);
  static std::int64_t readMaps(const imd::TrackHead& head, const unsigned char* maps,
                               std::int32_t mapsSize, Track& track);
  std::int64_t walkRecords(std::int64_t at, std::int64_t reach, Track& track);
  bool loadTrack(std::int32_t track);
  std::int32_t findSector(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n) const;
  SectorRead readData(std::int32_t found, unsigned char* room, std::int32_t maxLength);

  bool isImd_ = false;
  bool selected_ = false;
  std::int32_t mediaType_ = -1;
  // Where each track index's record starts in the file; 0 for none.
  std::int32_t trackRecords_[trackIndexes] = {};
  Track track_;
};
