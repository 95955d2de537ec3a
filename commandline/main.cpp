#include <bitset>
#include <string>
#include <system_error>
#include <vector>

#include "commandline/cut_folder.h"
#include "commandline/cut_inputs.h"
#include "commandline/run_options.h"
#include "console/console.h"
#include "generated/version.h"
#include "platform/files.h"
#include "platform/interruption.h"
#include "platform/launch.h"
#include "run/input_run.h"
#include "texts/english.h"
#include "texts/japanese.h"
#include "zip/zip_archive.h"

namespace {

// The inputs in the order they are cut, each opened by a name that reaches it from the folder
// the run cuts into; started from Explorer, in the order dropped files are taken.
std::vector<InputName> inputsOf(const RunOptions& options, bool ownWindow, bool folderChanges) {
  const std::vector<const char*> names =
      ownWindow ? launch::inDropOrder(options.inputs) : options.inputs;
  std::vector<InputName> inputs;
  for (const char* name : names) {
    if (platform::namesStandardInput(name)) {
      inputs.emplace_back(english::standardInput, name);
    } else {
      inputs.push_back(folderChanges ? InputName(name, platform::absoluteName(name))
                                     : InputName(name));
    }
  }
  return inputs;
}

// The disks of the set a zip's images hold, a bit each, and of a file that only begins as a zip
// does, its own; what cannot be read of it holds none.
class ZipDisks : public zip::Inputs {
 public:
  explicit ZipDisks(run::Run& scan) : scan_(scan) {}
  bool holdsADisk(ByteSource& file) override {
    found |= scan_.disksIn(file);
    return found != 0;
  }
  void asImage(ByteSource&) override {}
  void refused(zip::Problem, std::error_code) override {}
  void changed() override {}
  void unreadable(const std::string&, zip::Problem, std::error_code) override {}
  void image(const std::string&, ByteSource& image, bool) override {
    found |= scan_.disksIn(image);
  }
  void passedOver(std::error_code) override {}

  std::uint32_t found = 0;

 private:
  run::Run& scan_;
};

// The disks of the set the input open in `source` holds, a bit each; of a zip, those its disk
// images hold.
std::uint32_t disksIn(run::Run& scan, platform::FileSource& source, zip::Archive& archive) {
  if (!zip::isZip(source)) {
    return scan.disksIn(source);
  }
  ZipDisks disks(scan);
  zip::readInputs(archive, "", source, disks);
  return disks.found;
}

// The dropped input that holds the most disks of the set, the first of them in the order they
// are cut; null when none holds any, as for a text file dropped alone.
const InputName* inputWithMostDisks(const std::vector<InputName>& inputs,
                                    platform::FileSource& source) {
  run::Run scan;
  zip::Archive archive;
  const InputName* most = nullptr;
  std::size_t mostDisks = 0;
  for (const InputName& input : inputs) {
    if (source.open(input.path.c_str())) {
      continue;
    }
    const std::size_t disks = std::bitset<32>(disksIn(scan, source, archive)).count();
    if (disks > mostDisks) {
      most = &input;
      mostDisks = disks;
    }
  }
  return most;
}

// The folder the run cuts into when it is not the current directory: the one named by
// --directory; started from Explorer, a new one beside the dropped input that holds the most
// disks, named after it. Empty when there is none: a drop of files that hold no disk makes no
// folder.
std::string folderToCutInto(const RunOptions& options, bool ownWindow,
                            const std::vector<InputName>& inputs, platform::FileSource& source) {
  if (options.directory != nullptr) {
    return options.directory;
  }
  const InputName* named = ownWindow ? inputWithMostDisks(inputs, source) : nullptr;
  return named != nullptr ? cutFolder::besideDroppedFile(named->shown) : std::string();
}

// The source every input is read through, each in turn. It is never destroyed: the last input
// stays open until the process ends and goes with it, as a mapping of it goes at no cost of its
// own then, where unmapping it first is a measurable part of a whole run.
platform::FileSource& inputSource() {
  static platform::FileSource* const source = new platform::FileSource;
  return *source;
}

// Shows the help or the version; the status of the run.
int showHelpOrVersion(const RunOptions& options) {
  if (options.help) {
    console::out(english::help);
  } else {
    console::outf(english::version, marlsplitVersion);
  }
  return console::finish("marlsplit") ? 0 : 1;
}

// Enters `folder`, made when missing; a dry run makes nothing, and only enters a folder that
// is there. False, said on standard error, when it cannot. An empty name, as an unset variable
// in a script gives, names no folder: the current one is not taken for it.
bool enterFolder(const std::string& folder, bool dryRun, CutSettings& settings) {
  const bool missing = cutFolder::isMissing(folder);
  if (dryRun && missing && !folder.empty()) {
    settings.intoFolderNotMadeYet = true;
    return true;
  }
  const std::error_code error = folder.empty()
                                    ? std::make_error_code(std::errc::no_such_file_or_directory)
                                    : cutFolder::enter(folder);
  if (error) {
    console::errUtf8f(english::cannotUseFolder, folder.empty() ? "''" : folder.c_str(),
                      error.default_error_condition().message().c_str());
    return false;
  }
  return true;
}

// The whole run, with the arguments as UTF-8. Started from Explorer, the files go into a new
// folder beside the first input, and the window says what happened and waits for Enter before
// it closes.
int marlsplit(int argc, char* argv[]) {
  console::prepare();
  const bool ownWindow = launch::startedFromExplorer();
  // With no argument: in a window of its own, as a double-click opens, what dropping files onto
  // the program does; elsewhere the usage.
  if (argc < 2) {
    if (ownWindow) {
      launch::sayInWindow(launch::dropHint(argv[0], japanese::dropFiles, english::dropFiles));
      launch::waitForEnter();
    } else {
      console::err(english::usage);
    }
    return 1;
  }
  const RunOptions options = readRunOptions(argc, argv);
  if (!options.mistake.empty()) {
    console::err(options.mistake.c_str());
    return 1;
  }
  console::encodeFilesAndPipesAs(options.encoding);
  if (options.help || options.version) {
    return showHelpOrVersion(options);
  }
  const bool folderChanges = options.directory != nullptr || ownWindow;
  const std::vector<InputName> inputs = inputsOf(options, ownWindow, folderChanges);
  const std::string folder = folderToCutInto(options, ownWindow, inputs, inputSource());
  CutSettings settings;
  settings.dryRun = options.dryRun;
  // Dropped files that hold no disk are read and said to hold none, in no folder: nothing is
  // written then, whatever the folder Explorer started the program in.
  const bool dropOfNoDisk = ownWindow && options.directory == nullptr && folder.empty();
  settings.dryRun = settings.dryRun || dropOfNoDisk;
  if (folderChanges && !dropOfNoDisk && !enterFolder(folder, options.dryRun, settings)) {
    if (ownWindow) {
      launch::waitForEnter();
    }
    return 1;
  }
  // Before any input is opened, so that even a run waiting on a pipe ends cleanly.
  platform::interruption::install();
  RunSummary summary;
  // A file that could not be written or is not whole, an input that could not be opened or
  // read in places, or lines that could not be shown make the run fail, so that a script
  // notices; every file is cut all the same.
  const bool allWell = cutInputs(inputs, inputSource(), summary, settings);
  const bool allShown = console::finish("marlsplit");
  if (ownWindow) {
    launch::sayInWindow(closingLines(summary, launch::workingFolder()));
    launch::waitForEnter();
  }
  return allWell && allShown ? 0 : 1;
}

}  // namespace

MAIN_WITH_UTF8_ARGUMENTS(marlsplit)
