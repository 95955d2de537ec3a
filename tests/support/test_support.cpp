/*
 * Runs a built program as a child process inside a throwaway folder and gathers its exit status
 * and output, with helpers to prepare its input and compare what it leaves. A TempDir keeps the
 * captured stdout and stderr in its root and the program's working directory in `work` below it,
 * so listings of `work` show no capture files. On POSIX the child sets up its own descriptors
 * before it becomes the program, while the parent drains the terminal, if there is one, and then
 * waits. On Windows one cmd line does the same through redirections.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testSupport {

namespace fs = std::filesystem;

// The serial number keeps folders of one process apart even within one clock tick; the clock stamp
// tells processes apart.
TempDir::TempDir() {
  static std::atomic<unsigned> serial{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::ostringstream name;
  name << "marlsplit-test-" << stamp << '-' << serial++;
  root_ = fs::temp_directory_path() / name.str();
  fs::create_directories(root_ / "work");
}

TempDir::~TempDir() {
  // With an error code remove_all does not throw on a failed removal, which in a destructor would
  // end the test program; the folder is then left behind.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Binary mode keeps line endings as written. A file that cannot be opened reads as empty, so a
// caller cannot tell it from an empty one.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
namespace {

std::string quoted(const std::string& text) {
  return '"' + text + '"';
}

}  // namespace

RunResult runProgram(const std::string& program, const TempDir& temp,
                     const std::vector<std::string>& args, const RunOptions& options) {
  EXPECT_EQ(options.output, RunOptions::Output::captured) << "not on Windows";
  const fs::path out = temp.root() / "stdout";
  const fs::path err = temp.root() / "stderr";
  // /d lets cd change the drive too, and && keeps the program from starting in the wrong folder
  // when cd fails.
  std::string command = "cd /d " + quoted(temp.work().string()) + " && " + quoted(program);
  for (const std::string& arg : args) {
    command += " " + quoted(arg);
  }
  command += " > " + quoted(out.string()) + " 2> " + quoted(err.string());
  command += " < " + quoted(options.standardInput.empty() ? "NUL" : options.standardInput);
  // cmd /c strips the outermost pair of quotes.
  command = '"' + command + '"';
  std::fflush(nullptr);
  RunResult result;
  // Under wine, on a busy machine, now and then cmd itself does not start (system gives -1), or
  // cmd fails to start a program that is there, with status 9009 and its "Can't recognize" line.
  // Neither says anything of the program, so the start is tried again then, up to three times in
  // all. The output files are removed first so that a run that never started cannot be read as
  // an earlier run's output.
  constexpr int attempts = 3;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    result.status = std::system(command.c_str());
    result.out = readText(out);
    result.err = readText(err);
    const bool cmdDidNotStart = result.status == -1;
    const bool programDidNotStart =
        result.status == 9009 && result.err.find("Can't recognize") != std::string::npos;
    if (!cmdDidNotStart && !programDidNotStart) {
      break;
    }
  }
  return result;
}
#else
namespace {

// In the child: sets up standard output as asked; false when it cannot.
bool setUpOutput(const RunOptions& options, const fs::path& out) {
  switch (options.output) {
    case RunOptions::Output::captured: {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      return fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0 && close(fd) == 0;
    }
    case RunOptions::Output::full: {
      // /dev/full opens normally but refuses writes with ENOSPC, so the program meets the error
      // when its output is really written.
      const int fd = open("/dev/full", O_WRONLY);
      return fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0 && close(fd) == 0;
    }
    case RunOptions::Output::closedPipe: {
      int ends[2];
      // The reading end is closed before the program starts, so its first write already meets a
      // broken pipe: SIGPIPE, or EPIPE where that signal is ignored.
      return pipe(ends) == 0 && close(ends[0]) == 0 && dup2(ends[1], STDOUT_FILENO) >= 0 &&
             close(ends[1]) == 0;
    }
    case RunOptions::Output::closed:
      return close(STDOUT_FILENO) == 0;
    case RunOptions::Output::terminal:
      return true;  // set up with the terminal itself
  }
  return false;
}

// In the child: what its standard input reads, a descriptor: the bytes of `file` through a pipe
// that a process of its own fills, the file itself, or nothing; -1 when it cannot be made.
int standardInputOf(const RunOptions& options) {
  if (options.standardInput.empty()) {
    return open("/dev/null", O_RDONLY);
  }
  const int file = open(options.standardInput.c_str(), O_RDONLY);
  if (options.standardInputIsTheFile || file < 0) {
    return file;
  }
  int ends[2];
  if (pipe(ends) != 0) {
    return -1;
  }
  // A pipe holds only a limited number of bytes, so filling it before execv would block forever on
  // a larger file. A separate process fills it while the program reads.
  if (fork() == 0) {
    close(ends[0]);
    char chunk[65536];
    ssize_t got = 0;
    while ((got = read(file, chunk, sizeof chunk)) > 0) {
      if (write(ends[1], chunk, static_cast<std::size_t>(got)) != got) {
        break;  // the program stopped reading
      }
    }
    // _exit skips the exit handlers and stdio buffers copied from the test process.
    _exit(0);
  }
  close(file);
  // This copy of the writing end must go: execv would hand it to the program, which would then
  // wait for more input and never see the end of it.
  close(ends[1]);
  return ends[0];
}

// In the child: never returns.
[[noreturn]] void runChild(const std::string& program, const TempDir& temp,
                           const std::vector<std::string>& args, const RunOptions& options,
                           int terminal) {
  const int err = terminal >= 0
                      ? terminal
                      : open((temp.root() / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = standardInputOf(options);
  // The order matters: standard output is set up after the other descriptors are open, since
  // closing it earlier would let one of them take its number.
  if (err < 0 || in < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(in, STDIN_FILENO) < 0 ||
      chdir(temp.work().c_str()) != 0 || !setUpOutput(options, temp.root() / "stdout") ||
      (terminal >= 0 && dup2(terminal, STDOUT_FILENO) < 0)) {
    _exit(127);
  }
  for (const std::string& setting : options.environment) {
    // putenv keeps the pointer instead of copying, which is enough here because the strings live
    // until execv.
    putenv(const_cast<char*>(setting.c_str()));
  }
  // A negative limit means none. The limit also covers captured stdout and stderr, as they are
  // regular files; passing it raises SIGXFSZ, or gives EFBIG where that is ignored.
  if (options.fileSizeLimit >= 0) {
    const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                       static_cast<rlim_t>(options.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  // execv does not search PATH, and the folder has changed by now, so a relative `program` is
  // looked up from `work`. Status 127 stands for a failed start as well as a failed set-up.
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

RunResult runProgram(const std::string& program, const TempDir& temp,
                     const std::vector<std::string>& args, const RunOptions& options) {
  std::fflush(nullptr);
  RunResult result;
  int controller = -1, terminal = -1;
  if (options.output == RunOptions::Output::terminal &&
      openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) {
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    runChild(program, temp, args, options, terminal);
  }
  // Reading comes before waitpid, because a program that fills the terminal's buffer would block
  // while the parent waited. The parent closes its own copy of the program's side first, or the
  // reading would never end.
  if (terminal >= 0) {
    // What the program wrote to the terminal, until its side is closed.
    close(terminal);
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(controller, chunk, sizeof chunk)) > 0) {
      result.out.append(chunk, static_cast<std::size_t>(got));
    }
    close(controller);
  }
  int raw = 0;
  if (child < 0 || waitpid(child, &raw, 0) != child) {
    return result;
  }
  // An exit with 3 gives status 3 and signal 0; a death by SIGKILL gives status -1 and signal 9.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  // On a terminal, stdout and stderr arrive mixed in `out`, and `err` is not filled.
  if (terminal < 0) {
    result.out = readText(temp.root() / "stdout");
    result.err = readText(temp.root() / "stderr");
  }
  return result;
}
#endif

std::set<std::string> entriesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Subfolders are neither entered nor listed, whereas entriesIn gives their names too.
std::map<std::string, Bytes> filesIn(const fs::path& dir) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
  }
  return files;
}

// A sector the image lacks adds no bytes: three 64-byte sectors with one missing give 128.
Bytes sectorsOf(const d88Build::Image& image, const std::vector<std::pair<int, int>>& list) {
  std::vector<Bytes> parts;
  for (const auto& [track, r] : list) {
    const Bytes* data = image.sectorData(track, r);
    parts.push_back(data != nullptr ? *data : Bytes{});
  }
  return d88Build::concatenate(parts);
}

// A deque does not move its elements when it grows at the end, so references returned earlier stay
// valid. A negative `length` means all the bytes; 0 gives an empty source.
MemorySource& memoryOf(const Bytes& bytes, std::int64_t length) {
  static std::deque<MemorySource> sources;
  sources.emplace_back(bytes.data(),
                       length >= 0 ? length : static_cast<std::int64_t>(bytes.size()));
  return sources.back();
}

Bytes readFile(const fs::path& path) {
  const std::string text = readText(path);
  return Bytes(text.begin(), text.end());
}

// A failed ASSERT leaves only this function; the calling test goes on with the failure recorded.
void writeFile(const fs::path& path, const Bytes& bytes) {
  ASSERT_TRUE(d88Build::writeFile(path.string(), bytes)) << path;
}

// The last line gets its newline too: {"a", "b"} gives "a\nb\n" outside Windows, and an empty list
// gives "".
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

// For kind "d88" and letter 'a', unpacks d88/disk-a.d88.xz to disk-a.d88 in `unpackedDir`. An
// empty path means failure, with the reason in `why`, which success leaves untouched.
std::filesystem::path unpackedVector(const std::filesystem::path& vectors,
                                     const std::filesystem::path& unpackedDir,
                                     const std::string& kind, char letter, const char* writer,
                                     std::string& why) {
  const std::filesystem::path packed =
      vectors / kind / (std::string("disk-") + letter + "." + kind + ".xz");
  if (!std::filesystem::exists(packed)) {
    why = "the shared vectors are not at " + vectors.string() + " here";
    return {};
  }
  if (std::system("xz --version >/dev/null 2>&1") != 0) {
    why = "xz is missing (Debian: xz-utils)";
    return {};
  }
  std::filesystem::create_directories(unpackedDir);
  const std::filesystem::path out = unpackedDir / (std::string("disk-") + letter + "." + kind);
  // A file already there is used as it is, without comparing it with the packed one.
  if (!std::filesystem::exists(out)) {
    // Unpacking goes to a name of the writer's own and is renamed only once complete, so `out`
    // never appears half written and writers with different names do not share a partial file.
    const std::filesystem::path unpacking = out.string() + "." + writer + ".unpacking";
    const std::string command = "xz -dc '" + packed.string() + "' > '" + unpacking.string() + "'";
    if (std::system(command.c_str()) != 0) {
      why = "xz could not unpack " + packed.string();
      return {};
    }
    std::filesystem::rename(unpacking, out);
  }
  return out;
}

}  // namespace testSupport
