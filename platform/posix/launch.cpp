#include "platform/launch.h"

// Outside Windows a program is always started from a shell or another program: it has no
// window of its own to keep open, and its working directory is the user's choice.
namespace launch {

bool startedFromExplorer() {
  return false;
}

std::string workingFolder() {
  return ".";
}

void sayInWindow(const std::string&) {}
void waitForEnter() {}

}  // namespace launch
