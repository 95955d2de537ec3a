// floor INPUT PLAN...: the least any cut of INPUT with marlsplit's guarantee has to do, for the
// benchmarks to compare against. It maps the input, prints the lines a full cut prints and
// writes the same files, each through a new, exclusively created temporary file that is closed
// and renamed over the name; the bytes of each file are runs at fixed positions of the input,
// given by the words of PLAN (make-floor-plan), so nothing of the input is parsed.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/floor_plan_words.h"

namespace {

char output[8192];
std::size_t outputLength = 0;

void print(const char* line) {
  const std::size_t length = std::strlen(line);
  if (outputLength + length <= sizeof output) {
    std::memcpy(output + outputLength, line, length);
    outputLength += length;
  }
}

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// Writes file `name` from the runs of `word` ("POSITION+LENGTH,..."), all or nothing.
void writeFile(const char* name, const char* runs, const unsigned char* input, unsigned serial) {
  constexpr int maxRuns = 256;
  iovec pieces[maxRuns];
  int count = 0;
  PlanRun run{};
  for (const char* at = runs; count < maxRuns && nextPlanRun(at, run); ++count) {
    pieces[count] = {const_cast<unsigned char*>(input + run.position),
                     static_cast<std::size_t>(run.length)};
  }
  char temporary[64];
  std::snprintf(temporary, sizeof temporary, ".%s.%06u.tmp", name, serial);
  const int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    fail(temporary);
  }
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    total += pieces[i].iov_len;
  }
  if (writev(descriptor, pieces, count) != static_cast<ssize_t>(total)) {
    fail(temporary);
  }
  if (close(descriptor) != 0 || rename(temporary, name) != 0) {
    fail(name);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: floor INPUT PLAN...\n");
    return 2;
  }
  const int input = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (input < 0 || fstat(input, &status) != 0) {
    fail(argv[1]);
  }
  void* mapped =
      mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, input, 0);
  if (mapped == MAP_FAILED) {
    fail(argv[1]);
  }
  const unsigned serial = static_cast<unsigned>(getpid()) % 1000000;
  followPlan(argv + 2, argc - 2, print, [&](const char* name, const char* runs) {
    writeFile(name, runs, static_cast<const unsigned char*>(mapped), serial);
  });
  if (write(1, output, outputLength) != static_cast<ssize_t>(outputLength)) {
    return 1;
  }
  return 0;
}
