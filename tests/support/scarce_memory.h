#pragma once

#include <cstddef>

// The memory the programs ask for without an exception (new (std::nothrow)), refused on demand:
// the seam through which a test makes memory run out where a limit (ulimit -v) would. Linking
// this into a test program replaces those allocation functions in it.
namespace scarceMemory {

// Refuses `count` of those allocations that ask for at least `bytes`, after the next `allowed`
// of them.
void refuse(std::size_t bytes, int count, int allowed = 0);
// How many were refused since the last call to refuse().
int refused();

}  // namespace scarceMemory
