/*
 * Finds the container of an input and a reader for it, through a table of function pointers.
 * Readers::open reads the first bytes, lets every row bid on them, then tries the rows from the
 * surest bid down, keeping those whose readers accept the input. Between several at one level the
 * images decide, or else the table's order. The winner's index stays in opened_, on which row()
 * and images() rest until the next open. A reader is made once and used again for later inputs.
 */
#include "run/containers.h"

#include <cctype>
#include <cstring>

#include "cutter/recognition.h"
#include "d88/d88_file.h"
#include "d88/d88_format.h"
#include "flux/hfe_file.h"
#include "flux/scp_file.h"
#include "images/image_reader.h"
#include "imd/imd_file.h"
#include "imd/imd_format.h"
#include "raw/raw_images.h"
#include "texts/english.h"

namespace containers {

namespace {

template <typename Reader>
std::unique_ptr<DiskImages> make() {
  return std::unique_ptr<DiskImages>(new Reader);
}

// Every reader of the programs' rows opens its input the one way.
bool open(DiskImages& reader, ByteSource& input) {
  // The cast is unchecked: it holds for a reader derived from ImageReader, so a row with any other
  // kind needs an open of its own.
  return static_cast<ImageReader&>(reader).open(input);
}

// Of any container but D88, the scan notes only its length and images.
d88::ScanNotes plainNotes(const DiskImages& reader) {
  d88::ScanNotes notes;
  notes.fileLength = reader.fileLength();
  notes.imageCount = reader.imageCount();
  return notes;
}

d88::ScanNotes d88Notes(const DiskImages& reader) {
  // A row must pair this with make<D88File>, as nothing checks the type at run time.
  return d88::scanNotes(static_cast<const D88File&>(reader));
}

d88::ScanNotes rawNotes(const DiskImages& reader) {
  d88::ScanNotes notes = plainNotes(reader);
  notes.moreImagesAt = static_cast<const RawImages&>(reader).moreImagesAt();
  return notes;
}

bool opensWith(const Opening& opening, const unsigned char* signature, std::int32_t size) {
  // The count is tested first, as bytes past it are not the input's.
  return opening.got >= size &&
         std::memcmp(opening.bytes, signature, static_cast<std::size_t>(size)) == 0;
}

// A D88 file by its headers; any other file too, as the default, which then holds no image.
Bid d88Bid(ByteSource& input, const Opening& opening) {
  if (opening.got < d88::headerSize) {
    return byDefault;
  }
  if (d88::isD88Header(opening.bytes, opening.length)) {
    return byShape;
  }
  const std::int64_t next = d88::nextImageAt(opening.bytes);
  unsigned char following[d88::headerSize];
  // The second header counts when it lies past the first and can be read whole; otherwise null is
  // passed, as when next equals the length.
  const bool read = next >= d88::headerSize && next < opening.length &&
                    input.readAt(next, following, d88::headerSize) == d88::headerSize;
  return d88::opensD88Images(opening.bytes, read ? following : nullptr, opening.length) ? byShape
                                                                                        : byDefault;
}

Bid imdBid(ByteSource&, const Opening& opening) {
  return opensWith(opening, imd::signature, imd::signatureSize) ? bySignature : notMine;
}

// Raw images of the set by their size alone: where the file also opens with a D88 header, the
// reading that holds a disk of the set settles it.
Bid rawBid(ByteSource&, const Opening& opening) {
  return RawImages::isRawSize(opening.length) ? byShape : notMine;
}

Bid scpBid(ByteSource&, const Opening& opening) {
  return opening.got >= ScpFile::signatureSize && ScpFile::isScp(opening.bytes) ? bySignature
                                                                                : notMine;
}

Bid hfeBid(ByteSource&, const Opening& opening) {
  return opening.got >= HfeFile::signatureSize && HfeFile::isHfe(opening.bytes) ? bySignature
                                                                                : notMine;
}

// D88 must stay first: the constructor and the last resort of Readers::open use row 0. There may
// be at most maxRows rows, the size of the arrays indexed by row.
const Row programsRows[] = {
    {{"d88", {".d88", ".d77"}, false, ""}, d88Bid, make<D88File>, open, d88Notes},
    {{"imd", {".imd", nullptr}, false, english::listing::imdFile},
     imdBid,
     make<ImdFile>,
     open,
     plainNotes},
    {{"raw", {".img", nullptr}, false, english::listing::rawImages},
     rawBid,
     make<RawImages>,
     open,
     rawNotes},
    {{"scp", {".scp", nullptr}, true, english::listing::scpCapture},
     scpBid,
     make<ScpFile>,
     open,
     plainNotes},
    {{"hfe", {".hfe", nullptr}, true, english::listing::hfeCapture},
     hfeBid,
     make<HfeFile>,
     open,
     plainNotes},
};

bool endsWith(const char* name, const char* ending) {
  const std::size_t nameLength = std::strlen(name);
  const std::size_t endingLength = std::strlen(ending);
  if (nameLength < endingLength) {
    return false;
  }
  const char* tail = name + nameLength - endingLength;
  for (std::size_t i = 0; i < endingLength; ++i) {
    // Only the name is lowered, so endings must be in lower case: DISK.D88 ends as .d88. The cast
    // keeps a negative char from tolower, where it is undefined.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

Table programsTable() {
  return {programsRows, static_cast<std::int32_t>(sizeof programsRows / sizeof programsRows[0])};
}

const Row* rowOf(const Table& table, const char* code) {
  for (std::int32_t row = 0; row < table.count; ++row) {
    if (std::strcmp(table.rows[row].kind.code, code) == 0) {
      return &table.rows[row];
    }
  }
  return nullptr;
}

bool hasImageEnding(const Table& table, const char* name) {
  for (std::int32_t row = 0; row < table.count; ++row) {
    for (const char* ending : table.rows[row].kind.endings) {
      if (ending != nullptr && endsWith(name, ending)) {
        return true;
      }
    }
  }
  return false;
}

std::uint32_t disksOf(DiskImages& images) {
  std::uint32_t found = 0;
  for (std::int32_t index = 0; index < images.imageCount(); ++index) {
    images.selectImage(index);
    const recognition::Reason reason = recognition::ofImage(images);
    if (reason.isRecognised()) {
      // Disks 0 and 2 give 1 | 4 = 5, and a disk met twice sets its bit once. The scan leaves the
      // last image selected.
      found |= 1u << reason.number;
    }
  }
  return found;
}

Readers::Readers(Table table) : table_(table) {
  // Made at once so that images() has a reader to give before any input is opened, opened_ being
  // 0.
  readers_[0] = table_.rows[0].make();
}

Readers::~Readers() = default;

bool Readers::openRow(std::int32_t row, ByteSource& input) {
  if (!readers_[row]) {
    readers_[row] = table_.rows[row].make();
  }
  return table_.rows[row].open(*readers_[row], input);
}

// Of the rows that took the input, the first whose images hold a disk of the set, else the
// first.
std::int32_t Readers::chosen(const std::int32_t* candidates, std::int32_t count) {
  // A lone candidate skips the loop, as scanning its images could not change the answer.
  for (std::int32_t i = 0; count > 1 && i < count; ++i) {
    if (disksOf(*readers_[candidates[i]]) != 0) {
      return candidates[i];
    }
  }
  return candidates[0];
}

DiskImages& Readers::open(ByteSource& input) {
  Opening opening{};
  opening.length = input.length();
  const std::int32_t got = input.readAt(0, opening.bytes, Opening::size);
  opening.got = got > 0 ? got : 0;
  Bid bids[maxRows] = {};
  for (std::int32_t row = 0; row < table_.count; ++row) {
    bids[row] = table_.rows[row].bid(input, opening);
  }
  // A lower level is tried only when no reader above it took the input: a file whose signature
  // matches but whose reader refuses it goes on to the shape bids, then to the default.
  for (std::int32_t level = bySignature; level > notMine; --level) {
    std::int32_t taken[maxRows];
    std::int32_t count = 0;
    for (std::int32_t row = 0; row < table_.count; ++row) {
      if (bids[row] == level && openRow(row, input)) {
        taken[count++] = row;
      }
    }
    if (count > 0) {
      opened_ = chosen(taken, count);
      return images();
    }
  }
  return openAs(table_.rows[0], input);
}

DiskImages& Readers::openAs(const Row& row, ByteSource& input) {
  // The row must be an element of this table's own array, not a copy, for the subtraction to give
  // its index.
  opened_ = static_cast<std::int32_t>(&row - table_.rows);
  openRow(opened_, input);
  return images();
}

}  // namespace containers
