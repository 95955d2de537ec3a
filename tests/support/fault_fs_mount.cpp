/*
 * Runs faultfs as a child process for the lifetime of one object. The constructor forks it and
 * waits for one byte on a pipe, the sign that the mount is ready; the destructor detaches the
 * mount, which lets the server end, and then reaps it. After a failed start server_ is not
 * positive, so the destructor has nothing to do.
 */
#include "tests/support/fault_fs_mount.h"

#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int mountTimeoutMs = 20000;
constexpr int unmountTimeoutMs = 20000;

// Waits for process `child` to end, at most `timeoutMs`; kills it when it does not.
void awaitEnd(int child, int timeoutMs) {
  // A pidfd turns readable when its process ends, which gives the wait a timeout that waitpid
  // itself lacks.
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (handle >= 0) {
    pollfd ended{handle, POLLIN, 0};
    if (poll(&ended, 1, timeoutMs) != 1) {
      kill(child, SIGKILL);
    }
    close(handle);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

FaultFsMount::FaultFsMount(const std::filesystem::path& folder,
                           const std::filesystem::path& mountPoint,
                           const std::vector<std::string>& faults)
    : mountPoint_(mountPoint) {
#ifndef FAULTFS_EXE
  why_ = "faultfs is not built here (no libfuse3)";
  static_cast<void>(folder);
  static_cast<void>(faults);
#else
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    why_ = "FUSE cannot mount here: no usable /dev/fuse";
    return;
  }
  std::filesystem::create_directories(mountPoint);
  int ready[2];
  if (pipe(ready) != 0) {
    why_ = "no pipe";
    return;
  }
  std::vector<std::string> args = {FAULTFS_EXE, folder.string(), mountPoint.string()};
  args.insert(args.end(), faults.begin(), faults.end());
  // The writing end stays open across execv, so its number means the same pipe in the server.
  args.push_back("--ready-fd=" + std::to_string(ready[1]));
  server_ = fork();
  if (server_ == 0) {
    close(ready[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held a writing end, a server that died early would not show as end of file.
  // With it closed, the poll returns at once and read gives 0, so mounted_ stays false.
  close(ready[1]);
  pollfd readable{ready[0], POLLIN, 0};
  char byte = 0;
  mounted_ =
      server_ > 0 && poll(&readable, 1, mountTimeoutMs) == 1 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!mounted_) {
    why_ = "FUSE cannot mount here: faultfs did not start";
    if (server_ > 0) {
      kill(server_, SIGKILL);
      awaitEnd(server_, unmountTimeoutMs);
      server_ = -1;
    }
  }
#endif
}

FaultFsMount::~FaultFsMount() {
  if (server_ <= 0) {
    return;
  }
  // Lazily, so that a file a test left open cannot hold the mount; faultfs ends when it goes.
  // Without the right to unmount, the helper FUSE installs for users does it.
  if (umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
    const int helper = fork();
    if (helper == 0) {
      execlp("fusermount3", "fusermount3", "-u", "-z", mountPoint_.c_str(), nullptr);
      _exit(127);
    }
    if (helper > 0) {
      awaitEnd(helper, unmountTimeoutMs);
    }
  }
  awaitEnd(server_, unmountTimeoutMs);
}
