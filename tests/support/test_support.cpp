#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace testSupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<unsigned> serial{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::ostringstream name;
  name << "marlsplit-test-" << stamp << '-' << serial++;
  root_ = fs::temp_directory_path() / name.str();
  fs::create_directories(root_ / "work");
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

#ifdef _WIN32
std::string quoted(const std::string& text) {
  return '"' + text + '"';
}
#else
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return result + "'";
}
#endif

}  // namespace

RunResult runProgram(const std::string& program, const TempDir& temp,
                     const std::vector<std::string>& args) {
  const fs::path out = temp.root() / "stdout";
  const fs::path err = temp.root() / "stderr";
  std::string command;
#ifdef _WIN32
  command = "cd /d " + quoted(temp.work().string()) + " && " + quoted(program);
#else
  command = "cd " + quoted(temp.work().string()) + " && exec " + quoted(program);
#endif
  for (const std::string& arg : args) {
    command += " " + quoted(arg);
  }
  command += " > " + quoted(out.string()) + " 2> " + quoted(err.string());
#ifdef _WIN32
  // cmd /c strips the outermost pair of quotes.
  command = '"' + command + '"';
#endif
  std::fflush(nullptr);
  const int raw = std::system(command.c_str());
  RunResult result;
#ifdef _WIN32
  result.status = raw;
#else
  result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  result.out = readText(out);
  result.err = readText(err);
  return result;
}

std::map<std::string, Bytes> filesIn(const fs::path& dir) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
  }
  return files;
}

Bytes sectorsOf(const d88Build::Image& image, const std::vector<std::pair<int, int>>& list) {
  std::vector<Bytes> parts;
  for (const auto& [track, r] : list) {
    const Bytes* data = image.sectorData(track, r);
    parts.push_back(data != nullptr ? *data : Bytes{});
  }
  return d88Build::concatenate(parts);
}

Bytes readFile(const fs::path& path) {
  const std::string text = readText(path);
  return Bytes(text.begin(), text.end());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  ASSERT_TRUE(d88Build::writeFile(path.string(), bytes)) << path;
}

std::string linesOf(const std::vector<std::string>& texts) {
#ifdef _WIN32
  const std::string newline = "\r\n";  // the C runtime's text mode
#else
  const std::string newline = "\n";
#endif
  std::string result;
  for (const std::string& text : texts) {
    result += text + newline;
  }
  return result;
}

}  // namespace testSupport
