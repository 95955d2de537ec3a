#include "zip/zip_archive.h"

#include <algorithm>
#include <cstring>

#define ZLIB_CONST
#include <zlib.h>

#include "console/shift_jis.h"
#include "console/utf8.h"
#include "io/archive_kind.h"
#include "io/little_endian.h"
#include "run/containers.h"
#include "texts/english.h"
#include "texts/formatted.h"

namespace zip {

namespace {

// The records of the format, by their signatures and fixed sizes.
constexpr unsigned char endSignature[] = {'P', 'K', 5, 6};
constexpr unsigned char entrySignature[] = {'P', 'K', 1, 2};
constexpr unsigned char localSignature[] = {'P', 'K', 3, 4};
constexpr std::int32_t endSize = 22;
constexpr std::int32_t entrySize = 46;
constexpr std::int32_t localSize = 30;
constexpr std::int32_t longestComment = 0xFFFF;
// The extra field that holds 64-bit sizes and offset for a field of all ones.
constexpr std::uint32_t zip64Field = 0x0001;
constexpr std::uint32_t allOnes16 = 0xFFFF;
constexpr std::uint32_t allOnes32 = 0xFFFFFFFF;
constexpr std::int32_t encryptedFlag = 0x0001;
constexpr std::int32_t storedMethod = 0;
constexpr std::int32_t deflatedMethod = 8;
// Deflate gives at most 258 bytes for two bits of a stream: 1,032 for each of its bytes.
constexpr std::int64_t mostInflatedPerByte = 1032;
constexpr std::int32_t chunkSize = 64 << 10;
// The piece the end of the file is read again in where it cannot be read at once: the least a
// medium fails to read.
constexpr std::int32_t retriedPiece = 512;
static_assert(chunkSize <= endSize + longestComment, "a chunk fits the room of the end's search");

using littleEndian::u16;
using littleEndian::u32;
using littleEndian::u64;

bool isWellFormedUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = 0;
    const std::size_t length = decodeUtf8(text.c_str() + at, point);
    if (length == 0 || point == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

// A name, as UTF-8, that leads out of the folder it is unpacked in, or that would move a
// terminal's cursor or change its colours where it is shown: a C0 or C1 control code (ESC, and
// CSI U+009B, which a terminal reads as ESC [), or DEL. Read as Shift_JIS, no byte gives a C1
// code; a byte 0x80 to 0x9F there leads a character of two.
bool isUnsafeName(const std::string& name) {
  for (std::size_t at = 0; at < name.size();) {
    char32_t point = 0;
    const std::size_t length = decodeUtf8(name.c_str() + at, point);
    if (length == 0 || point < 0x20 || (point >= 0x7F && point <= 0x9F)) {
      return true;
    }
    at += length;
  }
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) {
    return true;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    end = end == std::string::npos ? name.size() : end;
    if (name.compare(start, end - start, "..") == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Replaces a field of all ones by its 64-bit value from the ZIP64 extra field, which holds
// those values in order: size, compressed size, local header offset. False when it is missing.
bool widen(const unsigned char* extra, std::int32_t length, std::uint64_t* fields[3]) {
  std::int32_t at = 0;
  while (at + 4 <= length) {
    const std::uint32_t id = u16(extra + at);
    const auto size = static_cast<std::int32_t>(u16(extra + at + 2));
    at += 4;
    if (at + size > length) {
      return false;
    }
    if (id == zip64Field) {
      std::int32_t field = 0;
      for (int i = 0; i < 3; ++i) {
        if (*fields[i] != allOnes32) {
          continue;
        }
        if (field + 8 > size) {
          return false;
        }
        *fields[i] = u64(extra + at + field);
        field += 8;
      }
      return true;
    }
    at += size;
  }
  for (int i = 0; i < 3; ++i) {
    if (*fields[i] == allOnes32) {
      return false;
    }
  }
  return true;
}

// What a Mac's archiver adds beside each file it zips: the file's metadata in an AppleDouble
// file "._NAME", which it puts under the folder __MACOSX/.
bool isMacMetadata(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return name.compare(0, 9, "__MACOSX/") == 0 || name.compare(base, 2, "._") == 0;
}

}  // namespace

bool isZip(ByteSource& file) {
  const char* kind = archiveKindOf(file);
  return kind != nullptr && std::strcmp(archiveCodeOf(kind), "zip") == 0;
}

std::string reasonOf(Problem problem, std::error_code readError) {
  namespace words = english::zipReason;
  switch (problem) {
    case Problem::none:
      return {};
    case Problem::noImage:
      return words::noImage;
    case Problem::noDirectory:
      return words::noDirectory;
    case Problem::damagedDirectory:
      return words::damagedDirectory;
    case Problem::severalParts:
      return words::severalParts;
    case Problem::zip64:
      return words::zip64;
    case Problem::tooManyImages:
      return texts::formatted(words::tooManyImages, static_cast<int>(maxImages));
    case Problem::overlapping:
      return words::overlapping;
    case Problem::unsafeName:
      return words::unsafeName;
    case Problem::readFailed:
      return readError.default_error_condition().message();
    case Problem::changed:
      return english::changedWhileRead;
    case Problem::encrypted:
      return words::encrypted;
    case Problem::unknownMethod:
      return words::unknownMethod;
    case Problem::tooLarge:
      return texts::formatted(words::tooLarge, static_cast<int>(maxImageBytes >> 20));
    case Problem::sizesLie:
      return words::sizesLie;
    case Problem::noMemory:
      return words::noMemory;
    case Problem::damagedData:
      break;
  }
  return words::damagedData;
}

std::string nameInZip(const std::string& zipName, const std::string& imageName) {
  return zipName + ":" + imageName;
}

bool isDiskImageName(const std::string& name) {
  return !isMacMetadata(name) &&
         containers::hasImageEnding(containers::programsTable(), name.c_str());
}

// A read that stops short stopped at the end of the file or at a read error: a read from there
// tells which.
bool Archive::readExactly(std::int64_t position, unsigned char* out, std::int32_t count) {
  readError_ = {};
  std::int32_t done = 0;
  while (done < count) {
    const std::int32_t got = source_->readAt(position + done, out + done, count - done);
    if (got < 0) {
      readError_ = source_->lastReadError();
    }
    if (got <= 0) {
      return false;
    }
    done += got;
  }
  return true;
}

Problem Archive::open(ByteSource& source) {
  source_ = &source;
  images_.clear();
  readError_ = {};
  passedOver_ = {};
  // Room for the end of the file the end record is sought in, and for a chunk of data; and the
  // scratch memory a stream longer than declared is inflated on into.
  chunk_.resize(endSize + longestComment);
  scratch_.resize(chunkSize);
  const Problem problem = unlessChanged(readImages());
  if (problem != Problem::none) {
    images_.clear();
    passedOver_ = {};
    return problem;
  }
  // UTF-8 orders by code point as its bytes do; images of one name keep the archive's order.
  std::stable_sort(images_.begin(), images_.end(),
                   [](const Image& a, const Image& b) { return a.name < b.name; });
  return Problem::none;
}

// Finds the end of the central directory, then reads the directory's disk images and places
// their data.
Problem Archive::readImages() {
  const std::int64_t length = source_->length();
  // The end record lies in the last 22 bytes, or before a comment of at most 65,535.
  const std::int64_t tailSize = std::min<std::int64_t>(length, endSize + longestComment);
  if (tailSize < endSize) {
    return Problem::noDirectory;
  }
  const std::int64_t tailAt = length - tailSize;
  const std::int32_t at = findEnd(tailAt, static_cast<std::int32_t>(tailSize));
  if (at < 0) {
    readError_ = passedOver_;
    return readError_ ? Problem::readFailed : Problem::noDirectory;
  }
  const unsigned char* end = chunk_.data() + at;
  if (u16(end + 4) != 0 || u16(end + 6) != 0 || u16(end + 8) != u16(end + 10)) {
    return Problem::severalParts;
  }
  const std::uint32_t entries = u16(end + 10);
  const std::uint32_t directorySize = u32(end + 12);
  const std::uint32_t directoryOffset = u32(end + 16);
  if (entries == allOnes16 || directorySize == allOnes32 || directoryOffset == allOnes32) {
    return Problem::zip64;
  }
  // Bytes before the archive, as a self-extracting program has, move every offset by as many.
  const std::int64_t directoryAt = tailAt + at - directorySize;
  const std::int64_t shift = directoryAt - directoryOffset;
  if (directoryAt < 0 || shift < 0) {
    return Problem::damagedDirectory;
  }
  const Problem problem =
      readDirectory(directoryAt, directorySize, static_cast<std::int32_t>(entries), shift);
  if (problem != Problem::none) {
    return problem;
  }
  if (images_.size() > static_cast<std::size_t>(maxImages)) {
    return Problem::tooManyImages;
  }
  return images_.empty() ? Problem::noImage : placeData(directoryAt);
}

// Where the end record starts in the `tailSize` bytes at `tailAt`, read into chunk_: the one
// nearest the end; -1 when there is none. Where the bytes cannot be read at once, they are read
// again a piece at a time from the end back, every piece, and those that fail are passed over
// (passedOver_ says why), so that an unreadable block among them leaves the record and the
// images it leads to readable, and is still told.
std::int32_t Archive::findEnd(std::int64_t tailAt, std::int32_t tailSize) {
  if (readExactly(tailAt, chunk_.data(), tailSize)) {
    return lastEndIn(0, tailSize, tailSize);
  }
  if (!readError_) {
    return -1;
  }
  std::int32_t found = -1;
  // The bytes from the piece read last up to readEnd were all read.
  std::int32_t readEnd = tailSize;
  for (std::int32_t pieceEnd = tailSize; pieceEnd > 0;) {
    const std::int64_t startAt = (tailAt + pieceEnd - 1) / retriedPiece * retriedPiece;
    const auto start = static_cast<std::int32_t>(std::max(startAt, tailAt) - tailAt);
    if (!readExactly(tailAt + start, chunk_.data() + start, pieceEnd - start)) {
      passedOver_ = passedOver_ ? passedOver_ : readError_;
      readEnd = start;
    } else if (found < 0) {
      found = lastEndIn(start, pieceEnd, readEnd);
    }
    pieceEnd = start;
  }
  return found;
}

// The last place in [from, to) of chunk_ where an end record starts whose bytes all lie before
// `readEnd`; -1 when there is none.
std::int32_t Archive::lastEndIn(std::int32_t from, std::int32_t to, std::int32_t readEnd) const {
  for (std::int32_t at = std::min(to - 1, readEnd - endSize); at >= from; --at) {
    if (std::memcmp(chunk_.data() + at, endSignature, 4) == 0) {
      return at;
    }
  }
  return -1;
}

// Reads the `entries` entries of the directory of `size` bytes at `at`, keeping the disk images.
Problem Archive::readDirectory(std::int64_t at, std::int64_t size, std::int32_t entries,
                               std::int64_t shift) {
  const std::int64_t directoryEnd = at + size;
  for (std::int32_t entry = 0; entry < entries; ++entry) {
    unsigned char fixed[entrySize];
    if (at + entrySize > directoryEnd || !readExactly(at, fixed, entrySize)) {
      return readError_ ? Problem::readFailed : Problem::damagedDirectory;
    }
    if (std::memcmp(fixed, entrySignature, 4) != 0) {
      return Problem::damagedDirectory;
    }
    const auto nameLength = static_cast<std::int32_t>(u16(fixed + 28));
    const auto extraLength = static_cast<std::int32_t>(u16(fixed + 30));
    const auto commentLength = static_cast<std::int32_t>(u16(fixed + 32));
    const std::int64_t next = at + entrySize + nameLength + extraLength + commentLength;
    if (next > directoryEnd) {
      return Problem::damagedDirectory;
    }
    std::string name(static_cast<std::size_t>(nameLength), '\0');
    if (!readExactly(at + entrySize, reinterpret_cast<unsigned char*>(&name[0]), nameLength)) {
      return readError_ ? Problem::readFailed : Problem::damagedDirectory;
    }
    // Read as the name shows: a Shift_JIS lead byte may take the dot of an ending with it.
    name = isWellFormedUtf8(name) ? name : shiftJis::toUtf8(name);
    if (isDiskImageName(name)) {
      std::uint64_t size64 = u32(fixed + 24);
      std::uint64_t packed64 = u32(fixed + 20);
      std::uint64_t offset64 = u32(fixed + 42);
      std::uint64_t* fields[3] = {&size64, &packed64, &offset64};
      if (!readExactly(at + entrySize + nameLength, chunk_.data(), extraLength)) {
        return readError_ ? Problem::readFailed : Problem::damagedDirectory;
      }
      // Past 2^62 no field names a place in any file.
      if (!widen(chunk_.data(), extraLength, fields) || (size64 | packed64 | offset64) >> 62) {
        return Problem::damagedDirectory;
      }
      Image image;
      image.name = name;
      if (isUnsafeName(image.name)) {
        return Problem::unsafeName;
      }
      image.headerAt = static_cast<std::int64_t>(offset64) + shift;
      image.packedSize = static_cast<std::int64_t>(packed64);
      image.size = static_cast<std::int64_t>(size64);
      image.crc = u32(fixed + 16);
      image.method = static_cast<std::int32_t>(u16(fixed + 10));
      image.flags = static_cast<std::int32_t>(u16(fixed + 8));
      images_.push_back(image);
      // More images than a run reads: the rest of the directory is not needed.
      if (images_.size() > static_cast<std::size_t>(maxImages)) {
        return Problem::none;
      }
    }
    at = next;
  }
  return Problem::none;
}

// Finds each image's compressed bytes after its local header, all before the directory at
// `directoryAt`, and checks that no two images share bytes.
Problem Archive::placeData(std::int64_t directoryAt) {
  for (Image& image : images_) {
    unsigned char local[localSize];
    const bool read = readExactly(image.headerAt, local, localSize);
    // A header that cannot be read leaves its image alone unread, named when it is asked for.
    if (!read && readError_) {
      image.unreadable = readError_;
      image.dataAt = image.headerAt + localSize;
      continue;
    }
    if (!read) {
      return Problem::damagedDirectory;
    }
    if (std::memcmp(local, localSignature, 4) != 0) {
      return Problem::damagedDirectory;
    }
    image.dataAt = image.headerAt + localSize + u16(local + 26) + u16(local + 28);
    if (image.packedSize > directoryAt - image.dataAt) {
      return Problem::damagedDirectory;
    }
  }
  std::vector<const Image*> byPlace;
  for (const Image& image : images_) {
    byPlace.push_back(&image);
  }
  std::sort(byPlace.begin(), byPlace.end(),
            [](const Image* a, const Image* b) { return a->headerAt < b->headerAt; });
  for (std::size_t i = 1; i < byPlace.size(); ++i) {
    if (byPlace[i]->headerAt < byPlace[i - 1]->dataAt + byPlace[i - 1]->packedSize) {
      return Problem::overlapping;
    }
  }
  return Problem::none;
}

// Holds the bytes of `image` in held_; heldSize_ tells how many, none on a problem.
Problem Archive::inflate(const Image& image) {
  heldSize_ = 0;
  if (image.unreadable) {
    readError_ = image.unreadable;
    return Problem::readFailed;
  }
  if ((image.flags & encryptedFlag) != 0) {
    return Problem::encrypted;
  }
  if (image.size > maxImageBytes) {
    return Problem::tooLarge;
  }
  if (image.method != storedMethod && image.method != deflatedMethod) {
    return Problem::unknownMethod;
  }
  Problem problem = image.method == storedMethod ? copyStored(image) : inflateDeflated(image);
  if (problem == Problem::none &&
      crc32(0, held_.get(), static_cast<uInt>(heldSize_)) != image.crc) {
    problem = Problem::damagedData;
  }
  if (problem != Problem::none) {
    heldSize_ = 0;
  }
  return unlessChanged(problem);
}

// The problem met, or that the file changed where that may have caused it: what it no longer
// holds reads as missing or as zeros.
Problem Archive::unlessChanged(Problem problem) const {
  return problem != Problem::none && source_->changedWhileRead() ? Problem::changed : problem;
}

ByteSource* Archive::imageSource(std::int32_t index, Problem& problem) {
  problem = inflate(images_[static_cast<std::size_t>(index)]);
  imageBytes_ = MemorySource(held_.get(), heldSize_);
  return problem == Problem::none ? &imageBytes_ : nullptr;
}

// Room for `size` bytes in held_, the room held before given up first so that the two are
// never needed at once; false when the memory cannot be had.
bool Archive::hold(std::int64_t size) {
  if (size <= heldRoom_) {
    return true;
  }
  held_.reset();
  heldRoom_ = 0;
  if (size > mostHeld_) {
    return false;
  }
  held_.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(size)]);
  heldRoom_ = held_ != nullptr ? size : 0;
  return held_ != nullptr;
}

Problem Archive::copyStored(const Image& image) {
  if (image.packedSize != image.size) {
    return Problem::sizesLie;
  }
  if (!hold(image.size)) {
    return Problem::noMemory;
  }
  if (!readExactly(image.dataAt, held_.get(), static_cast<std::int32_t>(image.size))) {
    return readError_ ? Problem::readFailed : Problem::damagedData;
  }
  heldSize_ = image.size;
  return Problem::none;
}

// Inflates from the file's memory in place where it lies there, by copies otherwise; a size its
// compressed bytes cannot hold is refused before any is made. Bytes read in place after the
// medium failed may be zeros for bytes unread: the image is then inflated again by copies, which
// give the bytes the medium holds or say why it cannot.
Problem Archive::inflateDeflated(const Image& image) {
  if (image.size > image.packedSize * mostInflatedPerByte) {
    return Problem::sizesLie;
  }
  if (!hold(image.size + 1)) {
    return Problem::noMemory;
  }
  const unsigned char* inMemory = source_->inMemoryFaulted() ? nullptr : source_->bytesInMemory();
  const Problem problem = inflateFrom(image, inMemory);
  return inMemory != nullptr && source_->inMemoryFaulted() ? inflateFrom(image, nullptr) : problem;
}

// Inflates into held_, room for one byte more than declared, so that a stream that goes on past
// its size is caught. The compressed bytes are read from `inMemory`, the whole file, or by copies
// when it is null. A stream of another length than declared is inflated to its end, what passes
// the room only into a piece of scratch memory and no further than an image may hold, to tell a
// size in the directory that is wrong, where the checksum holds for all it gives, from damaged
// data, where it does not.
Problem Archive::inflateFrom(const Image& image, const unsigned char* inMemory) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    return Problem::damagedData;
  }
  const auto room = static_cast<uInt>(image.size + 1);
  stream.next_out = held_.get();
  stream.avail_out = room;
  uLong checksum = crc32(0, nullptr, 0);
  bool past = false;  // the room is full, and the stream goes on into the scratch memory
  std::int64_t fed = 0;
  int status = Z_OK;
  bool readFailed = false;
  while (status == Z_OK) {
    if (stream.avail_in == 0) {
      if (fed == image.packedSize) {
        break;
      }
      const auto count =
          static_cast<std::int32_t>(std::min<std::int64_t>(image.packedSize - fed, chunkSize));
      if (inMemory != nullptr) {
        stream.next_in = inMemory + image.dataAt + fed;
      } else if (readExactly(image.dataAt + fed, chunk_.data(), count)) {
        stream.next_in = chunk_.data();
      } else {
        readFailed = true;
        break;
      }
      stream.avail_in = static_cast<uInt>(count);
      fed += count;
    }
    if (stream.avail_out == 0) {
      if (static_cast<std::int64_t>(stream.total_out) > maxImageBytes) {
        break;
      }
      checksum = past ? crc32(checksum, scratch_.data(), static_cast<uInt>(scratch_.size()))
                      : crc32(checksum, held_.get(), room);
      past = true;
      stream.next_out = scratch_.data();
      stream.avail_out = static_cast<uInt>(scratch_.size());
    }
    status = ::inflate(&stream, Z_NO_FLUSH);
  }
  const auto made = static_cast<std::int64_t>(stream.total_out);
  const unsigned char* lastPiece = past ? scratch_.data() : held_.get();
  const uInt lastPieceSize = past ? static_cast<uInt>(scratch_.size()) : room;
  checksum = crc32(checksum, lastPiece, lastPieceSize - stream.avail_out);
  inflateEnd(&stream);
  heldSize_ = std::min(made, image.size);
  if (readFailed) {
    return readError_ ? Problem::readFailed : Problem::damagedData;
  }
  if (status != Z_STREAM_END) {
    return Problem::damagedData;
  }
  if (made == image.size) {
    return Problem::none;
  }
  return checksum == image.crc ? Problem::sizesLie : Problem::damagedData;
}

void readInputs(Archive& archive, const char* zipName, ByteSource& file, Inputs& inputs) {
  const Problem opened = archive.open(file);
  if (opened == Problem::changed) {
    inputs.changed();
    return;
  }
  // A disk image whose first bytes happen to be a zip's is read as it is.
  if (opened != Problem::none && inputs.holdsADisk(file)) {
    inputs.asImage(file);
    return;
  }
  if (opened != Problem::none) {
    inputs.refused(opened, archive.readError());
    return;
  }
  bool readErrorSaid = false;
  for (std::int32_t index = 0; index < archive.imageCount(); ++index) {
    const std::string name = nameInZip(zipName, archive.imageName(index));
    Problem problem = Problem::none;
    ByteSource* image = archive.imageSource(index, problem);
    // What the zip held from there on is gone: no image of it is read after that.
    if (problem == Problem::changed) {
      inputs.changed();
      return;
    }
    if (image == nullptr) {
      inputs.unreadable(name, problem, archive.readError());
      readErrorSaid = readErrorSaid || problem == Problem::readFailed;
    } else {
      inputs.image(name, *image, index + 1 == archive.imageCount());
    }
  }
  if (archive.passedOver() && !readErrorSaid) {
    inputs.passedOver(archive.passedOver());
  }
}

}  // namespace zip
