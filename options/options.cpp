/*
 * Turns an argument array into options met and operands, in one pass against the caller's table.
 * The cursor next_ is shared by the main loop and the steps for long and short options, so an
 * option that takes the following argument as its value also moves the loop past it. A mistake
 * travels as text in the result: once it is non-empty the loop ends, and what was gathered before
 * it stays there.
 */
#include "options/options.h"

#include <cstring>
#include <utility>

#include "texts/english.h"
#include "texts/formatted.h"

namespace options {

namespace {

// Reads the arguments in turn; each step consumes one argument, and the value it takes.
class Reader {
 public:
  Reader(char* const* arguments, std::size_t argumentCount, const Option* table, std::size_t count)
      : arguments_(arguments), argumentCount_(argumentCount), table_(table), count_(count) {}

  CommandLine readAll() {
    while (next_ < argumentCount_ && result_.mistake.empty()) {
      const char* argument = arguments_[next_++];
      if (std::strcmp(argument, "--") == 0) {
        while (next_ < argumentCount_) {
          result_.operands.push_back(arguments_[next_++]);
        }
      } else if (std::strncmp(argument, "--", 2) == 0) {
        readLong(argument + 2);
      } else if (argument[0] == '-' && argument[1] != '\0') {
        readShortGroup(argument + 1);
      } else {
        result_.operands.push_back(argument);
      }
    }
    // Leaves result_ moved from, so a Reader serves for one call.
    return std::move(result_);
  }

 private:
  // "--name" or "--name=VALUE", the name whole or a prefix of exactly one option's.
  void readLong(const char* text) {
    const char* equals = std::strchr(text, '=');
    const std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - text) : std::strlen(text);
    const std::string name(text, length);
    const std::size_t row = longRowOf(name);
    // An ambiguous name also comes back as count_; leaving here keeps its message from being
    // replaced by the one for an unrecognized option.
    if (!result_.mistake.empty()) {
      return;
    }
    const std::string shown =
        std::string("'--") + (row < count_ ? table_[row].longName : name) + "'";
    if (row >= count_) {
      result_.mistake = texts::formatted(english::unrecognizedOption, text);
    } else if (!table_[row].takesValue && equals != nullptr) {
      result_.mistake = texts::formatted(english::argumentNotAllowed, shown.c_str());
    } else if (!table_[row].takesValue) {
      result_.given.push_back({row, nullptr});
    } else if (equals != nullptr) {
      // "--name=" gives an empty string, not null, as the value.
      result_.given.push_back({row, equals + 1});
    } else if (next_ < argumentCount_) {
      // Taken whatever it looks like: even "--" becomes the value here and does not end the
      // options.
      result_.given.push_back({row, arguments_[next_++]});
    } else {
      result_.mistake = texts::formatted(english::argumentRequired, shown.c_str());
    }
  }

  // The row of the long option `name` names, exactly or as the only one it begins; `count_`
  // when none, with `mistake` said when several.
  std::size_t longRowOf(const std::string& name) {
    std::size_t found = count_;
    std::string possibilities;
    bool ambiguous = false;
    for (std::size_t row = 0; row < count_; ++row) {
      const char* longName = table_[row].longName;
      if (longName == nullptr || std::strncmp(longName, name.c_str(), name.size()) != 0) {
        continue;
      }
      // The prefix already matched, so equal length means the same name. It wins over any
      // ambiguity noted so far: with rows "output-dir", "output-file" and "output", "output" gives
      // the third.
      if (std::strlen(longName) == name.size()) {
        return row;
      }
      // Tested before found is set, or the first match would count as a second one.
      ambiguous = ambiguous || found != count_;
      found = found == count_ ? row : found;
      possibilities += std::string(" '--") + longName + "'";
    }
    if (ambiguous) {
      result_.mistake =
          texts::formatted(english::ambiguousOption, name.c_str(), possibilities.c_str());
      return count_;
    }
    return found;
  }

  // "-abc": each letter an option, until one takes a value: the rest, or the next argument.
  void readShortGroup(const char* letters) {
    // With n taking no value and C taking one, "-nCout" gives n with null, then C with "out". An
    // equals sign is not special here: "-C=out" gives "=out".
    for (; *letters != '\0'; ++letters) {
      const std::size_t row = shortRowOf(*letters);
      if (row >= count_) {
        result_.mistake = texts::formatted(english::invalidOption, *letters);
        return;
      }
      if (!table_[row].takesValue) {
        result_.given.push_back({row, nullptr});
      } else if (letters[1] != '\0') {
        result_.given.push_back({row, letters + 1});
        return;
      } else if (next_ < argumentCount_) {
        result_.given.push_back({row, arguments_[next_++]});
        return;
      } else {
        result_.mistake = texts::formatted(english::letterArgumentRequired, *letters);
        return;
      }
    }
  }

  std::size_t shortRowOf(char letter) const {
    for (std::size_t row = 0; row < count_; ++row) {
      if (table_[row].shortName != 0 && table_[row].shortName == letter) {
        return row;
      }
    }
    return count_;
  }

  char* const* arguments_;
  std::size_t argumentCount_;
  const Option* table_;
  std::size_t count_;
  std::size_t next_ = 0;
  CommandLine result_;
};

}  // namespace

// Operands and values point into the caller's argument strings, which must outlive the result.
CommandLine read(char* const* arguments, std::size_t argumentCount, const Option* table,
                 std::size_t count) {
  return Reader(arguments, argumentCount, table, count).readAll();
}

}  // namespace options
