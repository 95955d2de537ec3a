// Writes the seed inputs of the fuzzer, one file each, into a directory, each named with the
// ending of the container the run reads it as.
#include <cstdio>
#include <string>

#include "fuzz/seed_corpus.h"
#include "run/containers.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-seed-corpus DIRECTORY\n", stderr);
    return 1;
  }
  containers::Readers readers;
  for (const auto& [name, bytes] : seedInputs()) {
    MemorySource input(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    readers.open(input);
    const std::string path = std::string(argv[1]) + "/" + name + readers.row().kind.endings[0];
    if (!d88Build::writeFile(path, bytes)) {
      std::fprintf(stderr, "make-seed-corpus: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
