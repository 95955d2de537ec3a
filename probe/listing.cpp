#include "probe/listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shift_jis.h"
#include "console/utf8.h"
#include "cutter/damage.h"
#include "images/disk_images.h"
#include "run/containers.h"
#include "texts/english.h"
#include "texts/formatted.h"

namespace {

const char* mediaTypeName(std::int32_t type) {
  switch (type) {
    case mediaType::type2D:
      return "2D";
    case mediaType::type2DD:
      return "2DD";
    case mediaType::type2HD:
      return "2HD";
    case mediaType::type1D:
      return "1D";
    case mediaType::type1DD:
      return "1DD";
    default:
      return english::listing::unknownMedia;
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
  const containers::Row* row = containers::rowOf(containers::programsTable(), container);
  return row != nullptr ? row->kind.words : "";
}

// The first line: the file's name, its length and how many images the scan finds in it; an
// archive is said to be one first, as what a scan makes of it follows.
void printFileLine(const FileFacts& facts, Reader reader) {
  const int count = static_cast<int>(facts.images.size());
  const char* plural = count == 1 ? "" : "s";
  console::outUtf8(
      texts::formatted(english::listing::file, shownPath(facts.path, reader).c_str()).c_str());
  if (facts.archiveKind != nullptr) {
    console::outf(english::listing::archivedFile, static_cast<long long>(facts.size),
                  facts.archiveKind);
    console::outf(english::listing::readAsImages, count, plural);
  } else {
    // Each revolution of a capture is an image.
    const bool capture = facts.isCapture();
    console::outf(english::listing::heldImages, static_cast<long long>(facts.size),
                  containerWords(facts.container), count,
                  capture ? english::listing::revolution : english::listing::image, plural,
                  !capture     ? ""
                  : count == 1 ? english::listing::oneRevolutionImage
                               : english::listing::eachRevolutionImage);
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
    console::outf(english::listing::filesWhole, files);
  } else {
    console::outf(english::listing::filesNotWhole, files, image.filesNotWhole(),
                  image.notWhole.c_str());
  }
  if (!image.deletedData.empty()) {
    console::outf(english::listing::deletedData, image.deletedData.c_str());
  }
  if (!image.readsDiffer.empty()) {
    // The inputs' names as given.
    console::outUtf8(
        texts::formatted(english::listing::readsDiffer, image.readsDiffer.c_str()).c_str());
  }
}

// Whether marlsplit would recognise the image, or why not: for a person in plain words first,
// each on a line of its own; a revolution of a capture cut off (`capture`) is said to be cut off.
void printRecognition(const ImageFacts& image, std::int32_t index, Reader reader,
                      const CaptureExtent& capture) {
  if (reader == Reader::script || image.isDiskOfSet()) {
    console::outf(english::listing::recognised, recognition::describe(image.reason).c_str());
    return;
  }
  console::out(english::listing::notRecognised);
  for (const std::string& line : whyNotInWords(image, index, reader, capture)) {
    console::out(("    " + line + "\n").c_str());
  }
}

void printImage(FileProbe& probe, std::int32_t index, Reader reader) {
  const ImageFacts& image = probe.facts().images[static_cast<std::size_t>(index)];
  console::outf(english::listing::imageLine, index, image.offset, image.size);
  console::out(english::listing::name);
  printImageName(image.name, reader);
  console::outf(english::listing::mediaType, image.mediaType, mediaTypeName(image.mediaType));
  console::outf(english::listing::tracks, image.tracksPresent, image.tracksOutside);
  printRecognition(image, index, reader, probe.facts().capture.extent);
  printFiles(image);
  // A capture's tracks are listed revolution by revolution after its images.
  if (probe.facts().isCapture()) {
    return;
  }
  probe.showTracks(index, [](const TrackRecords& track) {
    console::outf(english::listing::track, track.track,
                  recognition::describeRecords(track.records).c_str());
  });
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
  console::outf(english::listing::emptyRun, static_cast<int>(first), static_cast<int>(end - 1),
                static_cast<int>(end - first), images[first].size);
  printImageName(images[first].name, reader);
  console::outf(english::listing::emptyRunEnd, images[first].offset, images[end - 1].offset);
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

// Revolutions in words, counted from 1 as capture programs count them: "revolution 2",
// "revolutions 1 and 3", "revolutions 1, 2 and 4".
std::string revolutionsInWords(const Revolutions& revolutions) {
  const std::vector<std::int32_t> numbers = revolutionNumbers(revolutions);
  std::string text =
      numbers.size() == 1 ? english::listing::oneRevolution : english::listing::severalRevolutions;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += (i == 0                    ? ""
             : i + 1 == numbers.size() ? english::listing::lastJoined
                                       : ", ") +
            std::to_string(numbers[i]);
  }
  return text;
}

// A range of measures in words: "250.0 kbit/s", or "249.8 to 250.2 kbit/s" where they differ.
std::string rangeInWords(double lowest, double highest, const char* unit) {
  char low[32], high[32];
  std::snprintf(low, sizeof low, "%.1f", lowest);
  std::snprintf(high, sizeof high, "%.1f", highest);
  return std::strcmp(low, high) == 0
             ? texts::formatted(english::listing::measure, low, unit)
             : texts::formatted(english::listing::measureRange, low, high, unit);
}

// A read of a sector on a --tracks line: its ID, and what was wrong with it, or that it was
// marked deleted.
std::string sectorReadInWords(const SectorSeen& read) {
  std::string text =
      recognition::describeRecords({{read.id[0], read.id[1], read.id[2], read.id[3]}});
  if (read.status == sectorStatus::deletedData) {
    return texts::formatted(english::listing::deletedRead, text.c_str());
  }
  return sectorStatus::isMarkedBad(read.status)
             ? texts::formatted(english::listing::markedRead, text.c_str(),
                                markName(read.status).c_str())
             : text;
}

// With the tracks asked for, each revolution of each capture track on a line: its data rate and
// length, and every sector it read.
void printCaptureTracks(const CaptureFacts& capture) {
  for (const CaptureTrack& track : capture.tracks) {
    for (std::size_t index = 0; index < track.revolutions.size(); ++index) {
      const RevolutionRead& read = track.revolutions[index];
      std::string text;
      if (read.timing.bitRate > 0.0) {
        text += rangeInWords(read.timing.bitRate / 1000.0, read.timing.bitRate / 1000.0, "kbit/s");
      }
      if (read.timing.milliseconds > 0.0) {
        text += (text.empty() ? "" : ", ") +
                rangeInWords(read.timing.milliseconds, read.timing.milliseconds, "ms");
      }
      std::string sectors;
      for (const SectorSeen& sector : read.sectors) {
        sectors += (sectors.empty() ? "" : ", ") + sectorReadInWords(sector);
      }
      console::outf(english::listing::captureTrack, track.entry,
                    revolutionNumber(static_cast<std::int32_t>(index)), text.c_str(),
                    text.empty() ? "" : ": ",
                    sectors.empty() ? english::listing::noSectors : sectors.c_str());
    }
  }
}

// What a capture's revolutions read: the summary, each sector not every revolution read good
// and alike, the capture tracks with no sector, and with the tracks asked for, every revolution.
void printCapture(const FileFacts& facts) {
  const CaptureFacts& capture = facts.capture;
  console::outf(english::listing::capture, captureInWords(capture).c_str());
  console::outf(english::listing::captureSectors, captureSectorsInWords(capture).c_str());
  for (const CaptureTrack& track : capture.tracks) {
    for (const CaptureSector& sector : track.sectors) {
      if (!track.isSteady(sector)) {
        console::outf(english::listing::unsteadySector,
                      captureSectorInWords(track, sector).c_str());
      }
    }
  }
  if (!capture.emptyTracks.empty()) {
    std::string numbers;
    for (const std::int32_t entry : capture.emptyTracks) {
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(entry);
    }
    console::outf(english::listing::emptyCaptureTracks, numbers.c_str());
  }
  if (facts.withTracks) {
    printCaptureTracks(capture);
  }
}

}  // namespace

std::string captureSectorInWords(const CaptureTrack& track, const CaptureSector& sector) {
  const SectorGap place = sector.place();
  std::string text = describeSectors(&place, 1);
  if (place.track != track.entry) {
    text += texts::formatted(english::listing::onCaptureTrack, track.entry);
  }
  text +=
      sector.goodIn.none() ? english::listing::goodInNone
      : sector.goodIn == track.revolutionsRead()
          ? english::listing::goodInEvery
          : texts::formatted(english::listing::goodIn, revolutionsInWords(sector.goodIn).c_str());
  if (sector.badIn.any()) {
    text += texts::formatted(english::listing::badIn, markName(sector.badStatus).c_str(),
                             revolutionsInWords(sector.badIn).c_str());
  }
  if (track.notFoundIn(sector).any()) {
    text += texts::formatted(english::listing::notFoundIn,
                             revolutionsInWords(track.notFoundIn(sector)).c_str());
  }
  if (sector.goodReadsDiffer) {
    text += english::listing::goodReadsDiffer;
  }
  return sector.badReadsDiffer ? text + english::listing::badReadsDiffer : text;
}

std::string captureInWords(const CaptureFacts& capture) {
  const int tracks = static_cast<int>(capture.tracks.size());
  std::string text =
      texts::formatted(english::listing::tracksWithSectors, tracks, tracks == 1 ? "" : "s");
  if (capture.highestRate > 0.0) {
    text += texts::formatted(
        english::listing::readAt,
        rangeInWords(capture.lowestRate / 1000.0, capture.highestRate / 1000.0, "kbit/s").c_str());
  }
  if (capture.longestRevolution > 0.0) {
    const std::string rpm = texts::formatted(
        english::listing::rpm, 120000.0 / (capture.shortestRevolution + capture.longestRevolution));
    text += texts::formatted(
        english::listing::revolutionsOf,
        rangeInWords(capture.shortestRevolution, capture.longestRevolution, "ms").c_str(),
        rpm.c_str());
  }
  return text;
}

std::string captureSectorsInWords(const CaptureFacts& capture) {
  const std::int32_t all = capture.sectorsGoodInAll(), some = capture.sectorsGoodInSome(),
                     none = capture.sectorsGoodInNone();
  if (some == 0 && none == 0) {
    return texts::formatted(english::listing::sectorsGoodInEvery, all);
  }
  return texts::formatted(english::listing::sectorsGoodInSome, all + some + none, all, some, none);
}

std::vector<std::string> scanNotesInWords(const FileFacts& facts) {
  const d88::ScanNotes& notes = facts.notes;
  std::vector<std::string> words;
  if (notes.zeroSizeImage >= 0) {
    words.push_back(texts::formatted(english::listing::zeroSizeImage, notes.zeroSizeImage,
                                     static_cast<std::uint32_t>(notes.zeroSizeOffset)));
  }
  for (const d88::ScanNotes::Overrun& overrun : notes.overruns) {
    words.push_back(texts::formatted(english::listing::overrun, overrun.image,
                                     static_cast<long long>(overrun.bytes)));
  }
  if (facts.unreadImagesAt >= 0) {
    words.push_back(texts::formatted(english::listing::pastReach,
                                     static_cast<long long>(facts.unreadImagesAt)));
  }
  if (facts.capture.failsItsChecksum) {
    words.push_back(english::listing::failsChecksum);
  }
  const CaptureExtent& extent = facts.capture.extent;
  if (extent.isCutOff() && extent.heldAsRange()) {
    words.push_back(texts::formatted(english::listing::captureCutOff, extent.lowestHeld,
                                     extent.highestHeld, extent.listed));
  } else if (extent.isCutOff()) {
    words.push_back(
        texts::formatted(english::listing::captureCutOffCounted, extent.held, extent.listed));
  }
  if (facts.capture.readInPart) {
    words.push_back(english::listing::readInPart);
  }
  if (notes.notD88) {
    words.push_back(english::listing::notD88);
  } else if (notes.imageCount == 0) {
    words.push_back(
        texts::formatted(english::listing::tooShort, static_cast<long long>(notes.fileLength)));
  } else if (notes.moreImagesAt >= 0) {
    words.push_back(
        texts::formatted(english::listing::moreImages, static_cast<long long>(notes.moreImagesAt)));
  } else if (notes.trailingBytes > 0) {
    words.push_back(texts::formatted(english::listing::trailingBytes,
                                     static_cast<long long>(notes.trailingBytes)));
  }
  return words;
}

void printListing(FileProbe& probe, Reader reader) {
  const FileFacts& facts = probe.facts();
  printFileLine(facts, reader);
  printImages(probe, reader);
  if (facts.isCapture()) {
    printCapture(facts);
  }
  for (const std::string& note : scanNotesInWords(facts)) {
    console::outf(english::listing::note, note.c_str());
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
