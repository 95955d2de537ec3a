#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testimages/d88_builder.h"

// Inputs that start the fuzzer off on the shapes of file that matter: well-formed disks,
// several images in one file, and each kind of damage the reader has to survive.
std::vector<std::pair<std::string, d88Build::Bytes>> seedInputs();
