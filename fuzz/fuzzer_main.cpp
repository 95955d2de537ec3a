// The libFuzzer entry point of one fuzz target, named by FUZZ_TARGET when built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

// A check that failed ends the run, so that the fuzzer keeps the input that showed it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (fuzzTargets::FUZZ_TARGET(data, size) != 0) {
    std::abort();
  }
  return 0;
}
