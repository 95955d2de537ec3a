// What the web page's worker calls: the command line's reader and cuts, run over a file the user
// gave the page. The file is read a slice at a time (FileReaderSync on File.slice), so the
// worker holds a few MiB of it whatever its size; the finished files go to JavaScript as they
// are cut instead of to disk. The files given together make one run, as the inputs of one
// command line do, through the same run: several dumps of a disk combine, and what the run left
// is worded at its end as every front end words it.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cutter/cut_output.h"
#include "cutter/damage.h"
#include "cutter/recognition.h"
#include "d88/scan_notes.h"
#include "diskset/disk_set.h"
#include "generated/version.h"
#include "io/archive_kind.h"
#include "run/containers.h"
#include "run/input_run.h"
#include "run/outcome.h"
#include "run/outcome_words.h"
#include "texts/english.h"
#include "texts/formatted.h"
#include "texts/japanese.h"

namespace {

using emscripten::val;

// The JavaScript of the EM_JS bodies is kept as written: the C++ formatter would break it.
// clang-format off
// The file's length in bytes, from the worker's Module.sliceFile; -1 when there is none.
EM_JS(double, sliceFileLength, (), {
  return Module["sliceFile"] ? Module["sliceFile"].size : -1;
});

// Copies up to `count` bytes of Module.sliceFile from `position` on to `out` in the module's
// memory: the bytes copied, or -1 when the browser cannot read them (its words are kept in
// Module.readFailure). A read of the browser costs milliseconds whatever its size, so the file
// is read in aligned blocks of 1 MiB, the last four kept: a few MiB of memory whatever the file.
// Module.bytesRead and Module.largestRead count what is read.
EM_JS(int, readSliceFile, (double position, int out, int count), {
  const blockSize = 1048576;
  const file = Module["sliceFile"];
  const blocks = Module["sliceBlocks"] || (Module["sliceBlocks"] = []);
  const blockAt = (start) => {
    let block = blocks.find((entry) => entry.start === start);
    if (!block) {
      const slice = file.slice(start, Math.min(start + blockSize, file.size));
      block = { start, bytes: new Uint8Array(new FileReaderSync().readAsArrayBuffer(slice)) };
      Module["bytesRead"] = (Module["bytesRead"] || 0) + block.bytes.length;
      Module["largestRead"] = Math.max(Module["largestRead"] || 0, block.bytes.length);
      blocks.unshift(block);
      blocks.length = Math.min(blocks.length, 4);
    } else if (blocks[0] !== block) {
      blocks.splice(blocks.indexOf(block), 1);
      blocks.unshift(block);
    }
    return block;
  };
  try {
    let copied = 0;
    while (copied < count && position + copied < file.size) {
      const at = position + copied;
      const block = blockAt(at - at % blockSize);
      const from = at - block.start;
      const take = Math.min(count - copied, block.bytes.length - from);
      if (take <= 0) {
        break;
      }
      HEAPU8.set(block.bytes.subarray(from, from + take), out + copied);
      copied += take;
    }
    return copied;
  } catch (error) {
    if (!Module["readFailure"]) {
      Module["readFailure"] = String((error && (error.message || error.name)) || error);
    }
    return -1;
  }
});

// Tells the worker that image `image` of `count` is being cut; `disk` is its disk number, or
// -1 when it is not a disk of the set.
EM_JS(void, reportProgress, (int image, int count, int disk), {
  if (Module["onProgress"]) {
    Module["onProgress"](image, count, disk);
  }
});

// clang-format on

// The browser's File as the reader's source.
class SliceFileSource : public ByteSource {
 public:
  std::int64_t length() const override { return static_cast<std::int64_t>(sliceFileLength()); }
  std::int32_t readAt(std::int64_t position, unsigned char* out, std::int32_t count) override {
    return readSliceFile(static_cast<double>(position),
                         static_cast<int>(reinterpret_cast<std::uintptr_t>(out)), count);
  }
};

// The files chosen together: one run, what it has left so far, and the browser's file it reads,
// which stays the source of the run's last input until the next is cut.
struct Page {
  run::Run run;
  run::Outcome outcome;
  SliceFileSource source;
};
Page page;

val bytesOf(const unsigned char* data, std::size_t size) {
  // A copy that JavaScript owns, independent of the module's memory.
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(size, data))
      .call<val>("slice");
}

// A sector of a stretch, as JavaScript reads it.
template <typename Sector>
val sectorOf(const Sector& sector) {
  val entry = val::object();
  entry.set("track", sector.track);
  entry.set("sector", sector.sector);
  return entry;
}

// A stretch as JavaScript reads it: its first sector, and `to`, its last, or null for one alone.
template <typename Sector>
val stretchOf(const Stretch<Sector>& stretch) {
  val entry = sectorOf(stretch.first);
  entry.set("to", stretch.alone() ? val::null() : sectorOf(stretch.last));
  return entry;
}

// The stretches of sectors a file lacks, as the program words them, zeros then marks: { kind:
// "missing", "short" or "marked", track, sector, to: the last sector of a stretch or null,
// bytesRead, bytesAsked, status }.
val damageOf(const CutDamage& damage) {
  val stretches = val::array();
  const auto add = [&stretches](const Stretch<SectorGap>& stretch, const char* kind) {
    val entry = stretchOf(stretch);
    entry.set("kind", std::string(kind));
    entry.set("bytesRead", stretch.first.bytesRead);
    entry.set("bytesAsked", stretch.first.bytesAsked);
    entry.set("status", stretch.first.status);
    entry.set("markWords", markName(stretch.first.status));
    stretches.call<void>("push", entry);
  };
  for (const Stretch<SectorGap>& stretch : zeroStretches(damage.gaps, damage.gapCount)) {
    add(stretch, stretch.first.bytesRead > 0 ? "short" : "missing");
  }
  for (const Stretch<SectorGap>& stretch : markStretches(damage.gaps, damage.gapCount)) {
    add(stretch, "marked");
  }
  return stretches;
}

// Where a copy came from, as JavaScript reads it: input, image, whether the image is a capture's
// revolution, and the revolution's number then.
void setSource(val& entry, const CopySource& from) {
  entry.set("input", std::string(from.input));
  entry.set("image", from.image);
  entry.set("revolution", from.revolution);
  entry.set("revolutionNumber", revolutionNumber(from.image));
}

// The stretches of sectors taken from earlier images: { track, sector, to, input, image,
// revolution }.
val takenOf(const CutDamage& damage) {
  val stretches = val::array();
  for (const Stretch<SectorTaken>& stretch : takenStretches(damage.taken, damage.takenCount)) {
    val entry = stretchOf(stretch);
    setSource(entry, stretch.first.from);
    stretches.call<void>("push", entry);
  }
  return stretches;
}

// The stretches of sectors whose good reads differ: { track, sector, to, input, image,
// revolution, agreeing, reads }, the version the file holds and how many good reads give it.
val conflictsOf(const CutDamage& damage) {
  val stretches = val::array();
  for (const Stretch<SectorConflict>& stretch :
       conflictStretches(damage.conflicts, damage.conflictCount)) {
    val entry = stretchOf(stretch);
    setSource(entry, stretch.first.from);
    entry.set("agreeing", stretch.first.agreeing);
    entry.set("reads", stretch.first.reads);
    stretches.call<void>("push", entry);
  }
  return stretches;
}

// Gathers each file as its pieces come and hands it to JavaScript whole, with the image and disk
// it came from, the sectors no image of the run gave and those taken from earlier images; keeps
// the program's lines.
class PageOutput : public CutOutput {
 public:
  void printLine(const char* line) override { lines += line; }

  void diskRecognised(std::int32_t diskNumber, std::int32_t index, bool) override {
    disk = diskNumber;
    image = index;
  }

  bool beginFile(const CutEntry& entry) override {
    name_ = entry.name;
    bytes_.clear();
    bytes_.reserve(static_cast<std::size_t>(cutLength(entry)));
    return true;
  }

  NextPiece storePiece(const CutPiece& piece) override {
    for (std::int32_t i = 0; i < piece.spanCount; ++i) {
      bytes_.insert(bytes_.end(), piece.spans[i].bytes,
                    piece.spans[i].bytes + piece.spans[i].length);
    }
    return NextPiece::following;
  }

  bool finishFile(const CutDamage& damage) override {
    val file = val::object();
    file.set("name", std::string(name_));
    file.set("data", bytesOf(bytes_.data(), bytes_.size()));
    file.set("image", image);
    file.set("disk", disk);
    file.set("whole", damage.whole());
    file.set("zeroBytes", damage.zeroBytes);
    file.set("damage", damageOf(damage));
    file.set("damageWords", describeDamage(damage.gaps, damage.gapCount));
    file.set("taken", takenOf(damage));
    file.set("takenWords", describeTaken(damage.taken, damage.takenCount));
    file.set("conflicts", conflictsOf(damage));
    file.set("conflictWords", describeConflicts(damage.conflicts, damage.conflictCount));
    files.call<void>("push", file);
    return true;
  }

  std::string lines;
  val files = val::array();
  std::int32_t image = -1;
  std::int32_t disk = -1;

 private:
  const char* name_ = nullptr;
  std::vector<unsigned char> bytes_;
};

const char* verdictName(recognition::Verdict verdict) {
  switch (verdict) {
    case recognition::Verdict::recognised:
      return "recognised";
    case recognition::Verdict::noTrack:
      return "noTrack";
    case recognition::Verdict::trackOutside:
      return "trackOutside";
    case recognition::Verdict::noIdSector:
      return "noIdSector";
    case recognition::Verdict::zeroCountFirst:
      return "zeroCountFirst";
    case recognition::Verdict::idSectorEmpty:
      return "idSectorEmpty";
    case recognition::Verdict::numberAbove:
      return "numberAbove";
    case recognition::Verdict::numberMarkedBad:
      return "numberMarkedBad";
  }
  return "";
}

val idOf(const recognition::SectorId& id) {
  val entry = val::object();
  entry.set("c", id.c);
  entry.set("h", id.h);
  entry.set("r", id.r);
  entry.set("n", id.n);
  return entry;
}

val reasonOf(const recognition::Reason& reason) {
  val result = val::object();
  result.set("verdict", std::string(verdictName(reason.verdict)));
  result.set("track", reason.track);
  result.set("idSector", idOf(reason.idSector));
  result.set("offset", reason.offset);
  result.set("number", reason.number);
  result.set("highest", reason.highest);
  result.set("status", reason.status);
  result.set("markWords", markName(reason.status));
  val records = val::array();
  for (const recognition::SectorId& record : reason.records) {
    records.call<void>("push", idOf(record));
  }
  result.set("records", records);
  result.set("english", recognition::describe(reason));
  // Why it is not a disk of the set in plain words, as the programs say it of "this image".
  const texts::SentenceFormats plain = recognition::plainReasonOf(reason.verdict);
  if (plain.english != nullptr) {
    val words = val::object();
    words.set("english", texts::formatted(plain.english, english::thisImage));
    words.set("japanese", texts::formatted(plain.japanese, japanese::thisImage));
    result.set("plain", words);
  }
  return result;
}

val notesOf(const d88::ScanNotes& notes) {
  val result = val::object();
  result.set("fileLength", static_cast<double>(notes.fileLength));
  result.set("imageCount", notes.imageCount);
  result.set("headerSize", notes.headerSize);
  result.set("notD88", notes.notD88);
  result.set("zeroSizeImage", notes.zeroSizeImage);
  result.set("zeroSizeOffset", notes.zeroSizeOffset);
  val overruns = val::array();
  for (const d88::ScanNotes::Overrun& overrun : notes.overruns) {
    val entry = val::object();
    entry.set("image", overrun.image);
    entry.set("bytes", static_cast<double>(overrun.bytes));
    overruns.call<void>("push", entry);
  }
  result.set("overruns", overruns);
  result.set("moreImagesAt", static_cast<double>(notes.moreImagesAt));
  result.set("trailingBytes", static_cast<double>(notes.trailingBytes));
  return result;
}

// A disk image of a format that cannot hold a disk of the set, as JavaScript reads it: { code,
// english, japanese: io/other_format.h's words, diskKilobytes: those of one disk of the set },
// or null for any other file.
val otherFormatOf(const OtherFormat* format) {
  if (format == nullptr) {
    return val::null();
  }
  val result = val::object();
  result.set("code", std::string(format->code));
  result.set("english", std::string(format->english));
  result.set("japanese", std::string(format->japanese));
  result.set("diskKilobytes", diskSet::diskBytes / 1024);
  return result;
}

// How much of its table a capture cut off holds, as JavaScript reads it; null for an input that
// is none.
val captureCutOffOf(const CaptureExtent& extent) {
  if (!extent.isCutOff()) {
    return val::null();
  }
  val result = val::object();
  result.set("listed", extent.listed);
  result.set("held", extent.held);
  result.set("lowestHeld", extent.lowestHeld);
  result.set("highestHeld", extent.highestHeld);
  result.set("heldAsRange", extent.heldAsRange());
  return result;
}

// Starts a run: the inputs cut from now on combine with one another, and with none cut before.
void beginRun() {
  page.run.forget();
  page.outcome = run::Outcome();
}

// Cuts Module.sliceFile, the input `name` of the run, through the run the command line uses;
// `othersFollow` when more inputs of the run follow. Returns the object the worker reads:
//   lines:   the program's standard output, UTF-8;
//   files:   [{name, data, image, disk, whole, zeroBytes, damage: stretches of the sectors no
//            image of the run gave (damageOf), taken: stretches of those taken (takenOf),
//            damageWords and takenWords, the program's own}], in the order cut;
//   images:  [{offset, size, bytesMissing, reason: {verdict, track, idSector, offset, number,
//            highest, records, english}}];
//   notes, readError ("" when none), archive (archive_kind.h's words, or "") and otherFormat
//   (otherFormatOf);
//   captureCutOff: of a flux capture whose table lists tracks past the end of the file,
//            {listed, held, lowestHeld, highestHeld, heldAsRange} (flux/capture_extent.h); null
//            for any other input;
//   captureWithoutMemory: whether it is a flux capture there was not enough memory to decode.
val cutSliceFile(const std::string& name, bool othersFollow) {
  PageOutput output;
  run::InputSettings settings;
  settings.othersFollow = othersFollow;
  settings.beforeImage = [](std::int32_t index, std::int32_t count, std::int32_t disk) {
    reportProgress(index, count, disk);
  };
  const run::InputReport& report = page.run.cutInput(page.source, name, settings, output);
  page.outcome.add(report);
  val images = val::array();
  for (const run::ImageReport& reported : report.images) {
    val image = val::object();
    image.set("offset", static_cast<double>(reported.offset));
    image.set("size", static_cast<double>(reported.size));
    // As the command line says it: the bytes an image declares past the end of the file.
    image.set("bytesMissing", static_cast<double>(reported.bytesMissing));
    image.set("reason", reasonOf(reported.reason));
    images.call<void>("push", image);
  }
  val result = val::object();
  result.set("lines", bytesOf(reinterpret_cast<const unsigned char*>(output.lines.data()),
                              output.lines.size()));
  result.set("files", output.files);
  result.set("images", images);
  result.set("notes", notesOf(report.notes));
  result.set("readError", report.readError ? report.readError.default_error_condition().message()
                                           : std::string());
  result.set("archive", std::string(report.archiveKind != nullptr ? report.archiveKind : ""));
  if (report.archiveKind != nullptr) {
    result.set("archiveFormat", std::string(archiveFormatOf(report.archiveKind)));
    result.set("archiveCompressed", isCompressedFile(report.archiveKind));
  }
  result.set("otherFormat", otherFormatOf(report.otherFormat));
  result.set("captureCutOff", captureCutOffOf(report.captureExtent));
  result.set("captureWithoutMemory", report.captureWithoutMemory);
  return result;
}

// Sentences as JavaScript reads them: [{japanese, english}], UTF-8 made into strings.
val sentencesOf(const std::vector<run::Sentence>& sentences) {
  val result = val::array();
  for (const run::Sentence& sentence : sentences) {
    val entry = val::object();
    entry.set("japanese", sentence.japanese);
    entry.set("english", sentence.english);
    result.call<void>("push", entry);
  }
  return result;
}

// The words that close the run as it stands, each sentence {japanese, english}: set, which
// disks of the set were found (none when no disk was); damage, each file left not whole and
// what it lacks, then which tracks to dump again and to choose the dumps together.
val closingWords() {
  val result = val::object();
  result.set("set", sentencesOf(run::setSentences(page.outcome)));
  result.set("damage", sentencesOf(run::damageSentences(page.outcome, run::Giving::choose)));
  return result;
}

std::string version() {
  return marlsplitVersion;
}

// The endings of the names of disk images and captures, in lower case: those the programs take
// from a zip, one home for every front end.
val imageEndings() {
  val endings = val::array();
  const containers::Table table = containers::programsTable();
  for (std::int32_t row = 0; row < table.count; ++row) {
    for (const char* ending : table.rows[row].kind.endings) {
      if (ending != nullptr) {
        endings.call<void>("push", std::string(ending));
      }
    }
  }
  return endings;
}

}  // namespace

EMSCRIPTEN_BINDINGS(marlsplit) {
  emscripten::function("beginRun", &beginRun);
  emscripten::function("cutSliceFile", &cutSliceFile);
  emscripten::function("closingWords", &closingWords);
  emscripten::function("version", &version);
  emscripten::function("imageEndings", &imageEndings);
}
