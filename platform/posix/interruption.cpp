#include "platform/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace platform::interruption {

namespace {

// The temporary file being written, for the handlers: set once the file exists, cleared once
// it is renamed or removed. A handler that runs just after the rename finds the name gone.
// Lock-free, so the handler may read it.
std::atomic<const char*> pendingPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Removes the file being written, then ends the process by the signal, as it would have ended.
void onSignal(int signalNumber) {
  if (const char* path = pendingPath) {
    unlink(path);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void handle(int signalNumber) {
  struct sigaction action {};
  if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
    return;
  }
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void install() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    handle(signalNumber);
  }
}

// A signal stops the program where it is: there is nothing to wait for.
void beginFileWork() {}
void endFileWork() {}

void markPending(const char* path) {
  pendingPath = path;
}

void clearPending() {
  pendingPath = nullptr;
}

bool interrupted() {
  return false;
}

}  // namespace platform::interruption
