#include "listing.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogue.h"
#include "console.h"
#include "cut.h"
#include "damage_report.h"
#include "disk_set.h"
#include "file_kind.h"
#include "recognition.h"
#include "shift_jis.h"

namespace {

// The runs of the files a disk's catalogue reads, each read as marlsplit reads it.
PieceBuffer pieceBuffer;

const char* mediaTypeName(std::int32_t type) {
  switch (type) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default:
      return "unknown";
  }
}

// A byte as the escape that shows it: \xNN, or \" and \\ for the quote and the backslash.
std::string escape(unsigned char byte) {
  char piece[8];
  if (byte == '"' || byte == '\\') {
    std::snprintf(piece, sizeof piece, "\\%c", byte);
  } else {
    std::snprintf(piece, sizeof piece, "\\x%02X", byte);
  }
  return piece;
}

bool isPlainAscii(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
}

// The length of the UTF-8 character of a printable code point at `text`, or 0 when the bytes
// there are not one (a control character, a malformed or overlong sequence, a surrogate).
std::size_t printableUtf8Length(const unsigned char* text) {
  if (isPlainAscii(text[0])) {
    return 1;
  }
  std::size_t length = 0;
  char32_t point = 0;
  if (text[0] >= 0xC2 && text[0] <= 0xDF) {
    length = 2;
    point = text[0] & 0x1Fu;
  } else if (text[0] >= 0xE0 && text[0] <= 0xEF) {
    length = 3;
    point = text[0] & 0x0Fu;
  } else if (text[0] >= 0xF0 && text[0] <= 0xF4) {
    length = 4;
    point = text[0] & 0x07u;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0u) != 0x80u) {
      return 0;
    }
    point = point << 6 | (text[i] & 0x3Fu);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool shown = point >= smallest[length] && point >= 0xA0 && point <= 0x10FFFF &&
                     (point < 0xD800 || point > 0xDFFF);
  return shown ? length : 0;
}

// A file name, as given (UTF-8), quoted: as it is where the reader shows text, each byte that
// is no printable character escaped.
void printPath(const char* path) {
  if (!console::showsUnicode()) {
    console::outf("\"%s\"", escaped(path).c_str());
    return;
  }
  std::string shown = "\"";
  const unsigned char* text = reinterpret_cast<const unsigned char*>(path);
  while (*text != 0) {
    const std::size_t length = printableUtf8Length(text);
    shown += length > 0 ? std::string(reinterpret_cast<const char*>(text), length) : escape(*text);
    text += length > 0 ? length : 1;
  }
  console::outUtf8((shown + "\"").c_str());
}

// An image name, Shift_JIS bytes, quoted: decoded where the reader shows text, each byte that
// is no character escaped.
void printImageName(const char* name) {
  if (!console::showsUnicode()) {
    console::outf("\"%s\"", escaped(name).c_str());
    return;
  }
  std::string shown = "\"";
  for (const char* p = name; *p != '\0'; ++p) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    const unsigned char next = static_cast<unsigned char>(p[1]);
    if (next != 0 && shiftJis::isDoubleByteCharacter(byte, next)) {
      shown += std::string(p, 2);
      ++p;
    } else if (shiftJis::isSingleByteCharacter(byte) && byte != '"' && byte != '\\') {
      shown += *p;
    } else {
      shown += escape(byte);
    }
  }
  // Shift_JIS bytes: the console converts them as it converts every line of the programs.
  console::out((shown + "\"").c_str());
}

void printRecognition(D88File& reader) {
  console::outf("  recognised: %s\n", recognition::ofSelectedImage(reader).c_str());
}

// For a disk of the set: how many files marlsplit cuts from it and which of them the image
// does not hold whole, with the sectors it lacks.
void printFiles(D88File& reader) {
  const std::int32_t diskNumber = diskSet::readDiskNumber(reader);
  if (diskNumber < 0 || diskNumber > diskSet::highestCutDisk) {
    return;
  }
  DamageReport report;
  cutDisk(reader, diskNumber, pieceBuffer, report);
  if (report.notWholeCount() == 0) {
    console::outf("  files: %d, all whole\n", report.files());
  } else {
    console::outf("  files: %d, %d not whole: %s\n", report.files(), report.notWholeCount(),
                  report.notWhole().c_str());
  }
  if (!report.deletedData().empty()) {
    console::outf("  deleted data, no damage: %s\n", report.deletedData().c_str());
  }
}

void printTrackCounts(D88File& reader) {
  std::int32_t present = 0;
  std::int32_t outside = 0;
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    const std::int32_t offset = reader.trackOffset(track);
    present += offset != 0 ? 1 : 0;
    outside += offset != 0 && !recognition::isInsideImage(reader, offset) ? 1 : 0;
  }
  console::outf("  tracks: %d present, %d outside the image\n", present, outside);
}

void printTracks(D88File& reader) {
  for (std::int32_t track = 0; track < d88::trackCount; ++track) {
    if (reader.trackOffset(track) != 0) {
      console::outf("  track %d: %s\n", track, recognition::trackIds(reader, track).c_str());
    }
  }
}

void printImage(D88File& reader, std::int32_t index, bool listTracks) {
  reader.selectImage(index);
  // Offsets and sizes are unsigned fields of the format.
  console::outf("image %d: offset %u, size %u\n", index,
                static_cast<unsigned>(reader.imageOffset(index)),
                static_cast<unsigned>(reader.imageSize()));
  console::outf("  name: ");
  printImageName(reader.imageName());
  console::outf("\n  media type: 0x%02X (%s)\n", reader.mediaType(),
                mediaTypeName(reader.mediaType()));
  printTrackCounts(reader);
  printRecognition(reader);
  printFiles(reader);
  if (listTracks) {
    printTracks(reader);
  }
}

// What the scan of the whole file shows: images that run past its end or repeat themselves,
// bytes after the last image, images beyond the 64 that are read.
void printScanNotes(D88File& reader) {
  const std::int32_t count = reader.imageCount();
  const std::int64_t length = reader.fileLength();
  bool repeats = false;
  for (std::int32_t index = 0; index < count; ++index) {
    reader.selectImage(index);
    const std::int64_t end = std::int64_t{reader.imageOffset(index)} + reader.imageSize();
    if (reader.imageSize() == 0 && !repeats) {
      repeats = true;
      console::outf(
          "note: image %d has an image-size field of 0, so the scan finds it again and "
          "again at offset %d\n",
          index, reader.imageOffset(index));
    } else if (end > length) {
      console::outf("note: image %d runs past the end of the file by %lld bytes\n", index,
                    static_cast<long long>(end - length));
    }
  }
  if (reader.imagesPastReach()) {
    console::outf("note: the file goes on past 2 GiB; images from offset %lld on are not read\n",
                  static_cast<long long>(reader.scanEnd()));
  }
  if (count == 0) {
    console::outf("note: %s\n", recognition::noImage(length).c_str());
    return;
  }
  reader.selectImage(count - 1);
  const std::int64_t next = std::int64_t{reader.imageOffset(count - 1)} + reader.imageSize();
  if (count == d88::maxImages && !repeats && next >= 0 && next + d88::headerSize <= length) {
    console::outf(
        "note: more than 64 images: only the first 64 are read; more start at offset "
        "%lld\n",
        static_cast<long long>(next));
  } else if (next >= 0 && next < length && next + d88::headerSize > length) {
    console::outf("note: %lld trailing bytes after the last image, too few for an image header\n",
                  static_cast<long long>(length - next));
  }
}

// Whether any image of the file is a disk of the set.
bool holdsADisk(D88File& reader) {
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    reader.selectImage(index);
    if (diskSet::isDiskOfSet(diskSet::readDiskNumber(reader))) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool listInput(const char* path, ByteSource& input, bool listTracks) {
  D88File reader;
  reader.open(input);
  console::outf("file: ");
  printPath(path);
  // An archive of the set, say, is said to be one first: what a scan makes of it follows.
  const char* kind = holdsADisk(reader) ? nullptr : archiveKindOf(input);
  if (kind != nullptr) {
    console::outf(", %lld bytes, %s: extract the .d88 files from it first\n",
                  static_cast<long long>(reader.fileLength()), kind);
    console::outf("read as D88 images all the same: %d image%s\n", reader.imageCount(),
                  reader.imageCount() == 1 ? "" : "s");
  } else {
    console::outf(", %lld bytes, %d image%s\n", static_cast<long long>(reader.fileLength()),
                  reader.imageCount(), reader.imageCount() == 1 ? "" : "s");
  }
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    printImage(reader, index, listTracks);
  }
  printScanNotes(reader);
  if (reader.readError()) {
    console::errf("d88probe: cannot read %s: %s\n", escaped(path).c_str(),
                  reader.readErrorReason().default_error_condition().message().c_str());
    return false;
  }
  return true;
}

std::string escaped(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    result += isPlainAscii(byte) ? std::string(1, *p) : escape(byte);
  }
  return result;
}
