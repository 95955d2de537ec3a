#pragma once

// What an interruption (SIGINT, SIGTERM or SIGHUP; Ctrl+C or closing the console on Windows)
// does while a file is written: the temporary file in progress is removed and the process ends
// as the interruption would have ended it. Only one such file is written at a time.
namespace platform::interruption {

// Installs the handlers. A signal the process was started to ignore (nohup) stays ignored.
void install();

// Brackets the work on one temporary file, from before its creation to after its rename or
// removal; an interruption that comes meanwhile waits for it on systems where it runs beside
// the program (Windows), or acts at once where it stops the program (POSIX).
void beginFileWork();
void endFileWork();

// The temporary file at `path` is this run's to remove, marked before it is created so that no
// interruption comes between its creation and its mark; it no longer is. `path` must stay valid
// until cleared.
void markPending(const char* path);
void clearPending();

// Whether an interruption is waiting for the file work to end: the file must not be renamed.
bool interrupted();

}  // namespace platform::interruption
