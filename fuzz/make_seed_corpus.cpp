// Writes the seed inputs of the fuzzer, one file each, into a directory.
#include <cstdio>
#include <string>

#include "fuzz/seed_corpus.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-seed-corpus DIRECTORY\n", stderr);
    return 1;
  }
  for (const auto& [name, bytes] : seedInputs()) {
    const bool imageDisk =
        bytes.size() >= 4 && std::string(bytes.begin(), bytes.begin() + 4) == "IMD ";
    const std::string path = std::string(argv[1]) + "/" + name + (imageDisk ? ".imd" : ".d88");
    if (!d88Build::writeFile(path, bytes)) {
      std::fprintf(stderr, "make-seed-corpus: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
