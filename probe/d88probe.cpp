// d88probe: shows what a D88 file holds, image by image, and whether marlsplit would recognise
// each image or why not. Every figure comes from the reader's own calls.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "d88_file.h"
#include "disk_set.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "recognition.h"
#include "version.h"

namespace {

constexpr char usage[] = "Usage: d88probe [--tracks] FILE.d88\n";
constexpr char help[] =
    "Shows what a D88 file holds, image by image, and whether marlsplit recognises each image\n"
    "as a disk of the set, or why not. --tracks adds the sector IDs of every track.\n"
    "Options: --help, --version.\n";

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

// Printable ASCII as it is; any other byte, and the quote and backslash, escaped, so that a
// Shift_JIS name or a UTF-8 path cannot garble the terminal.
std::string escaped(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    char piece[8];
    if (byte == '"' || byte == '\\') {
      std::snprintf(piece, sizeof piece, "\\%c", byte);
    } else if (byte >= 0x20 && byte <= 0x7E) {
      std::snprintf(piece, sizeof piece, "%c", byte);
    } else {
      std::snprintf(piece, sizeof piece, "\\x%02X", byte);
    }
    result += piece;
  }
  return result;
}

void printQuoted(const char* text) {
  console::outf("\"%s\"", escaped(text).c_str());
}

void printRecognition(D88File& reader) {
  console::outf("  recognised: %s\n", recognition::ofSelectedImage(reader).c_str());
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
  console::outf("image %d: offset %d, size %d\n", index, reader.imageOffset(index),
                reader.imageSize());
  console::outf("  name: ");
  printQuoted(reader.imageName());
  console::outf("\n  media type: 0x%02X (%s)\n", reader.mediaType(),
                mediaTypeName(reader.mediaType()));
  printTrackCounts(reader);
  printRecognition(reader);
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

int probe(int argc, char* argv[]) {
  // Only these exact arguments are options; any other is a file name, "./--help" included.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    console::out(usage);
    console::out(help);
    return console::finish("d88probe") ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    console::outf("d88probe %s\n", marlsplitVersion);
    return console::finish("d88probe") ? 0 : 1;
  }
  const bool listTracks = argc == 3 && std::strcmp(argv[1], "--tracks") == 0;
  const bool plain = argc == 2 && std::strncmp(argv[1], "--", 2) != 0;
  if (!plain && !listTracks) {
    console::err(usage);
    return 1;
  }
  const char* path = argv[argc - 1];
  platform::FileSource input;
  if (input.open(path)) {
    console::errf("d88probe: cannot open %s\n", escaped(path).c_str());
    return 1;
  }
  D88File reader;
  reader.open(input);
  console::outf("file: ");
  printQuoted(path);
  console::outf(", %lld bytes, %d image%s\n", static_cast<long long>(reader.fileLength()),
                reader.imageCount(), reader.imageCount() == 1 ? "" : "s");
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    printImage(reader, index, listTracks);
  }
  printScanNotes(reader);
  return console::finish("d88probe") ? 0 : 1;
}

// The whole run, with the arguments as UTF-8. Started from Explorer, the window waits for
// Enter before it closes.
int run(int argc, char* argv[]) {
  console::prepare();
  const bool ownWindow = launch::startedFromExplorer();
  const int status = probe(argc, argv);
  if (ownWindow) {
    launch::waitForEnter();
  }
  return status;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(run)
