#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testimages/d88_builder.h"

// Builds zip archives byte by byte, for the tests and the fuzzing corpus: members stored or
// deflated, with every field of the directory open to be written wrong afterwards.
namespace zipBuild {

using d88Build::Bytes;

struct Member {
  std::string name;  // its bytes, as stored
  Bytes data;
  bool deflated = true;
};

// A zip, with where its records lie so that a test can spoil them.
struct Zip {
  Bytes bytes;
  std::vector<std::size_t> locals;   // each member's local header
  std::vector<std::size_t> entries;  // each member's entry in the directory
  std::size_t end = 0;               // the end of the directory record
};

// The members in order, then the directory, then the end record.
Zip zipOf(const std::vector<Member>& members);

// Writes `value` in `count` bytes, least significant first, at `at`.
void put(Bytes& bytes, std::size_t at, std::uint64_t value, int count);

// The sample set as a zip of seven D88 files, disk-A.d88 to disk-G.d88, deflated.
Bytes sampleSetZip();

}  // namespace zipBuild
