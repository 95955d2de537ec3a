// d88probe: shows what a D88 file holds, image by image, and whether marlsplit would recognise
// each image or why not. Every figure comes from the reader's own calls.
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "generated/version.h"
#include "options/options.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/streams.h"
#include "probe/file_facts.h"
#include "probe/json_report.h"
#include "probe/listing.h"
#include "probe/plain_verdict.h"
#include "texts/english.h"
#include "texts/japanese.h"
#include "zip/zip_archive.h"

namespace {

// What the arguments ask for, read as getopt_long reads them, as marlsplit reads its own.
struct Arguments {
  bool help = false;
  bool version = false;
  bool tracks = false;
  bool json = false;
  std::vector<const char*> files;
  std::string mistake;  // empty, or what is wrong, as getopt_long words it
};

Arguments argumentsOf(int argc, char* argv[]) {
  enum Row : std::size_t { tracks, json, help, version };
  static constexpr options::Option table[] = {
      {0, "tracks", false}, {0, "json", false}, {'h', "help", false}, {'V', "version", false}};
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  const options::CommandLine line = options::read(argv + 1, count, table, std::size(table));
  Arguments arguments;
  for (const options::Given& given : line.given) {
    arguments.tracks = arguments.tracks || given.row == tracks;
    arguments.json = arguments.json || given.row == json;
    arguments.help = arguments.help || given.row == help;
    arguments.version = arguments.version || given.row == version;
  }
  arguments.files = line.operands;
  arguments.mistake = line.mistake;
  if (arguments.mistake.empty() && arguments.files.empty() && argc > 1 && !arguments.help &&
      !arguments.version) {
    arguments.mistake = english::missingOperand;
  }
  return arguments;
}

// Who reads the report: a person where the output shows text (a terminal, a console window),
// in Japanese too in a window of its own or where the user reads Japanese; a script otherwise.
Reader readerOf(bool ownWindow) {
  if (!console::showsUnicode()) {
    return Reader::script;
  }
  return ownWindow || platform::streams::userReadsJapanese() ? Reader::japanesePerson
                                                             : Reader::person;
}

// Whether the run ends with a verdict on its disks with their dumps combined: it probes several
// files, or a disk has several dumps.
bool worthCombining(std::size_t filesProbed, const std::vector<CombinedDisk>& disks) {
  bool severalDumps = false;
  for (const CombinedDisk& disk : disks) {
    severalDumps = severalDumps || disk.images > 1;
  }
  return !disks.empty() && (filesProbed > 1 || severalDumps);
}

// What probing the files gives as each is probed: the run they share, the verdicts to come, and
// whether all went well.
struct Probing {
  Probing(const Arguments& given, Reader reading) : arguments(given), reader(reading) {}

  // Says on standard error, in `line`, that the file `name` cannot be probed, and why; its
  // verdict is `verdict`, or that it could not be opened.
  void cannotProbe(const std::string& name, const char* line, const std::string& reason,
                   const std::vector<std::string>* verdict = nullptr) {
    const std::string shown = shownPath(name.c_str(), reader);
    console::errUtf8f(line, shown.c_str(), reason.c_str());
    if (arguments.json) {
      jsonReport::writeErrorEntry(name, reason, entries++ == 0);
    }
    verdicts.push_back({shown, verdict != nullptr ? *verdict : notOpenedVerdict(reason, reader)});
    allWell = false;
  }

  void probe(const char* name, ByteSource& input) {
    FileProbe probe(name, input, arguments.tracks, run, &outcome);
    // A capture there is no memory to decode holds nothing to list: it is said as a file that
    // cannot be read is.
    if (probe.facts().captureWithoutMemory) {
      const std::vector<std::string> verdict = plainVerdict(probe.facts(), reader);
      cannotProbe(name, english::probeCannotRead, english::captureWithoutMemoryReason, &verdict);
      return;
    }
    if (arguments.json) {
      jsonReport::writeEntry(probe, entries++ == 0);
    } else {
      printListing(probe, reader);
      verdicts.push_back({shownPath(name, reader), plainVerdict(probe.facts(), reader)});
    }
    ++filesProbed;
    allWell = checkReadInFull(probe.facts(), reader) && allWell;
    combined.add(probe.facts());
  }

  // Probes each disk image of the zip `file`, named `zipName`, in turn, in the zip's place.
  void probeZip(const char* zipName, ByteSource& file) {
    ZipProbe zipProbe(*this, zipName);
    zip::readInputs(archive, zipName, file, zipProbe);
  }

  // The steps of reading a zip, each probed or said as it comes.
  class ZipProbe : public zip::Inputs {
   public:
    ZipProbe(Probing& probing, const char* zipName) : probing_(probing), zipName_(zipName) {}
    bool holdsADisk(ByteSource& file) override { return probing_.run.disksIn(file) != 0; }
    void asImage(ByteSource& file) override { probing_.probe(zipName_, file); }
    void refused(zip::Problem problem, std::error_code readError) override {
      probing_.cannotProbe(zipName_, english::probeZipRefused, zip::reasonOf(problem, readError));
    }
    void changed() override {
      probing_.cannotProbe(zipName_, english::probeCannotRead,
                           zip::reasonOf(zip::Problem::changed, {}));
    }
    void unreadable(const std::string& name, zip::Problem problem,
                    std::error_code readError) override {
      probing_.cannotProbe(name, english::probeCannotRead, zip::reasonOf(problem, readError));
    }
    void image(const std::string& name, ByteSource& image, bool) override {
      probing_.probe(name.c_str(), image);
    }
    void passedOver(std::error_code error) override {
      console::errUtf8f(english::probeCannotRead, shownPath(zipName_, probing_.reader).c_str(),
                        error.default_error_condition().message().c_str());
      probing_.allWell = false;
    }

   private:
    Probing& probing_;
    const char* zipName_;
  };

  const Arguments& arguments;
  Reader reader;
  run::Run run;
  zip::Archive archive;  // the zip probed, which holds the disk image probed last
  CombinedDisks combined;
  run::Outcome outcome;
  std::vector<FileVerdict> verdicts;
  std::size_t entries = 0;  // of the JSON document
  std::size_t filesProbed = 0;
  bool allWell = true;
};

// Probes each file in turn, and each disk image of a zip in the zip's place, as a listing or as
// entries of the JSON document, then gives the verdict on the disks of them all with their dumps
// combined; false when any file cannot be opened or read in full. Each file's facts are shown
// and dropped before the next is read: only its disks' files are kept, combined with those of
// the files before, and for a person its plain verdict, which closes the report with the verdict
// on the disks, so that it stays in view however long the listings above it are.
bool probeFiles(const std::vector<const char*>& files, const Arguments& arguments, Reader reader) {
  if (arguments.json) {
    console::outUtf8(jsonReport::opening);
  }
  Probing probing(arguments, reader);
  for (const char* path : files) {
    platform::FileSource input;
    const std::error_code error = input.open(path);
    if (error) {
      probing.cannotProbe(path, english::probeCannotOpen,
                          error.default_error_condition().message());
    } else if (zip::isZip(input)) {
      probing.probeZip(path, input);
    } else {
      probing.probe(path, input);
    }
  }
  const CombinedDisks& combined = probing.combined;
  const std::size_t filesProbed = probing.filesProbed;
  const bool allWell = probing.allWell;
  const std::vector<FileVerdict>& verdicts = probing.verdicts;
  if (arguments.json) {
    console::outUtf8(jsonReport::closingOf(combined.disks()).c_str());
    return allWell;
  }
  std::vector<std::string> onDisks = worthCombining(filesProbed, combined.disks())
                                         ? combinedVerdict(combined.disks(), reader)
                                         : std::vector<std::string>();
  for (const std::string& line : closingWords(probing.outcome, reader)) {
    onDisks.push_back(line);
  }
  // A person gets the verdict on each file too, but for a lone file that cannot be opened,
  // which standard error names alone.
  std::vector<std::string> closing = onDisks;
  if (reader != Reader::script && (files.size() > 1 || filesProbed > 0)) {
    closing = closingVerdict(verdicts, onDisks);
    // A blank line sets the verdict off from the listings above it.
    if (filesProbed > 0 && !closing.empty()) {
      console::out("\n");
    }
  }
  for (const std::string& line : closing) {
    console::out((line + "\n").c_str());
  }
  return allWell;
}

int probe(int argc, char* argv[], bool ownWindow) {
  // With no argument at all, the usage alone; for a double-click, what dropping files does.
  if (argc < 2) {
    if (ownWindow) {
      launch::sayInWindow(
          launch::dropHint(argv[0], japanese::probeDropFiles, english::probeDropFiles));
    } else {
      console::err(english::probeUsage);
    }
    return 1;
  }
  const Arguments arguments = argumentsOf(argc, argv);
  if (!arguments.mistake.empty()) {
    console::errf(english::probeMistake, arguments.mistake.c_str());
    console::err(english::probeUsage);
    return 1;
  }
  if (arguments.help) {
    console::out(english::probeUsage);
    console::out(english::probeHelp);
  } else if (arguments.version) {
    console::outf(english::probeVersion, marlsplitVersion);
  } else {
    const bool allWell =
        probeFiles(ownWindow ? launch::inDropOrder(arguments.files) : arguments.files, arguments,
                   readerOf(ownWindow));
    return console::finish("d88probe") && allWell ? 0 : 1;
  }
  return console::finish("d88probe") ? 0 : 1;
}

// The whole run, with the arguments as UTF-8. Started from Explorer, the window waits for
// Enter before it closes.
int d88probe(int argc, char* argv[]) {
  console::prepare();
  const bool ownWindow = launch::startedFromExplorer();
  const int status = probe(argc, argv, ownWindow);
  if (ownWindow) {
    launch::waitForEnter();
  }
  return status;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(d88probe)
