#include "commandline/cut_inputs.h"

#include <string>

#include "commandline/folder_output.h"
#include "commandline/messages.h"
#include "console/console.h"
#include "d88/d88_file.h"
#include "io/archive_kind.h"

namespace {

// "316,688": digits grouped by thousands, as the lines for people show counts of bytes.
std::string grouped(std::int64_t number) {
  std::string digits = std::to_string(number);
  for (std::int64_t at = static_cast<std::int64_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// Says which images of the input run past its end; true when none does.
bool reportCutOffImages(const char* path, const D88File& reader) {
  bool none = true;
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    const std::int64_t missing = reader.imageBytesMissing(index);
    if (missing > 0) {
      const std::int64_t size = missing + reader.fileLength() - reader.imageOffset(index);
      console::errUtf8f(messages::cutOff, path, index, grouped(missing).c_str(),
                        grouped(size).c_str());
      none = false;
    }
  }
  return none;
}

}  // namespace

bool cutInputFile(const char* path, ByteSource& input,
                  const std::vector<platform::FileId>& inputIds, PieceBuffer& buffer,
                  RunSummary& summary, RunMemory& memory, const CutSettings& settings) {
  D88File reader;
  reader.open(input);
  FolderOutput output(path, input, inputIds, memory.files, settings);
  memory.copies.beginInput(path, memory.othersFollow);
  const bool allStored = cutEveryImage(reader, buffer, output, &memory.copies);
  // These lines name the input as it was given, in UTF-8. A zip of the set, say, holds no disk
  // a scan can find: it is said what it is, rather than what the scan made of it.
  const RunSummary& done = output.summary();
  const char* kind = done.disks.empty() ? archiveKindOf(input) : nullptr;
  const bool noneCutOff = kind != nullptr || reportCutOffImages(path, reader);
  if (!noneCutOff) {
    summary.inputsCutOff.push_back(path);
  }
  if (reader.readError()) {
    console::errUtf8f(messages::cannotRead, path,
                      reader.readErrorReason().default_error_condition().message().c_str());
  }
  if (input.changedWhileRead()) {
    console::errUtf8f(messages::cannotRead, path, messages::changedWhileRead);
    summary.inputsChanged.push_back(path);
  }
  if (reader.imagesPastReach()) {
    console::errUtf8f(messages::pastReach, path);
  }
  if (kind != nullptr) {
    console::errUtf8f(messages::archive, path, kind);
    summary.inputsArchived.push_back(path);
  } else if (done.disks.empty()) {
    summary.inputsWithoutDisk.push_back(path);
  }
  summary.add(done);
  return allStored && !reader.readError() && !input.changedWhileRead() && noneCutOff &&
         kind == nullptr;
}

bool cutInputs(const std::vector<InputName>& inputs, platform::FileSource& source,
               PieceBuffer& buffer, RunSummary& summary, const CutSettings& settings) {
  // Taken before any is cut, so that none is written over before its turn: the file each name
  // leads to, and the entry itself, as a link given as an input is the user's too.
  std::vector<platform::FileId> inputIds;
  for (const InputName& input : inputs) {
    inputIds.push_back(platform::idOfFile(input.path.c_str()));
    inputIds.push_back(platform::idOfEntry(input.path.c_str()));
  }
  RunMemory memory;
  bool allWell = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const char* name = inputs[i].shown;
    memory.othersFollow = i + 1 < inputs.size();
    const std::error_code error = source.open(inputs[i].path.c_str());
    if (error) {
      if (error == std::errc::file_too_large) {
        console::errUtf8f(messages::streamTooLong, name);
      } else if (error == std::errc::not_enough_memory) {
        console::errUtf8f(messages::streamWithoutMemory, name);
      } else {
        // The system's own line, as scripts have long matched it, then which file and why.
        console::err(messages::cannotOpen);
        console::errUtf8f(messages::cannotOpenWhy, name,
                          error.default_error_condition().message().c_str());
      }
      summary.inputsNotOpened.push_back(name);
      allWell = false;
      continue;
    }
    // The file opened, whatever its path named before.
    inputIds.push_back(source.id());
    allWell = cutInputFile(name, source, inputIds, buffer, summary, memory, settings) && allWell;
    inputIds.pop_back();
  }
  // Each file counts as it was left: one made whole by a later image is whole.
  summary.filesNotWhole = memory.files.notWholeCount();
  summary.filesCompleted = memory.files.completedCount();
  return allWell && summary.filesNotWhole == 0;
}
