#include "probe/listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/shift_jis.h"
#include "console/utf8.h"
#include "disks/disk_images.h"
#include "texts/english.h"

namespace {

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
  if (text[0] >= 0x20 && text[0] <= 0x7E) {
    return 1;
  }
  char32_t point = 0;
  const std::size_t length = decodeUtf8(text, point);
  return length > 0 && point >= 0xA0 ? length : 0;
}

// An image name, Shift_JIS bytes, quoted: decoded for a person, each byte that is no character
// escaped.
void printImageName(const std::string& name, Reader reader) {
  if (reader == Reader::script) {
    console::outf("\"%s\"", escaped(name.c_str()).c_str());
    return;
  }
  std::string shown = "\"";
  for (const char* p = name.c_str(); *p != '\0'; ++p) {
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
  console::outUtf8(shiftJis::toUtf8(shown + "\"").c_str());
}

// What holds the images, where it is not a D88 file, as the first line names it.
const char* containerWords(const char* container) {
  static constexpr const char* words[][2] = {{"imd", "an ImageDisk file, "},
                                             {"raw", "raw sector images, "},
                                             {"scp", "a SuperCard Pro capture of "},
                                             {"hfe", "an HFE capture of "}};
  for (const auto& [code, said] : words) {
    if (std::strcmp(container, code) == 0) {
      return said;
    }
  }
  return "";
}

// The first line: the file's name, its length and how many images the scan finds in it; an
// archive is said to be one first, as what a scan makes of it follows.
void printFileLine(const FileFacts& facts, Reader reader) {
  const int count = static_cast<int>(facts.images.size());
  const char* plural = count == 1 ? "" : "s";
  console::outUtf8(("file: \"" + shownPath(facts.path, reader) + "\"").c_str());
  if (facts.archiveKind != nullptr) {
    console::outf(", %lld bytes, %s: extract the .d88 files from it first\n",
                  static_cast<long long>(facts.size), facts.archiveKind);
    console::outf("read as D88 images all the same: %d image%s\n", count, plural);
  } else {
    // Each revolution of a capture is an image.
    console::outf(
        ", %lld bytes, %s%d %s%s%s\n", static_cast<long long>(facts.size),
        containerWords(facts.container), count, DiskImages::isFluxCapture(facts.container) ? "revolution" : "image",
        plural, DiskImages::isFluxCapture(facts.container) ? (count == 1 ? ", an image" : ", each an image") : "");
  }
}

// For a disk of the set: how many files marlsplit cuts from it and which of them the image
// does not hold whole, with the sectors it lacks.
void printFiles(const ImageFacts& image) {
  if (image.files.empty()) {
    return;
  }
  const int files = static_cast<int>(image.files.size());
  if (image.notWhole.empty()) {
    console::outf("  files: %d, all whole\n", files);
  } else {
    console::outf("  files: %d, %d not whole: %s\n", files, image.filesNotWhole(),
                  image.notWhole.c_str());
  }
  if (!image.deletedData.empty()) {
    console::outf("  deleted data, no damage: %s\n", image.deletedData.c_str());
  }
}

// Whether marlsplit would recognise the image, or why not: for a person in plain words first,
// each on a line of its own.
void printRecognition(const ImageFacts& image, std::int32_t index, Reader reader) {
  if (reader == Reader::script || image.isDiskOfSet()) {
    console::outf("  recognised: %s\n", recognition::describe(image.reason).c_str());
    return;
  }
  console::out("  recognised: no\n");
  for (const std::string& line : whyNotInWords(image, index, reader)) {
    console::out(("    " + line + "\n").c_str());
  }
}

void printImage(FileProbe& probe, std::int32_t index, Reader reader) {
  const ImageFacts& image = probe.facts().images[static_cast<std::size_t>(index)];
  console::outf("image %d: offset %u, size %u\n", index, image.offset, image.size);
  console::outf("  name: ");
  printImageName(image.name, reader);
  console::outf("\n  media type: 0x%02X (%s)\n", image.mediaType, mediaTypeName(image.mediaType));
  console::outf("  tracks: %d present, %d outside the image\n", image.tracksPresent,
                image.tracksOutside);
  printRecognition(image, index, reader);
  printFiles(image);
  probe.showTracks(index, [](const TrackRecords& track) {
    console::outf("  track %d: %s\n", track.track,
                  recognition::describeRecords(track.records).c_str());
  });
}

// Whether two images are copies of one empty image: no track, and the same header fields.
bool sameEmptyImage(const ImageFacts& a, const ImageFacts& b) {
  return a.isEmpty() && b.isEmpty() && a.size == b.size && a.name == b.name &&
         a.mediaType == b.mediaType &&
         recognition::describe(a.reason) == recognition::describe(b.reason);
}

// The index past the run of copies of one empty image that starts at `first`.
std::size_t endOfEmptyRun(const std::vector<ImageFacts>& images, std::size_t first) {
  std::size_t end = first + 1;
  while (end < images.size() && sameEmptyImage(images[first], images[end])) {
    ++end;
  }
  return end;
}

// A run of copies of one empty image, as a file padded after its images lists them: one line.
void printEmptyRun(const std::vector<ImageFacts>& images, std::size_t first, std::size_t end,
                   Reader reader) {
  console::outf("images %d to %d: %d copies of one empty image (size %u, name ",
                static_cast<int>(first), static_cast<int>(end - 1), static_cast<int>(end - first),
                images[first].size);
  printImageName(images[first].name, reader);
  console::outf(", no tracks), offsets %u to %u\n", images[first].offset, images[end - 1].offset);
}

void printImages(FileProbe& probe, Reader reader) {
  const std::vector<ImageFacts>& images = probe.facts().images;
  for (std::size_t index = 0; index < images.size();) {
    const std::size_t end = endOfEmptyRun(images, index);
    if (end - index > 1) {
      printEmptyRun(images, index, end, reader);
    } else {
      printImage(probe, static_cast<std::int32_t>(index), reader);
    }
    index = end;
  }
}

}  // namespace

std::vector<std::string> scanNotesInWords(const FileFacts& facts) {
  const d88::ScanNotes& notes = facts.notes;
  std::vector<std::string> words;
  char text[160];
  if (notes.zeroSizeImage >= 0) {
    std::snprintf(text, sizeof text,
                  "image %d has an image-size field of 0, so the scan finds it again and again at "
                  "offset %u",
                  notes.zeroSizeImage, static_cast<std::uint32_t>(notes.zeroSizeOffset));
    words.push_back(text);
  }
  for (const d88::ScanNotes::Overrun& overrun : notes.overruns) {
    std::snprintf(text, sizeof text, "image %d runs past the end of the file by %lld bytes",
                  overrun.image, static_cast<long long>(overrun.bytes));
    words.push_back(text);
  }
  if (facts.unreadImagesAt >= 0) {
    std::snprintf(text, sizeof text,
                  "the file goes on past 2 GiB; images from offset %lld on are not read",
                  static_cast<long long>(facts.unreadImagesAt));
    words.push_back(text);
  }
  if (notes.notD88) {
    words.push_back("no image: the file does not begin with a D88 image header");
  } else if (notes.imageCount == 0) {
    std::snprintf(text, sizeof text,
                  "no image: the file's %lld bytes are too few for an image header",
                  static_cast<long long>(notes.fileLength));
    words.push_back(text);
  } else if (notes.moreImagesAt >= 0) {
    std::snprintf(text, sizeof text,
                  "more than 64 images: only the first 64 are read; more start at offset %lld",
                  static_cast<long long>(notes.moreImagesAt));
    words.push_back(text);
  } else if (notes.trailingBytes > 0) {
    std::snprintf(text, sizeof text,
                  "%lld trailing bytes after the last image, too few for an image header",
                  static_cast<long long>(notes.trailingBytes));
    words.push_back(text);
  }
  return words;
}

void printListing(FileProbe& probe, Reader reader) {
  const FileFacts& facts = probe.facts();
  printFileLine(facts, reader);
  printImages(probe, reader);
  for (const std::string& note : scanNotesInWords(facts)) {
    console::outf("note: %s\n", note.c_str());
  }
}

bool checkReadInFull(const FileFacts& facts, Reader reader) {
  if (!facts.readError) {
    return true;
  }
  console::errUtf8f(english::probeCannotRead, shownPath(facts.path, reader).c_str(),
                    facts.readError.default_error_condition().message().c_str());
  return false;
}

std::string escaped(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    result += isPlainAscii(byte) ? std::string(1, *p) : escape(byte);
  }
  return result;
}

std::string shownPath(const std::string& path, Reader reader) {
  if (reader == Reader::script) {
    return escaped(path.c_str());
  }
  std::string shown;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(path.c_str());
  while (*text != 0) {
    const std::size_t length = printableUtf8Length(text);
    shown += length > 0 ? std::string(reinterpret_cast<const char*>(text), length) : escape(*text);
    text += length > 0 ? length : 1;
  }
  return shown;
}
