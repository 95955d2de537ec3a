#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "io/byte_source.h"

// The disk images a zip archive holds, as the programs read them: the members whose names end in
// .d88, .d77, .imd, .img, .scp or .hfe, in the code-point order of their names, each inflated whole
// into memory when asked. The archive is read as a hostile one may be written: every size and
// offset is checked against the file, the members read may not share bytes, and a member is held
// only as far as its declared size, which may not pass 64 MiB nor what its compressed bytes can
// hold, and inflated no further than 64 MiB, so that the work stays in proportion to the file.
namespace zip {

// Why an archive, or one of its disk images, cannot be read.
enum class Problem {
  none,
  noImage,           // no member is a disk image
  noDirectory,       // no end of the central directory: cut off, or no zip
  damagedDirectory,  // its entries run past it or point outside the file
  severalParts,      // one part of a split archive
  zip64,             // the ZIP64 form, for archives past 4 GiB
  tooManyImages,     // more disk images than one run reads
  overlapping,       // members that share bytes, as a zip bomb's do
  unsafeName,        // a name that leads out of the archive's folders or holds control codes
  readFailed,        // a read of the file failed: readError() says why
  changed,           // the file shrank while it was read, as when another program cuts it short
  // Of one disk image:
  encrypted,
  unknownMethod,  // compressed otherwise than stored or deflated
  tooLarge,       // declares more than one image may hold
  sizesLie,       // its data, whole by its checksum, is longer or shorter than declared, or
                  // it declares more than its bytes can hold
  damagedData,    // its compressed data or its checksum is wrong
  noMemory,       // there is not enough memory to hold it
};

// The disk images a zip may hold and the bytes each may inflate to.
inline constexpr std::int32_t maxImages = 64;
inline constexpr std::int64_t maxImageBytes = 64 << 20;

// Whether a member's name is one of a disk image or capture: it ends as the files of a container
// the programs read do (.d88, .d77, .imd, .img, .scp or .hfe: run/containers.h), in any case,
// and is none of the metadata a Mac zips beside each file (__MACOSX/..., ._NAME).
bool isDiskImageName(const std::string& name);

// Whether `file` is a zip archive, by its first bytes.
bool isZip(ByteSource& file);

// Why, in words: a reason of english::zipReason, or the system's for a failed read.
std::string reasonOf(Problem problem, std::error_code readError);

// The name the lines give a disk image of the zip given as `zipName`: "set.zip:disks/a.d88".
std::string nameInZip(const std::string& zipName, const std::string& imageName);

class Archive {
 public:
  // An archive that holds an image's bytes in at most `mostHeld` bytes of memory: by default as
  // many as an image may need; fewer, as a test gives, stand for a machine that has no more.
  explicit Archive(std::int64_t mostHeld = maxImageBytes + 1) : mostHeld_(mostHeld) {}

  // Reads the central directory of the zip `source`, which must stay open while its images are
  // inflated. On any problem the archive holds no image.
  Problem open(ByteSource& source);

  std::int32_t imageCount() const { return static_cast<std::int32_t>(images_.size()); }
  // The name of image `index` as UTF-8: as stored when flagged or well-formed UTF-8, else read
  // as Shift_JIS, as zips made on Japanese Windows are.
  const std::string& imageName(std::int32_t index) const {
    return images_[static_cast<std::size_t>(index)].name;
  }

  // Image `index` inflated into the archive's own memory, as a source that stays valid until
  // the next call, also after the next open, so that a run may still read it then; null when it
  // cannot be inflated, with why in `problem` (Problem::noMemory where the memory to hold it
  // cannot be had).
  ByteSource* imageSource(std::int32_t index, Problem& problem);

  // Why the read that gave Problem::readFailed failed.
  std::error_code readError() const { return readError_; }

  // Why a read of the end of the file, where the directory's end is sought, failed on opening,
  // when one did and was passed over; clear otherwise.
  std::error_code passedOver() const { return passedOver_; }

 private:
  struct Image {
    std::string name;
    std::int64_t headerAt = 0;  // its local header
    std::int64_t dataAt = 0;    // its compressed bytes, once the local header is read
    std::int64_t packedSize = 0;
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    std::int32_t method = 0;
    std::int32_t flags = 0;
    std::error_code unreadable;  // why its local header cannot be read, when it cannot
  };

  Problem readImages();
  Problem unlessChanged(Problem problem) const;
  std::int32_t findEnd(std::int64_t tailAt, std::int32_t tailSize);
  std::int32_t lastEndIn(std::int32_t from, std::int32_t to, std::int32_t readEnd) const;
  Problem readDirectory(std::int64_t at, std::int64_t size, std::int32_t entries,
                        std::int64_t shift);
  Problem placeData(std::int64_t directoryAt);
  Problem inflate(const Image& image);
  Problem copyStored(const Image& image);
  Problem inflateDeflated(const Image& image);
  Problem inflateFrom(const Image& image, const unsigned char* inMemory);
  bool hold(std::int64_t size);
  bool readExactly(std::int64_t position, unsigned char* out, std::int32_t count);

  ByteSource* source_ = nullptr;
  std::vector<Image> images_;
  std::vector<unsigned char> chunk_;    // bytes read from the file, when it is not in memory
  std::vector<unsigned char> scratch_;  // what a stream gives past its declared size
  // The bytes of imageSource, the first heldSize_ of room for heldRoom_, allocated without
  // throwing so that an image too large for the memory left is said rather than ending the run.
  std::unique_ptr<unsigned char[]> held_;
  std::int64_t heldRoom_ = 0;
  std::int64_t heldSize_ = 0;
  std::int64_t mostHeld_;
  MemorySource imageBytes_;
  std::error_code readError_;
  std::error_code passedOver_;
};

// What a front end does with a zip given as an input, step by step, as readInputs reads it.
class Inputs {
 public:
  virtual ~Inputs() = default;
  // Whether `file`, which opens as a zip does yet is none that can be read, holds a disk of the
  // set as a disk image: it is then read as one (asImage) rather than refused.
  virtual bool holdsADisk(ByteSource& file) = 0;
  virtual void asImage(ByteSource& file) = 0;
  virtual void refused(Problem problem, std::error_code readError) = 0;
  // The zip shrank while it was read: nothing more of it is read.
  virtual void changed() = 0;
  // A disk image of the zip, named `name` (ZIP:PATH): one that cannot be had, and why; or its
  // bytes, `last` when no image of the zip follows it.
  virtual void unreadable(const std::string& name, Problem problem, std::error_code readError) = 0;
  virtual void image(const std::string& name, ByteSource& image, bool last) = 0;
  // Bytes that could not be read where the directory's end was sought, and lie in none of the
  // images said unreadable for a failed read: still a fault of the input, said once.
  virtual void passedOver(std::error_code error) = 0;
};

// Reads the zip `file`, named `zipName` as given, through `archive`, handing each step to
// `inputs`: the one way every front end opens a zip given as an input.
void readInputs(Archive& archive, const char* zipName, ByteSource& file, Inputs& inputs);

}  // namespace zip
