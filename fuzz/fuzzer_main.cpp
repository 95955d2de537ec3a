// The libFuzzer entry point of one fuzz target, named by FUZZ_TARGET when built.
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzTargets::FUZZ_TARGET(data, size);
}
