#pragma once

#include <string>

#include "run/input_run.h"
#include "testimages/d88_builder.h"

namespace testSupport {

// Cuts `bytes` as the input `name` of `run` into `output`: the bytes are kept, never moved, for
// as long as the run may read them again.
const run::InputReport& cutInMemory(run::Run& run, const d88Build::Bytes& bytes,
                                    const std::string& name, CutOutput& output,
                                    const run::InputSettings& settings);

}  // namespace testSupport
