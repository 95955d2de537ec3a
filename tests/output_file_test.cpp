// The all-or-nothing output file: what it leaves under a name on success, on failure and when
// the process is interrupted while writing.
#include "output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using d88Build::Bytes;
using testSupport::TempDir;

// Each test runs with a temporary directory as its current directory, so bare names such as MA100
// land there and a listing of "." shows any stray file left beside them.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(temp.work());
  }
  // Runs before the members are destroyed, so the process has left the directory by the time temp
  // goes.
  void TearDown() override { fs::current_path(previous); }

  TempDir temp;
  fs::path previous;
  const Bytes bytes = Bytes(5000, 0x1A);
};

TEST_F(OutputFileTest, ReplacesAFileWhole) {
  // The old file is longer than the new one, 10000 bytes against 5000, so a leftover tail would
  // show.
  testSupport::writeFile("MA100", Bytes(10000, 'X'));
  ASSERT_FALSE(OutputFile::replace("MA100", bytes.data(), 5000));
  ASSERT_FALSE(OutputFile::replace("MB100", bytes.data(), 0));
  EXPECT_EQ(testSupport::readFile("MA100"), bytes);
  EXPECT_EQ(testSupport::readFile("MB100"), Bytes{});
  EXPECT_EQ(testSupport::entriesIn("."), (std::set<std::string>{"MA100", "MB100"}));
}

TEST_F(OutputFileTest, AFailureLeavesWhatStoodUnderTheName) {
  // A directory under the name makes the replacement fail.
  fs::create_directory("MA100");
  const std::error_code error = OutputFile::replace("MA100", bytes.data(), 5000);
  EXPECT_EQ(error.default_error_condition(), std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory("MA100"));
  EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"MA100"});
}

#ifndef _WIN32
TEST_F(OutputFileTest, NewFilesGetTheUsualPermissions) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    // The mask belongs to the whole process, so it is put back before the check. Mask 022 gives
    // 0666 & ~022 = 0644.
    const mode_t previousMask = umask(mask);
    ASSERT_FALSE(OutputFile::replace("MA100", bytes.data(), 10));
    umask(previousMask);
    EXPECT_EQ(fs::status("MA100").permissions(),
              static_cast<fs::perms>(0666 & ~static_cast<unsigned>(mask)));
  }
}

TEST_F(OutputFileTest, AnInterruptionRemovesTheFileBeingWritten) {
  testSupport::writeFile("MA100", Bytes(10, 'X'));
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    // Pending output would otherwise be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      // Called in the child alone, which leaves the test process's own signal handling as it was.
      OutputFile::cleanupOnInterrupt();
      OutputFile file;
      if (file.begin("MA100") || file.write(bytes.data(), 5000)) {
        _exit(2);
      }
      // The file is begun but not finished here; exit status 3 means the signal did not end the
      // child.
      std::raise(signalNumber);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die of the signal itself, not exit normally after cleaning up.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"MA100"});
    EXPECT_EQ(testSupport::readFile("MA100"), Bytes(10, 'X'));
  }
}
#endif

}  // namespace
