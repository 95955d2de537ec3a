// Decodes every revolution of every track of SuperCard Pro or HFE files as the cut reads them,
// from memory, and prints the best of a few passes as megabytes of file a second on one core.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "flux/hfe_file.h"
#include "flux/scp_file.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("Usage: flux-decode FILE...\n", stderr);
    return 1;
  }
  constexpr int passes = 5;
  std::unique_ptr<ScpFile> scp(new ScpFile);
  std::unique_ptr<HfeFile> hfe(new HfeFile);
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const bool isScp = bytes.size() >= 3 && ScpFile::isScp(bytes.data());
    FluxImages& images = isScp ? static_cast<FluxImages&>(*scp) : *hfe;
    double best = 0;
    std::int32_t sectors = 0;
    for (int pass = 0; pass < passes; ++pass) {
      MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      images.open(source);
      sectors = 0;
      const auto start = std::chrono::steady_clock::now();
      for (std::int32_t revolution = 0; revolution < images.imageCount(); ++revolution) {
        for (std::int32_t entry = 0; entry < FluxImages::maxEntries; ++entry) {
          const mfm::Track* track = images.decodedTrack(entry, revolution);
          sectors += track != nullptr ? track->count : 0;
        }
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double rate = static_cast<double>(bytes.size()) / seconds / 1e6;
      best = rate > best ? rate : best;
    }
    std::printf("%s: %zu bytes, %d revolutions, %d sectors, %.0f MB/s\n", argv[i], bytes.size(),
                images.imageCount(), sectors, best);
  }
  return 0;
}
