/*
 * Turns the argument vector into a RunOptions: options::read matches it against the table, take()
 * applies the options found in their order, and the operands become the inputs. The first mistake
 * ends the reading of options, and the usage is added after it, so a caller need only test whether
 * `mistake` is empty.
 */
#include "commandline/run_options.h"

#include <cctype>
#include <iterator>

#include "console/console.h"
#include "options/options.h"
#include "texts/english.h"

namespace {

// The indexes of the rows of `table`, in its order: take() switches on them, and a row without a
// case of its own there is taken as the version option.
enum Row : std::size_t { directory, dryRun, encoding, help, version };
constexpr options::Option table[] = {
    {'C', "directory", true}, {'n', "dry-run", false}, {0, "encoding", true},
    {'h', "help", false},     {'V', "version", false},
};

std::string lowerCase(const char* text) {
  std::string lower = text;
  for (char& c : lower) {
    // A byte from 0x80 up may be negative as a char, which tolower does not accept.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// The encoding `name` names, in any case and in the spellings people use; false when none.
bool encodingNamed(const char* name, console::Encoding& encoding) {
  const std::string lower = lowerCase(name);
  if (lower == "utf-8" || lower == "utf8") {
    encoding = console::Encoding::utf8;
    return true;
  }
  if (lower == "shift_jis" || lower == "shift-jis" || lower == "sjis" || lower == "cp932") {
    encoding = console::Encoding::shiftJis;
    return true;
  }
  return false;
}

// Takes each option given into `run`; false, `run.mistake` said, at the first that is wrong.
bool take(const options::Given& given, RunOptions& run) {
  switch (given.row) {
    case directory:
      run.directory = given.value;
      return true;
    case dryRun:
      run.dryRun = true;
      return true;
    case encoding:
      if (!encodingNamed(given.value, run.encoding)) {
        run.mistake = console::formatted(english::unknownEncoding, given.value);
        return false;
      }
      return true;
    case help:
      run.help = true;
      return true;
    default:
      run.version = true;
      return true;
  }
}

}  // namespace

RunOptions readRunOptions(int argc, char* argv[]) {
  RunOptions run;
  // An argc of 0 would otherwise wrap round to a huge count.
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  const options::CommandLine line = options::read(argv + 1, count, table, std::size(table));
  if (!line.mistake.empty()) {
    run.mistake = console::formatted(english::optionMistake, line.mistake.c_str());
  }
  // After a mistake of the reading itself no option is taken, not even help.
  for (const options::Given& given : line.given) {
    if (!run.mistake.empty() || !take(given, run)) {
      break;
    }
  }
  run.inputs = line.operands;
  // Help and version need no input.
  if (run.mistake.empty() && run.inputs.empty() && !run.help && !run.version) {
    run.mistake = console::formatted(english::optionMistake, english::missingOperand);
  }
  if (!run.mistake.empty()) {
    run.mistake += english::usageWithOptions;
  }
  return run;
}
