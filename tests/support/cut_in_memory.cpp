/*
 * Copies each input, and the source that reads it, into static deques that outlive the call.
 */
#include "tests/support/cut_in_memory.h"

#include <deque>

namespace testSupport {

const run::InputReport& cutInMemory(run::Run& run, const d88Build::Bytes& bytes,
                                    const std::string& name, CutOutput& output,
                                    const run::InputSettings& settings) {
  static std::deque<d88Build::Bytes> inputs;
  static std::deque<MemorySource> sources;
  // Appending to a deque leaves earlier elements where they are, so older sources still point at
  // their bytes.
  inputs.push_back(bytes);
  sources.emplace_back(inputs.back().data(), static_cast<std::int64_t>(inputs.back().size()));
  return run.cutInput(sources.back(), name, settings, output);
}

}  // namespace testSupport
