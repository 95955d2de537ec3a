#pragma once

#include <string>
#include <vector>

#include "run/outcome.h"

// The words that close a run, the same for every front end: whether the set is all there, each
// file left not whole and what it lacks in plain words, and what to do next.
namespace run {

// One sentence in both languages, each a line of its own where they are shown together.
struct Sentence {
  std::string japanese;
  std::string english;
};

// How the user gives the program its dumps, as the advice words it: dropped onto the program,
// chosen on the page, or named on the command line.
enum class Giving { drop, choose, name };

// Which disks of the set were found, or that all were: none when no disk was found.
std::vector<Sentence> setSentences(const Outcome& outcome);

// Each file left not whole, in catalogue order, with what it lacks: sectors that gave nothing
// (zeros in the file), sectors that gave part, sectors the dump marks bad (kept as dumped); and
// each file whose good reads of a sector differ with no version given by more than half of them;
// then, for each disk with such files, which tracks to dump again and how to combine the dumps.
std::vector<Sentence> damageSentences(const Outcome& outcome, Giving giving);

}  // namespace run
