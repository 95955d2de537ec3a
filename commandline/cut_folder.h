#pragma once

#include <string>
#include <system_error>

// The folder a run cuts into, when it is not the current directory: one named on the command
// line, or one made beside a file dropped onto the program. Names are UTF-8.
namespace cutFolder {

// Makes `folder` the working directory, made first with any folders above it that are missing.
std::error_code enter(const std::string& folder);

// Whether `folder` names nothing yet, so that a run into it would make it.
bool isMissing(const std::string& folder);

// The folder a drop of `firstInput` is cut into, as an archiver's "extract to" names it: beside
// the file, named after it without its extension ("set" for "set.d88"). Where something that
// is no folder holds that name (a link that leads nowhere too), "set (2)", "set (3)" and on,
// the first that is a folder or free.
std::string besideDroppedFile(const char* firstInput);

}  // namespace cutFolder
