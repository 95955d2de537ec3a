// strict-floor INPUT PLAN...: a floor below floor.cpp's, for cut_vs_floor: only the system calls
// of writing the same files the same way. It maps the input and writes each file of PLAN
// (make-floor-plan) from its runs of the input in one gathering write, through a new,
// exclusively created temporary file that is closed and renamed over the name. It prints
// nothing, formats nothing and looks at no byte of the input; the recognition words of PLAN are
// passed over.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

#include "bench/floor_plan_words.h"

namespace {

[[noreturn]] void fail() {
  _exit(1);
}

// ".NAME.SERIAL.tmp" into `temporary`, the serial six digits.
void temporaryName(char (&temporary)[64], const char* name, std::size_t length, unsigned serial) {
  if (length + 13 > sizeof temporary) {
    fail();
  }
  char* at = temporary;
  *at++ = '.';
  std::memcpy(at, name, length);
  at += length;
  *at++ = '.';
  for (int digit = 5; digit >= 0; --digit) {
    at[digit] = static_cast<char>('0' + serial % 10);
    serial /= 10;
  }
  std::memcpy(at + 6, ".tmp", 5);
}

// Writes the file of `word` ("NAME=POSITION+LENGTH,...") from the mapped input, all or nothing.
void writeFile(char* word, const unsigned char* input, unsigned serial) {
  char* equals = std::strchr(word, '=');
  if (equals == nullptr) {
    return;  // a disk recognised: nothing to write
  }
  *equals = '\0';
  constexpr int maxRuns = 256;
  iovec pieces[maxRuns];
  int count = 0;
  std::size_t total = 0;
  PlanRun run{};
  for (const char* at = equals + 1; count < maxRuns && nextPlanRun(at, run); ++count) {
    pieces[count] = {const_cast<unsigned char*>(input + run.position),
                     static_cast<std::size_t>(run.length)};
    total += pieces[count].iov_len;
  }
  char temporary[64];
  temporaryName(temporary, word, static_cast<std::size_t>(equals - word), serial);
  const int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0 || writev(descriptor, pieces, count) != static_cast<ssize_t>(total) ||
      close(descriptor) != 0 || rename(temporary, word) != 0) {
    fail();
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    return 2;
  }
  const int input = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (input < 0 || fstat(input, &status) != 0) {
    fail();
  }
  void* mapped =
      mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, input, 0);
  if (mapped == MAP_FAILED) {
    fail();
  }
  const unsigned serial = static_cast<unsigned>(getpid()) % 1000000;
  for (int i = 2; i < argc; ++i) {
    writeFile(argv[i], static_cast<const unsigned char*>(mapped), serial);
  }
  return 0;
}
