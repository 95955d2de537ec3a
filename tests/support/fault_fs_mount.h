#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A folder served through faultfs (tests/faultfs) at a mount point, with the faults given
// (--read-error=NAME:FROM:TO, --close-error=PREFIX, --short-reads=N), for as long as the object
// lives. Where FUSE cannot mount (no /dev/fuse, no permission, no faultfs in this build), mounted()
// is false and why() says so, for the test to skip with that note.
class FaultFsMount {
 public:
  FaultFsMount(const std::filesystem::path& folder, const std::filesystem::path& mountPoint,
               const std::vector<std::string>& faults);
  ~FaultFsMount();
  FaultFsMount(const FaultFsMount&) = delete;
  FaultFsMount& operator=(const FaultFsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path mountPoint_;
  int server_ = -1;  // the process id of faultfs
  bool mounted_ = false;
  std::string why_;
};
