// Every sentence the programs show lives in texts/: no source file of the programs holds one as
// a string literal of its own, and every Japanese sentence is in the list everySentence is made
// from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A string literal of a source file: the line it starts on and what stands between its quotes,
// as written.
struct Literal {
  int line;
  std::string text;

  bool operator==(const Literal& other) const { return line == other.line && text == other.text; }
};

// The folders of the source tree that are no part of the programs, or hold their sentences.
const char* const notPrograms[] = {"tests",     "bench", "fuzz",        "testimages",
                                   "sampleset", "texts", "node_modules"};

bool isIdentifierCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The position of the quote that closes a literal opened just before `at`, past its escapes.
std::size_t closingQuote(const std::string& source, std::size_t at, char quote) {
  while (at < source.size() && source[at] != quote) {
    at += source[at] == '\\' ? 2 : 1;
  }
  return std::min(at, source.size());
}

// The position just past the first `end` at or after `at`, or the end of `source`.
std::size_t past(const std::string& source, std::size_t at, const std::string& end) {
  const std::size_t found = source.find(end, at);
  return found == std::string::npos ? source.size() : found + end.size();
}

// The position past a preprocessor line that starts at `at`, with its continued lines.
std::size_t pastDirective(const std::string& source, std::size_t at) {
  std::size_t end = past(source, at, "\n");
  while (end >= 2 && end < source.size() && source[end - 2] == '\\') {
    end = past(source, end, "\n");
  }
  return end;
}

// Reads the literals of C++ source, skipping comments, character literals, preprocessor lines
// (#include "...") and the messages of static_assert, which only a developer reads.
class LiteralReader {
 public:
  explicit LiteralReader(const std::string& source) : source_(source) {}

  std::vector<Literal> read() {
    while (at_ < source_.size()) {
      step();
    }
    return literals_;
  }

 private:
  void step() {
    const char c = source_[at_];
    const char next = at_ + 1 < source_.size() ? source_[at_ + 1] : '\0';
    const bool afterIdentifier = at_ > 0 && isIdentifierCharacter(source_[at_ - 1]);
    if (c == '#' && lineStart_) {
      skipTo(pastDirective(source_, at_));
    } else if (c == '/' && next == '/') {
      skipTo(past(source_, at_, "\n"));
    } else if (c == '/' && next == '*') {
      skipTo(past(source_, at_ + 2, "*/"));
    } else if (c == '\'' && !afterIdentifier) {
      skipTo(closingQuote(source_, at_ + 1, '\'') + 1);
    } else if (c == 'R' && next == '"' && !afterIdentifier) {
      readRaw();
    } else if (c == '"') {
      const std::size_t end = closingQuote(source_, at_ + 1, '"');
      keep(source_.substr(at_ + 1, end - at_ - 1), end + 1);
    } else if (isIdentifierCharacter(c) && !afterIdentifier) {
      std::size_t end = at_;
      while (end < source_.size() && isIdentifierCharacter(source_[end])) {
        ++end;
      }
      assertComing_ = source_.compare(at_, end - at_, "static_assert") == 0;
      skipTo(end);
    } else {
      readPunctuation(c);
    }
  }

  // R"delimiter(...)delimiter".
  void readRaw() {
    const std::size_t open = source_.find('(', at_);
    const std::string close = ")" + source_.substr(at_ + 2, open - at_ - 2) + "\"";
    const std::size_t end = past(source_, open, close);
    keep(source_.substr(open + 1, end - close.size() - open - 1), end);
  }

  void readPunctuation(char c) {
    if (c == '(') {
      ++depth_;
      assertDepth_ = assertComing_ ? depth_ : assertDepth_;
    } else if (c == ')') {
      assertDepth_ = depth_ == assertDepth_ ? 0 : assertDepth_;
      --depth_;
    }
    if (c == '\n') {
      ++line_;
    }
    lineStart_ = c == '\n' || (lineStart_ && std::isspace(static_cast<unsigned char>(c)) != 0);
    assertComing_ = assertComing_ && std::isspace(static_cast<unsigned char>(c)) != 0;
    ++at_;
  }

  // Keeps a literal, unless it is a static_assert's message, and goes on at `end`.
  void keep(const std::string& text, std::size_t end) {
    if (assertDepth_ == 0) {
      literals_.push_back({line_, text});
    }
    skipTo(end);
  }

  void skipTo(std::size_t end) {
    end = std::min(end, source_.size());
    line_ += static_cast<int>(std::count(source_.begin() + static_cast<std::ptrdiff_t>(at_),
                                         source_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    lineStart_ = end > 0 && source_[end - 1] == '\n';
    at_ = end;
  }

  const std::string& source_;
  std::size_t at_ = 0;
  int line_ = 1;
  bool lineStart_ = true;
  bool assertComing_ = false;  // the last word read is static_assert
  int depth_ = 0;              // parentheses open
  int assertDepth_ = 0;        // the depth of the open static_assert's parenthesis, or 0
  std::vector<Literal> literals_;
};

// Whether a literal is words a person reads: any character beyond ASCII (Japanese), or two words
// of two letters or more with a space between them, once printf's conversions, escapes and the
// names quoted inside it (a JSON document's keys) are taken out. File names, option names,
// codes such as "deleted-data", formats such as "C %d H %d R %d N %d" and keys are not.
bool isSentence(const std::string& text) {
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return true;
  }
  static const std::regex quotedName(R"(\\"[^"\\]*\\")");
  static const std::regex conversion(
      R"(%[-+ #0]*[0-9*]*(\.[0-9*]+)?(hh|h|ll|l|z|j|t)?[diouxXcsfeEgGp%])");
  static const std::regex escape(R"(\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.))");
  static const std::regex word("[A-Za-z]{2,}");
  std::string plain = std::regex_replace(text, quotedName, " ");
  plain = std::regex_replace(plain, conversion, " ");
  plain = std::regex_replace(plain, escape, " ");
  std::size_t piecesWithWords = 0;
  std::size_t start = 0;
  while (start < plain.size()) {
    const std::size_t end = std::min(plain.find(' ', start), plain.size());
    piecesWithWords += std::regex_search(plain.substr(start, end - start), word) ? 1 : 0;
    start = end + 1;
  }
  return piecesWithWords >= 2;
}

std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Whether a folder holds sources of the programs: not a hidden one, not a build folder (named
// build..., as .gitignore has them, or any that CMake configured), not one of notPrograms.
bool isOfPrograms(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name[0] != '.' && name.rfind("build", 0) != 0 && !fs::exists(folder / "CMakeCache.txt") &&
         std::find(std::begin(notPrograms), std::end(notPrograms), name) == std::end(notPrograms);
}

// The .cpp and .h files of the programs, by their path from the source tree's root, sorted.
std::vector<std::string> programSources() {
  std::vector<std::string> sources;
  for (const fs::directory_entry& top : fs::directory_iterator(SOURCE_DIR)) {
    if (!top.is_directory() || !isOfPrograms(top.path())) {
      continue;
    }
    for (auto entry = fs::recursive_directory_iterator(top.path());
         entry != fs::recursive_directory_iterator(); ++entry) {
      if (entry->is_directory() && !isOfPrograms(entry->path())) {
        entry.disable_recursion_pending();
      } else if (entry->path().extension() == ".cpp" || entry->path().extension() == ".h") {
        sources.push_back(fs::relative(entry->path(), SOURCE_DIR).generic_string());
      }
    }
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

TEST(Sentences, NoSourceOfTheProgramsHoldsOne) {
  const std::vector<std::string> sources = programSources();
  for (const char* expected : {"probe/listing.cpp", "cutter/damage.cpp", "commandline/main.cpp"}) {
    EXPECT_NE(std::find(sources.begin(), sources.end(), expected), sources.end()) << expected;
  }
  std::string found;
  for (const std::string& source : sources) {
    for (const Literal& literal : LiteralReader(contentOf(fs::path(SOURCE_DIR) / source)).read()) {
      if (isSentence(literal.text)) {
        found += source + ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"\n";
      }
    }
  }
  EXPECT_EQ(found, "") << "sentences to move into texts/english.h and texts/japanese.h";
}

TEST(Sentences, AreToldFromNamesCodesAndFormats) {
  const struct {
    const char* text;
    bool sentence;
  } cases[] = {
      {"no records", true},
      {"a zip archive", true},
      {"option %s requires an argument", true},
      {"%s: cannot write standard output: %s\\n", true},
      {"\\n  media type: 0x%02X (%s)\\n", true},
      {"ファイル", true},
      {"dry-run", false},
      {"no-address-mark", false},
      {"%s: %s\\n", false},
      {"C %d H %d R %d N %d", false},
      {".%s.%s.tmp", false},
      {"%lld bytes", false},
      {"{\\\"format\\\": 2, \\\"files\\\": [", false},
      {"\\\"%s\\\"", false},
      {"/dev/null", false},
      {"kbit/s", false},
      {"\\nno", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSentence(c.text), c.sentence) << c.text;
  }
}

TEST(Sentences, AreReadFromLiteralsAlone) {
  const std::string source =
      "#include \"some file.h\"\n"
      "// a \"quoted sentence\" in a comment\n"
      "/* another \"one\n here\" */ const char* a = \"first words\";\n"
      "static_assert(sizeof(int) == 4, \"a message for the developer\");\n"
      "char q = '\"'; int n = 1'000; const char* b = \"say \\\"it\\\" here\";\n"
      "const char* c = R\"x(raw \"words\")x\"; const char* d = u8\"last one\";\n";
  const std::vector<Literal> expected = {
      {4, "first words"}, {6, "say \\\"it\\\" here"}, {7, "raw \"words\""}, {7, "last one"}};
  EXPECT_EQ(LiteralReader(source).read(), expected);
}

// texts/japanese.h defines its sentences only through the list everySentence is made from.
TEST(Sentences, JapaneseOnesAreAllInTheList) {
  const std::string header = contentOf(fs::path(SOURCE_DIR) / "texts/japanese.h");
  std::size_t definitions = 0;
  for (std::size_t at = header.find("constexpr char"); at != std::string::npos;
       at = header.find("constexpr char", at + 1)) {
    ++definitions;
  }
  EXPECT_EQ(definitions, 1u) << "the one in the macro that defines the list's sentences";
}

}  // namespace
