// The file replaced whole: what it leaves under a name on success, on failure and when
// the process is interrupted while writing.
#include "commandline/file_replacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/interruption.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using d88Build::Bytes;

// Replaces `name` with `length` bytes as the output folder does: begun, written, committed.
std::error_code replace(const char* name, const unsigned char* bytes, std::int32_t length) {
  FileReplacement file;
  std::error_code error = file.begin(name);
  if (!error) {
    const ByteSpan span{bytes, length};
    error = file.write(&span, 1);
  }
  bool refused = false;
  return error ? error : file.commitUnlessItIs({}, refused);
}

class FileReplacementTest : public testSupport::InTempDir {
 protected:
  const Bytes bytes = Bytes(5000, 0x1A);
};

TEST_F(FileReplacementTest, ReplacesAFileWhole) {
  testSupport::writeFile("MA100", Bytes(10000, 'X'));
  ASSERT_FALSE(replace("MA100", bytes.data(), 5000));
  ASSERT_FALSE(replace("MB100", bytes.data(), 0));
  EXPECT_EQ(testSupport::readFile("MA100"), bytes);
  EXPECT_EQ(testSupport::readFile("MB100"), Bytes{});
  EXPECT_EQ(testSupport::entriesIn("."), (std::set<std::string>{"MA100", "MB100"}));
}

// A file given as many spans, as sectors where the input holds them and zeros between, holds
// them in order: more spans than one call of the system takes, more bytes than one gathering.
TEST_F(FileReplacementTest, AFileWrittenAsSpansHoldsThemInOrder) {
  Bytes sectors(300 * 1024);
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    sectors[i] = static_cast<unsigned char>(i % 253 + 1);
  }
  const unsigned char zeros[1024] = {};
  std::vector<ByteSpan> spans;
  Bytes expected;
  for (std::int32_t i = 0; i < 300; ++i) {
    const std::int32_t length = i % 7 == 3 ? 300 : 1024;
    spans.push_back({sectors.data() + i * 1024, length});
    expected.insert(expected.end(), sectors.begin() + i * 1024,
                    sectors.begin() + i * 1024 + length);
    if (length < 1024) {
      spans.push_back({zeros, 1024 - length});
      expected.insert(expected.end(), static_cast<std::size_t>(1024 - length), 0);
    }
  }
  FileReplacement file;
  ASSERT_FALSE(file.begin("ADPCM"));
  ASSERT_FALSE(file.write(spans.data(), static_cast<std::int32_t>(spans.size())));
  bool refused = false;
  ASSERT_FALSE(file.commitUnlessItIs({}, refused));
  EXPECT_EQ(testSupport::readFile("ADPCM"), expected);
}

TEST_F(FileReplacementTest, AFailureLeavesWhatStoodUnderTheName) {
  fs::create_directory("MA100");
  const std::error_code error = replace("MA100", bytes.data(), 5000);
  EXPECT_EQ(error.default_error_condition(), std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory("MA100"));
  EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"MA100"});
}

#ifndef _WIN32
TEST_F(FileReplacementTest, NewFilesGetTheUsualPermissions) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    fs::remove("MA100");
    const mode_t previousMask = umask(mask);
    ASSERT_FALSE(replace("MA100", bytes.data(), 10));
    umask(previousMask);
    EXPECT_EQ(fs::status("MA100").permissions(),
              static_cast<fs::perms>(0666 & ~static_cast<unsigned>(mask)));
  }
}

TEST_F(FileReplacementTest, AReplacedFileKeepsItsPermissionsAndALockedOneStays) {
  const mode_t previousMask = umask(022);
  struct Case {
    fs::perms before;
    bool replaced;
  };
  const Case cases[] = {
      {fs::perms{0600}, true},  {fs::perms{0640}, true},
      {fs::perms{0755}, true},  {fs::perms{0444}, false},  // its owner may not write it
      {fs::perms{0044}, false}, {fs::perms{0464}, false},  // others may, but not its owner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.before));
    testSupport::writeFile("MA100", Bytes(10, 'X'));
    fs::permissions("MA100", c.before);
    const std::error_code error = replace("MA100", bytes.data(), 5000);
    EXPECT_EQ(fs::status("MA100").permissions(), c.before);
    if (c.replaced) {
      EXPECT_FALSE(error);
      EXPECT_EQ(testSupport::readFile("MA100"), bytes);
    } else {
      EXPECT_EQ(error.default_error_condition(), std::errc::permission_denied);
      fs::permissions("MA100", fs::perms{0600});
      EXPECT_EQ(testSupport::readFile("MA100"), Bytes(10, 'X'));
    }
    EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"MA100"});
    fs::permissions("MA100", fs::perms{0600});
    fs::remove("MA100");
  }
  umask(previousMask);
}

// A symbolic link is an entry of its own: the new file takes its place with the usual
// permissions, not the link's 0777, and the file it pointed to is left as it was.
TEST_F(FileReplacementTest, ALinkAtTheNameGivesWayToAFileOfTheUsualPermissions) {
  const mode_t previousMask = umask(022);
  testSupport::writeFile("target", Bytes(10, 'X'));
  fs::permissions("target", fs::perms{0600});
  fs::create_symlink("target", "MA100");
  const std::error_code error = replace("MA100", bytes.data(), 5000);
  umask(previousMask);
  ASSERT_FALSE(error);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("MA100")));
  EXPECT_EQ(fs::status("MA100").permissions(), fs::perms{0644});
  EXPECT_EQ(testSupport::readFile("MA100"), bytes);
  EXPECT_EQ(fs::status("target").permissions(), fs::perms{0600});
  EXPECT_EQ(testSupport::readFile("target"), Bytes(10, 'X'));
}

// Creates the file, then is interrupted at once: before the file is marked as the run's own.
int createThenInterrupt(const char* path) {
  const int descriptor = platform::createExclusive(path);
  std::raise(SIGTERM);
  return descriptor;
}

TEST_F(FileReplacementTest, NoInterruptionFindsATemporaryFileItDoesNotKnow) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    platform::interruption::install();
    FileReplacement file(createThenInterrupt);
    file.begin("MA100");
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{});
}

TEST_F(FileReplacementTest, AnInterruptionRemovesTheFileBeingWritten) {
  testSupport::writeFile("MA100", Bytes(10, 'X'));
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      platform::interruption::install();
      FileReplacement file;
      const ByteSpan span{bytes.data(), 5000};
      if (file.begin("MA100") || file.write(&span, 1)) {
        _exit(2);
      }
      std::raise(signalNumber);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(testSupport::entriesIn("."), std::set<std::string>{"MA100"});
    EXPECT_EQ(testSupport::readFile("MA100"), Bytes(10, 'X'));
  }
}
#endif

}  // namespace
