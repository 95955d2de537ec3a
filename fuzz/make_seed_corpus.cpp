// Writes the seed inputs of the fuzzer, one file each, into a directory.
#include <algorithm>
#include <cstdio>
#include <string>

#include "fuzz/seed_corpus.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("Usage: make-seed-corpus DIRECTORY\n", stderr);
    return 1;
  }
  for (const auto& [name, bytes] : seedInputs()) {
    // At most four bytes are taken, so an input shorter than that gives a shorter string instead
    // of a read past its end.
    const std::string opening(
        bytes.begin(),
        bytes.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(bytes.size()), 4));
    // The extension follows the content, not the seed's name; SCP is matched on three bytes,
    // whatever the fourth holds, and zip seeds fall through to .d88.
    const char* extension = opening == "IMD "                        ? ".imd"
                            : opening == "HXCP" || opening == "HXCH" ? ".hfe"
                            : opening.compare(0, 3, "SCP") == 0      ? ".scp"
                                                                     : ".d88";
    const std::string path = std::string(argv[1]) + "/" + name + extension;
    // The first failed write ends the run with 1, leaving the files already written.
    if (!d88Build::writeFile(path, bytes)) {
      std::fprintf(stderr, "make-seed-corpus: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
