#pragma once

#include <cstdint>
#include <system_error>

#include "d88/d88_format.h"
#include "d88/record_memory.h"
#include "images/image_reader.h"

// A file of D88 images laid end to end, through the door every container shares. Of the records
// of a track that match a sector's ID, the first the dump does not mark bad is read, or, when it
// marks all, the first. A read error is never taken for the end of the input: the bytes around
// it stay readable, and firstReadError() tells it. Only the first 2 GiB are addressed.
class D88File : public ImageReader {
 public:
  D88File();
  ~D88File() override;

  // Number of complete image headers found by the scan, 0 to 64.
  std::int32_t imageCount() const override { return imageCount_; }

  // Whether the file's first header is none a D88 image opens with (d88::isD88Header), nor is
  // the header its image-size field leads to: the file is then no D88 file, and holds no image.
  bool isNotD88() const { return notD88_; }

  // Where the scan would have found the next image, past the last one found, when that lies
  // beyond the first 2 GiB while the input goes on there, so that images were left unread; else
  // -1.
  std::int64_t unreadImagesAt() const override;

  bool selectImage(std::int32_t index) override;

  // The name keeps at most 16 characters of the header's field.
  Image image(std::int32_t index) override;

  // For inspecting a file: where image `index` starts (-1 outside the images found), the
  // image-size field and a track table entry of the selected image (0 when none), and the
  // length of the input (-1 when none is open or it cannot be told).
  std::int32_t imageOffset(std::int32_t index) const;
  // The bytes of image `index` its size declares past the end of the input; 0 when none.
  std::int64_t imageBytesMissing(std::int32_t index) const;
  std::int64_t imageSize() const { return imageSize_; }
  // The image-size field of image `index` as the scan read it; 0 outside the images.
  std::int64_t imageSizeAt(std::int32_t index) const;
  std::int32_t trackOffset(std::int32_t track) const override;
  // A track's entry points inside the image: neither past its size nor negative.
  bool isTrackInside(std::int32_t track) const override;

  // In place while the input lies in memory and reads there, else copied into `room`; records
  // read from memory that failed on the way are found again, by copies.
  SectorRead sector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, unsigned char* room, std::int32_t maxLength) override;

  // A walk ends after the record whose own sector count its position reaches, or at a record
  // with a sector count of 0, before it counts.
  WalkEnd walkEnd(std::int32_t track) override;
  std::int32_t readSectorIds(std::int32_t track, unsigned char* buffer,
                             std::int32_t maxLength) override;

 protected:
  // Scans the file for images.
  bool readLayout() override;
  void forgetLayout() override;

 private:
  // A record found by a walk. walkGoesOn: the walk went past the records it was allowed to
  // read, undecided.
  struct FoundRecord {
    bool found;
    std::int64_t dataPosition;
    std::int32_t dataSize;
    std::int32_t status;
    bool walkGoesOn;
  };

  bool opensImages(const unsigned char* header);
  std::int64_t trackStart(std::int32_t track) const;
  std::int32_t trackTableEntry(std::int32_t track) const;
  FoundRecord findSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                         std::int32_t n);
  FoundRecord findByReading(std::int64_t start, std::uint32_t id, std::int32_t mostRecords);
  SectorRead copySector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                        std::int32_t n, unsigned char* room, std::int32_t maxLength);
  std::int32_t listWalk(std::int32_t track, unsigned char* buffer, std::int32_t maxLength,
                        WalkEnd& end);

  std::int32_t imageCount_ = 0;
  std::int32_t selected_ = -1;  // the image selected, or -1
  std::int64_t scanEnd_ = 0;
  bool notD88_ = false;
  std::int32_t imageOffsets_[d88::maxImages] = {};
  std::int64_t imageSizes_[d88::maxImages] = {};  // the image-size fields the scan read
  std::int64_t imageSize_ = 0;
  std::int32_t imageBase_ = 0;
  // The selected image's track table as its header holds it; an entry is decoded when asked
  // for, as most of them never are.
  unsigned char trackTable_[d88::trackCount * d88::trackEntrySize] = {};
  std::int32_t mediaType_ = -1;
  char imageName_[d88::nameLength + 1] = {};

  RecordMemory records_;
};

static_assert(sizeof(D88File) <= 2048, "a reader is small enough for any thread's stack");
