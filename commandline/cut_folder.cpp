/*
 * Picks the folder for a run and moves the process into it; since entering changes the working
 * directory, relative paths used afterwards resolve against that folder.
 */
#include "commandline/cut_folder.h"

#include "platform/files.h"

namespace cutFolder {

std::error_code enter(const std::string& folder) {
  if (platform::kindOfEntry(folder.c_str()) != platform::EntryKind::folder) {
    const std::error_code error = platform::makeFolders(folder.c_str());
    if (error) {
      return error;
    }
  }
  return platform::enterFolder(folder.c_str());
}

bool isMissing(const std::string& folder) {
  return platform::kindOfEntry(folder.c_str()) == platform::EntryKind::nothing;
}

std::string besideDroppedFile(const char* firstInput) {
  const std::string file = platform::absoluteName(firstInput);
  std::size_t nameAt = file.size();
  while (nameAt > 0 && !platform::isPathSeparator(file[nameAt - 1])) {
    --nameAt;
  }
  // The name without its extension: up to its last dot, unless the name starts there.
  const std::size_t dot = file.rfind('.');
  // A dot before nameAt belongs to a folder: in "/a.b/set" the dot is at 2 and nameAt is 5, so
  // nothing is cut off.
  const bool hasExtension = dot != std::string::npos && dot > nameAt;
  const std::string base = file.substr(0, hasExtension ? dot : file.size());
  std::string candidate = base;
  // An input without an extension, "set", holds the base name itself, so its folder becomes "set
  // (2)".
  for (int suffix = 2; platform::kindOfEntry(candidate.c_str()) == platform::EntryKind::other;
       ++suffix) {
    candidate = base + " (" + std::to_string(suffix) + ")";
  }
  return candidate;
}

}  // namespace cutFolder
