#include "probe/json_report.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/shift_jis.h"
#include "console/utf8.h"
#include "diskset/disk_set.h"
#include "io/archive_kind.h"
#include "probe/listing.h"
#include "texts/english.h"
#include "texts/formatted.h"

namespace jsonReport {

namespace {

// The lone surrogate that stands for a byte that is no character.
constexpr char32_t strayByteBase = 0xDC00;

std::string unicodeEscape(char32_t unit) {
  char text[16];  // room for any value, though a unit is at most 0xFFFF
  std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(unit));
  return text;
}

// A code point inside a JSON string: printable ASCII as it is, the quote and the backslash
// escaped, anything else as \uXXXX (a surrogate pair above U+FFFF).
std::string pointInString(char32_t point) {
  if (point == '"' || point == '\\') {
    return std::string("\\") + static_cast<char>(point);
  }
  if (point >= 0x20 && point < 0x7F) {
    return std::string(1, static_cast<char>(point));
  }
  if (point >= 0x10000) {
    return unicodeEscape(0xD800 + ((point - 0x10000) >> 10)) +
           unicodeEscape(0xDC00 + ((point - 0x10000) & 0x3FF));
  }
  return unicodeEscape(point);
}

std::string number(std::int64_t value) {
  return std::to_string(value);
}

// A measure, to a thousandth.
std::string decimal(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The members of an object, "key": value, joined.
class Members {
 public:
  Members& add(const char* key, const std::string& value) {
    text_ += (text_.empty() ? "\"" : ", \"") + std::string(key) + "\": " + value;
    return *this;
  }
  const std::string& text() const { return text_; }
  std::string object() const { return "{" + text_ + "}"; }

 private:
  std::string text_;
};

// The document as it is written: text gathered piece by piece and handed to standard output
// whenever it holds 64 KiB, and at the end, so that no more of it is held at once.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { flush(); }

  Output& operator<<(const std::string& text) {
    text_ += text;
    return *this;
  }
  Output& operator<<(const char* text) {
    text_ += text;
    return *this;
  }
  // A number, written without a string of its own: the records of tracks hold millions.
  Output& operator<<(std::int32_t value) {
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, written.ptr);
    return *this;
  }

  void flushWhenFull() {
    if (text_.size() >= capacity) {
      flush();
    }
  }

 private:
  static constexpr std::size_t capacity = 64 * 1024;

  void flush() {
    console::outUtf8(text_.c_str());
    text_.clear();
  }

  std::string text_;
};

template <typename Item, typename Write>
std::string arrayOf(const std::vector<Item>& items, Write write) {
  std::string text;
  for (const Item& item : items) {
    text += (text.empty() ? "" : ", ") + write(item);
  }
  return "[" + text + "]";
}

// A sector of a file that the image does not give whole, or that the dump marks bad, with the
// ID it is sought by.
std::string sectorObject(const SectorGap& gap) {
  const diskSet::SectorAddress at = diskSet::sectorAt(gap.track, gap.sector);
  Members members;
  members.add("track", number(at.track))
      .add("c", number(at.c))
      .add("h", number(at.h))
      .add("r", number(at.r))
      .add("state", quotedUtf8(stateCode(gap.state)))
      .add("bytes_read", number(gap.bytesRead))
      .add("bytes_asked", number(gap.bytesAsked));
  if (gap.state == SectorState::markedBad) {
    members.add("mark", quotedUtf8(markCode(gap.status))).add("status", number(gap.status));
  }
  return members.add("words", quotedUtf8(describeDamage(&gap, 1))).object();
}

// A sector whose good reads differ: the version the file holds, where it came from, and how
// many of the good reads give it.
std::string conflictObject(const SectorConflict& conflict) {
  const diskSet::SectorAddress at = diskSet::sectorAt(conflict.track, conflict.sector);
  return Members()
      .add("track", number(at.track))
      .add("c", number(at.c))
      .add("h", number(at.h))
      .add("r", number(at.r))
      .add("input", quotedUtf8(conflict.from.input))
      .add(conflict.from.revolution ? "revolution" : "image",
           number(conflict.from.image + (conflict.from.revolution ? 1 : 0)))
      .add("agreeing", number(conflict.agreeing))
      .add("good_reads", number(conflict.reads))
      .add("words", quotedUtf8(describeConflicts(&conflict, 1)))
      .object();
}

std::string fileObject(const FileOfDisk& file) {
  return Members()
      .add("name", quotedUtf8(file.name))
      .add("whole", file.whole() ? "true" : "false")
      .add("sectors", arrayOf(file.lacking, sectorObject))
      .add("good_reads_differ", arrayOf(file.conflicts, conflictObject))
      .object();
}

void writeTrack(Output& out, const TrackRecords& track) {
  out << "{\"track\": " << track.track << ", \"records\": [";
  for (std::size_t i = 0; i < track.records.size(); ++i) {
    const recognition::SectorId& id = track.records[i];
    out << (i == 0 ? "{\"c\": " : ", {\"c\": ") << id.c << ", \"h\": " << id.h
        << ", \"r\": " << id.r << ", \"n\": " << id.n << "}";
  }
  out << "]}";
  out.flushWhenFull();
}

// The revolutions, counted from 1.
std::string revolutionList(const Revolutions& revolutions) {
  return arrayOf(revolutionNumbers(revolutions),
                 [](std::int32_t revolution) { return number(revolution); });
}

// The ID of a sector as a capture read it, members "c", "h", "r" and "n".
Members& addId(Members& members, const unsigned char* id) {
  return members.add("c", number(id[0]))
      .add("h", number(id[1]))
      .add("r", number(id[2]))
      .add("n", number(id[3]));
}

// What a read of a sector gave: "good", "deleted-data", or the mark of its error.
const char* readCode(std::int32_t status) {
  return status == sectorStatus::normal        ? "good"
         : status == sectorStatus::deletedData ? "deleted-data"
                                               : markCode(status);
}

// A sector of a capture track that not every revolution read good and alike.
std::string unsteadyObject(const CaptureTrack& track, const CaptureSector& sector) {
  Members members;
  members.add("capture_track", number(track.entry));
  return addId(members, sector.id)
      .add("good_in", revolutionList(sector.goodIn))
      .add("bad_in", revolutionList(sector.badIn))
      .add("not_found_in", revolutionList(track.notFoundIn(sector)))
      .add("mark", sector.badIn.any() ? quotedUtf8(markCode(sector.badStatus)) : "null")
      .add("good_reads_differ", sector.goodReadsDiffer ? "true" : "false")
      .add("bad_reads_differ", sector.badReadsDiffer ? "true" : "false")
      .add("words", quotedUtf8(captureSectorInWords(track, sector)))
      .object();
}

// Each revolution of a capture track: its data rate and length, and the sectors it read.
std::string captureTrackObject(const CaptureTrack& track) {
  std::string revolutions;
  for (std::size_t index = 0; index < track.revolutions.size(); ++index) {
    const RevolutionRead& read = track.revolutions[index];
    const std::string sectors = arrayOf(read.sectors, [](const SectorSeen& sector) {
      Members members;
      return addId(members, sector.id).add("state", quotedUtf8(readCode(sector.status))).object();
    });
    revolutions +=
        (index == 0 ? "" : ", ") +
        Members()
            .add("revolution", number(revolutionNumber(static_cast<std::int32_t>(index))))
            .add("bit_rate", decimal(read.timing.bitRate))
            .add("milliseconds", decimal(read.timing.milliseconds))
            .add("sectors", sectors)
            .object();
  }
  return Members()
      .add("capture_track", number(track.entry))
      .add("revolutions", "[" + revolutions + "]")
      .object();
}

// What a capture's revolutions read: the data rate and speed found, how its sectors read, each
// sector not every revolution read good and alike, and with the tracks asked for, every
// revolution of every capture track. Null for any other input.
void writeCapture(Output& out, const FileFacts& facts) {
  if (!facts.isCapture()) {
    out << "null";
    return;
  }
  const CaptureFacts& capture = facts.capture;
  std::string unsteady;
  for (const CaptureTrack& track : capture.tracks) {
    for (const CaptureSector& sector : track.sectors) {
      if (!track.isSteady(sector)) {
        unsteady += (unsteady.empty() ? "" : ", ") + unsteadyObject(track, sector);
      }
    }
  }
  Members members;
  members.add("revolutions", number(capture.revolutions))
      .add("tracks_with_sectors", number(static_cast<std::int64_t>(capture.tracks.size())))
      .add("tracks_without_sectors", arrayOf(capture.emptyTracks, number))
      .add("lowest_bit_rate", decimal(capture.lowestRate))
      .add("highest_bit_rate", decimal(capture.highestRate))
      .add("shortest_revolution_ms", decimal(capture.shortestRevolution))
      .add("longest_revolution_ms", decimal(capture.longestRevolution))
      .add("sectors_good_in_every_revolution", number(capture.sectorsGoodInAll()))
      .add("sectors_good_in_some", number(capture.sectorsGoodInSome()))
      .add("sectors_good_in_none", number(capture.sectorsGoodInNone()))
      .add("unsteady_sectors", "[" + unsteady + "]")
      .add("read_in_part", capture.readInPart ? "true" : "false")
      .add("tracks_listed", number(capture.extent.listed))
      .add("tracks_held", number(capture.extent.held))
      .add("cut_off", capture.extent.isCutOff() ? "true" : "false")
      .add("words", quotedUtf8(texts::formatted(english::listing::captureWords,
                                                captureInWords(capture).c_str(),
                                                captureSectorsInWords(capture).c_str())));
  out << "{" << members.text();
  if (facts.withTracks) {
    out << ", \"tracks\": [";
    for (std::size_t index = 0; index < capture.tracks.size(); ++index) {
      out << (index == 0 ? "" : ", ") << captureTrackObject(capture.tracks[index]);
      out.flushWhenFull();
    }
    out << "]";
  }
  out << "}";
}

std::string letterOrNull(const ImageFacts& image) {
  return image.isDiskOfSet() ? quotedUtf8(std::string(1, diskLetterOf(image))) : "null";
}

// An image's object, with the records of its tracks, when asked for, written as they are read.
void writeImage(Output& out, FileProbe& probe, std::size_t index) {
  const ImageFacts& image = probe.facts().images[index];
  Members members;
  members.add("index", number(static_cast<std::int64_t>(index)))
      .add("offset", number(image.offset))
      .add("size", number(image.size))
      .add("name", quotedShiftJis(image.name))
      .add("media_type", number(image.mediaType))
      .add("tracks_present", number(image.tracksPresent))
      .add("tracks_outside", number(image.tracksOutside))
      .add("missing_bytes", number(image.bytesMissing))
      .add("disk", letterOrNull(image))
      .add("recognition", quotedUtf8(recognitionCode(image.reason.verdict)))
      .add("not_recognised",
           image.isDiskOfSet() ? "null" : quotedUtf8(recognition::whyNot(image.reason)))
      .add("files", arrayOf(image.files, fileObject));
  out << "{" << members.text();
  if (probe.facts().withTracks) {
    out << ", \"tracks\": [";
    bool first = true;
    probe.showTracks(static_cast<std::int32_t>(index), [&](const TrackRecords& track) {
      out << (first ? "" : ", ");
      writeTrack(out, track);
      first = false;
    });
    out << "]";
  }
  out << "}";
  out.flushWhenFull();
}

// A disk of the set the input holds: its letter, its image, and which of its files are whole.
std::string diskObject(const ImageFacts& image, std::size_t index) {
  std::vector<std::string> whole, notWhole;
  for (const FileOfDisk& file : image.files) {
    (file.whole() ? whole : notWhole).push_back(file.name);
  }
  return Members()
      .add("disk", letterOrNull(image))
      .add("image", number(static_cast<std::int64_t>(index)))
      .add("whole", arrayOf(whole, quotedUtf8))
      .add("not_whole", arrayOf(notWhole, quotedUtf8))
      .object();
}

// What the input is: a file of D88 images, an ImageDisk file, raw images, a file with none, an
// archive, or a disk image of a format that cannot hold a disk of the set.
std::string kindOf(const FileFacts& facts) {
  if (facts.archiveKind != nullptr) {
    return quotedUtf8(archiveCodeOf(facts.archiveKind));
  }
  if (facts.otherFormat != nullptr) {
    return quotedUtf8(facts.otherFormat->code);
  }
  return quotedUtf8(facts.images.empty() ? "none" : facts.container);
}

// The letters of the disks of the set, in order, that `found` marks as `held`.
std::string lettersWhere(const bool (&found)[diskSet::highestCutDisk + 1], bool held) {
  std::vector<std::string> letters;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    if (found[number] == held) {
      letters.push_back(std::string(1, diskSet::diskLetter(number)));
    }
  }
  return arrayOf(letters, quotedUtf8);
}

}  // namespace

void writeEntry(FileProbe& probe, bool first) {
  const FileFacts& facts = probe.facts();
  std::string disks;
  for (std::size_t index = 0; index < facts.images.size(); ++index) {
    if (facts.images[index].isDiskOfSet()) {
      disks += (disks.empty() ? "" : ", ") + diskObject(facts.images[index], index);
    }
  }
  Output out;
  out << (first ? "\n{" : ",\n{")
      << Members()
             .add("name", quotedUtf8(facts.path))
             .add("size", number(facts.size))
             .add("kind", kindOf(facts))
             .add("disks", "[" + disks + "]")
             .text()
      << ", \"images\": [";
  for (std::size_t index = 0; index < facts.images.size(); ++index) {
    out << (index == 0 ? "" : ", ");
    writeImage(out, probe, index);
  }
  out << "], \"capture\": ";
  writeCapture(out, facts);
  // After the images: a read error met while their tracks were read is one of the input's.
  out << ", "
      << Members()
             .add("notes", arrayOf(scanNotesInWords(facts), quotedUtf8))
             .add("read_error",
                  facts.readError ? quotedUtf8(facts.readError.default_error_condition().message())
                                  : "null")
             .text()
      << "}";
}

std::string closingOf(const std::vector<CombinedDisk>& disks) {
  const std::string combined = arrayOf(disks, [](const CombinedDisk& disk) {
    return Members()
        .add("disk", quotedUtf8(std::string(1, diskSet::diskLetter(disk.number))))
        .add("dumps", number(disk.images))
        .add("files", arrayOf(disk.files, fileObject))
        .object();
  });
  // The set is disks A to G; disk H has no files and counts for nothing here.
  bool found[diskSet::highestCutDisk + 1] = {};
  for (const CombinedDisk& disk : disks) {
    found[disk.number] = true;
  }
  const std::string missing = lettersWhere(found, false);
  return "\n], " +
         Members()
             .add("combined", combined)
             .add("disks_found", lettersWhere(found, true))
             .add("disks_missing", missing)
             .add("complete", missing == "[]" ? "true" : "false")
             .text() +
         "}\n";
}

void writeErrorEntry(const std::string& path, const std::string& reason, bool first) {
  Output out;
  out << (first ? "\n" : ",\n")
      << Members().add("name", quotedUtf8(path)).add("error", quotedUtf8(reason)).object();
}

const char* stateCode(SectorState state) {
  switch (state) {
    case SectorState::whole:
      return "whole";
    case SectorState::deletedData:
      return "deleted-data";
    case SectorState::missing:
      return "missing";
    case SectorState::shortData:
      return "short";
    case SectorState::unreadable:
      return "unreadable";
    case SectorState::markedBad:
      return "marked-bad";
    case SectorState::taken:
      return "taken";
  }
  return "";
}

const char* markCode(std::int32_t status) {
  switch (status) {
    case sectorStatus::idCrcError:
      return "id-crc";
    case sectorStatus::dataCrcError:
      return "data-crc";
    case sectorStatus::noAddressMark:
      return "no-address-mark";
    case sectorStatus::noDataMark:
      return "no-data-mark";
    default:
      return "other";
  }
}

const char* recognitionCode(recognition::Verdict verdict) {
  switch (verdict) {
    case recognition::Verdict::recognised:
      return "recognised";
    case recognition::Verdict::noTrack:
      return "no-track";
    case recognition::Verdict::trackOutside:
      return "track-outside";
    case recognition::Verdict::noIdSector:
      return "no-id-sector";
    case recognition::Verdict::zeroCountFirst:
      return "zero-count-first";
    case recognition::Verdict::idSectorEmpty:
      return "id-sector-empty";
    case recognition::Verdict::numberAbove:
      return "number-above";
    case recognition::Verdict::numberMarkedBad:
      return "number-marked-bad";
  }
  return "";
}

std::string quotedUtf8(const std::string& text) {
  std::string result = "\"";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
  while (*p != 0) {
    char32_t point = 0;
    const std::size_t length = decodeUtf8(p, point);
    result += pointInString(length > 0 ? point : strayByteBase + *p);
    p += length > 0 ? length : 1;
  }
  return result + "\"";
}

std::string quotedShiftJis(const std::string& text) {
  std::string result = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (next != 0 && shiftJis::isDoubleByteCharacter(byte, next)) {
      result += pointInString(shiftJis::decode(text.substr(i, 2))[0]);
      ++i;
    } else if (byte < 0x80 || shiftJis::isSingleByteCharacter(byte)) {
      result += pointInString(shiftJis::decode(text.substr(i, 1))[0]);
    } else {
      result += pointInString(strayByteBase + byte);
    }
  }
  return result + "\"";
}

}  // namespace jsonReport
