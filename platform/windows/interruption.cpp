#include "platform/interruption.h"

#include <windows.h>

#include <atomic>

namespace platform::interruption {

namespace {

// The console's Ctrl+C and close events run their handler on a thread of their own. The file
// in progress is written, renamed or removed under this lock; the handler marks the run as
// interrupted, takes the lock for good once the file is settled, and lets the process end.
CRITICAL_SECTION& fileLock() {
  static struct Lock {
    Lock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return lock.section;
}

std::atomic<bool> waiting{false};

BOOL WINAPI onConsoleEvent(DWORD) {
  waiting = true;
  EnterCriticalSection(&fileLock());
  return FALSE;
}

}  // namespace

void install() {
  fileLock();
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void beginFileWork() {
  EnterCriticalSection(&fileLock());
}

void endFileWork() {
  LeaveCriticalSection(&fileLock());
}

// The handler waits for the file work to end instead of removing the file itself.
void markPending(const char*) {}
void clearPending() {}

bool interrupted() {
  return waiting;
}

}  // namespace platform::interruption
