#include "output_folder.h"

#include <filesystem>

namespace outputFolder {

namespace fs = std::filesystem;

namespace {

// UTF-8 names as paths, on Windows too, where a narrow string would be read in the ANSI code
// page.
fs::path pathOf(const std::string& name) {
  return fs::u8path(name);
}

}  // namespace

std::string reachableFromAnywhere(const char* path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(pathOf(path), error);
  return error ? std::string(path) : absolute.u8string();
}

std::error_code enter(const std::string& folder) {
  std::error_code error;
  const fs::path path = pathOf(folder);
  if (!fs::is_directory(path, error)) {
    fs::create_directories(path, error);
    if (error) {
      return error;
    }
  }
  fs::current_path(path, error);
  return error;
}

bool isMissing(const std::string& folder) {
  std::error_code error;
  return fs::symlink_status(pathOf(folder), error).type() == fs::file_type::not_found;
}

std::string besideDroppedFile(const char* firstInput) {
  const fs::path file = pathOf(reachableFromAnywhere(firstInput));
  const fs::path base = file.parent_path() / file.stem();
  fs::path candidate = base;
  for (int suffix = 2;; ++suffix) {
    // A symbolic link that leads nowhere holds its name as a file does.
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error)) ||
        fs::is_directory(fs::status(candidate, error))) {
      return candidate.u8string();
    }
    candidate = base;
    candidate += pathOf(" (" + std::to_string(suffix) + ")");
  }
}

}  // namespace outputFolder
