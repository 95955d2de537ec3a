// faultfs: a FUSE file system that serves a folder as it is, but for the faults it is told to
// make, as a damaged medium or a failing share makes them:
//   --read-error=NAME:FROM:TO  reads of file NAME that touch bytes [FROM, TO) fail with EIO;
//   --close-error=PREFIX       closing a file whose name starts with PREFIX fails with EIO;
//   --short-reads=N            a read gives at most N bytes, as a network share may.
// Usage: faultfs FOLDER MOUNTPOINT [FAULT...] [--ready-fd=N]; it stays in the foreground until
// unmounted, and writes a byte to descriptor N once the file system is mounted.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ReadError {
  std::string name;
  std::int64_t from;
  std::int64_t to;
};

std::string folder;
std::vector<ReadError> readErrors;
std::vector<std::string> closeErrors;
int readyDescriptor = -1;
long shortReads = 0;

std::string backing(const char* path) {
  return folder + path;
}

std::string nameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

int result(long value) {
  return value < 0 ? -errno : static_cast<int>(value);
}

}  // namespace

// The operations, each on the file of the same path in the served folder.
namespace op {

void* init(fuse_conn_info*, fuse_config* config) {
  // Every open reads through this file system again, so that no page of an earlier open hides
  // a fault.
  config->kernel_cache = 0;
  if (readyDescriptor >= 0) {
    const char ready = 1;
    static_cast<void>(::write(readyDescriptor, &ready, 1));
    close(readyDescriptor);
  }
  return nullptr;
}

int getattr(const char* path, struct stat* status, fuse_file_info*) {
  return result(lstat(backing(path).c_str(), status));
}

int readdir(const char* path, void* entries, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = opendir(backing(path).c_str());
  if (dir == nullptr) {
    return -errno;
  }
  while (const dirent* entry = ::readdir(dir)) {
    fill(entries, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  closedir(dir);
  return 0;
}

int open(const char* path, fuse_file_info* info) {
  const int descriptor = ::open(backing(path).c_str(), info->flags);
  if (descriptor < 0) {
    return -errno;
  }
  info->fh = static_cast<std::uint64_t>(descriptor);
  // Past the page cache, so that a read comes up to the reader as short as it is served.
  info->direct_io = shortReads > 0 ? 1 : 0;
  return 0;
}

int create(const char* path, mode_t mode, fuse_file_info* info) {
  const int descriptor = ::open(backing(path).c_str(), info->flags, mode);
  if (descriptor < 0) {
    return -errno;
  }
  info->fh = static_cast<std::uint64_t>(descriptor);
  return 0;
}

int read(const char* path, char* out, size_t size, off_t offset, fuse_file_info* info) {
  const std::string name = nameOf(path);
  for (const ReadError& error : readErrors) {
    if (error.name == name && offset < error.to &&
        offset + static_cast<std::int64_t>(size) > error.from) {
      return -EIO;
    }
  }
  const size_t served = shortReads > 0 && size > static_cast<size_t>(shortReads)
                            ? static_cast<size_t>(shortReads)
                            : size;
  return result(static_cast<long>(pread(static_cast<int>(info->fh), out, served, offset)));
}

int write(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* info) {
  return result(static_cast<long>(pwrite(static_cast<int>(info->fh), bytes, size, offset)));
}

int flush(const char* path, fuse_file_info*) {
  const std::string name = nameOf(path);
  for (const std::string& prefix : closeErrors) {
    if (name.compare(0, prefix.size(), prefix) == 0) {
      return -EIO;
    }
  }
  return 0;
}

int release(const char*, fuse_file_info* info) {
  close(static_cast<int>(info->fh));
  return 0;
}

int rename(const char* from, const char* to, unsigned int flags) {
  return result(renameat2(AT_FDCWD, backing(from).c_str(), AT_FDCWD, backing(to).c_str(), flags));
}

int unlink(const char* path) {
  return result(::unlink(backing(path).c_str()));
}

int mkdir(const char* path, mode_t mode) {
  return result(::mkdir(backing(path).c_str(), mode));
}

int rmdir(const char* path) {
  return result(::rmdir(backing(path).c_str()));
}

int chmod(const char* path, mode_t mode, fuse_file_info*) {
  return result(::chmod(backing(path).c_str(), mode));
}

int truncate(const char* path, off_t length, fuse_file_info*) {
  return result(::truncate(backing(path).c_str(), length));
}

int utimens(const char* path, const timespec times[2], fuse_file_info*) {
  return result(utimensat(AT_FDCWD, backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int symlink(const char* target, const char* path) {
  return result(::symlink(target, backing(path).c_str()));
}

int readlink(const char* path, char* out, size_t size) {
  const ssize_t length = ::readlink(backing(path).c_str(), out, size - 1);
  if (length < 0) {
    return -errno;
  }
  out[length] = '\0';
  return 0;
}

}  // namespace op

namespace {

bool parseFault(const char* argument) {
  const std::string text = argument;
  const std::string readFlag = "--read-error=";
  const std::string closeFlag = "--close-error=";
  const std::string readyFlag = "--ready-fd=";
  const std::string shortFlag = "--short-reads=";
  if (text.compare(0, shortFlag.size(), shortFlag) == 0) {
    shortReads = std::stol(text.substr(shortFlag.size()));
    return true;
  }
  if (text.compare(0, readyFlag.size(), readyFlag) == 0) {
    readyDescriptor = std::stoi(text.substr(readyFlag.size()));
    return true;
  }
  if (text.compare(0, closeFlag.size(), closeFlag) == 0) {
    closeErrors.push_back(text.substr(closeFlag.size()));
    return true;
  }
  if (text.compare(0, readFlag.size(), readFlag) != 0) {
    return false;
  }
  // NAME:FROM:TO, the name up to the first colon and the bounds between and after the others.
  const std::string fault = text.substr(readFlag.size());
  const std::size_t first = fault.find(':');
  const std::size_t second = fault.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) {
    return false;
  }
  readErrors.push_back({fault.substr(0, first),
                        std::stoll(fault.substr(first + 1, second - first - 1)),
                        std::stoll(fault.substr(second + 1))});
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: faultfs FOLDER MOUNTPOINT [--read-error=NAME:FROM:TO] "
                 "[--close-error=PREFIX]\n");
    return 2;
  }
  folder = argv[1];
  for (int i = 3; i < argc; ++i) {
    if (!parseFault(argv[i])) {
      std::fprintf(stderr, "faultfs: not a fault: %s\n", argv[i]);
      return 2;
    }
  }
  fuse_operations operations{};
  operations.init = op::init;
  operations.getattr = op::getattr;
  operations.readdir = op::readdir;
  operations.open = op::open;
  operations.create = op::create;
  operations.read = op::read;
  operations.write = op::write;
  operations.flush = op::flush;
  operations.release = op::release;
  operations.rename = op::rename;
  operations.unlink = op::unlink;
  operations.mkdir = op::mkdir;
  operations.rmdir = op::rmdir;
  operations.chmod = op::chmod;
  operations.truncate = op::truncate;
  operations.utimens = op::utimens;
  operations.symlink = op::symlink;
  operations.readlink = op::readlink;
  // Foreground and single-threaded: the test that started it ends it by unmounting.
  char* fuseArguments[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s")};
  return fuse_main(4, fuseArguments, &operations, nullptr);
}
