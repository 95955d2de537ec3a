// The input file as the programs read it: in place when it can be mapped, whole into memory
// when it cannot be read by position, and never the end of the process when it shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "testimages/d88_builder.h"
#include "tests/support/fault_fs_mount.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

// POSIX systems: Windows reads its input by position.
#ifndef _WIN32
namespace {

namespace fs = std::filesystem;
using d88Build::Bytes;

TEST(FileSourceTest, AMappedFileThatShrinksWhileReadGivesZerosAndSaysSo) {
  testSupport::TempDir temp;
  const Bytes set = d88Build::sampleSet();
  const fs::path path = temp.work() / "SET.d88";
  testSupport::writeFile(path, set);
  platform::FileSource input;
  ASSERT_FALSE(input.open(path.string().c_str()));
  const unsigned char* bytes = input.bytesInMemory();
  ASSERT_NE(bytes, nullptr) << "a regular file is read in place";
  ASSERT_EQ(input.length(), static_cast<std::int64_t>(set.size()));
  EXPECT_FALSE(input.changedWhileRead());

  // Another program cuts the file to its first 100,000 bytes while it is read.
  fs::resize_file(path, 100000);
  EXPECT_EQ(bytes[99999], set[99999]);
  std::size_t nonZero = 0;
  for (std::size_t at = 200000; at < set.size(); at += 4096) {
    nonZero += bytes[at] != 0 ? 1 : 0;
  }
  EXPECT_EQ(nonZero, 0u) << "what the file no longer holds reads as zeros";
  EXPECT_TRUE(input.changedWhileRead());
  input.close();
  EXPECT_FALSE(input.changedWhileRead()) << "it concerns the input that is open";
}

// Read by position, a file that meets its end before the length it had when opened has shrunk;
// a read past that length is no change.
TEST(FileSourceTest, AFileReadByPositionThatShrinksSaysSo) {
  testSupport::TempDir temp;
  const fs::path path = temp.work() / "SET.d88";
  testSupport::writeFile(path, Bytes(200000, 7));
  platform::SourceOptions byPosition;
  byPosition.mapFiles = false;
  platform::FileSource input(byPosition);
  ASSERT_FALSE(input.open(path.string().c_str()));
  ASSERT_EQ(input.bytesInMemory(), nullptr);
  unsigned char out[100];
  EXPECT_EQ(input.readAt(199950, out, 100), 50);
  EXPECT_EQ(input.readAt(200000, out, 100), 0);
  EXPECT_FALSE(input.changedWhileRead());
  fs::resize_file(path, 100000);
  EXPECT_EQ(input.readAt(99990, out, 100), 10);
  EXPECT_TRUE(input.changedWhileRead());
}

TEST(FileSourceTest, SpansOfAMappedFileThatShrankAreWrittenWithZerosAndSaySo) {
  testSupport::TempDir temp;
  Bytes pages(3 * 65536);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i] = static_cast<unsigned char>(i % 251 + 1);
  }
  const fs::path path = temp.work() / "SET.d88";
  testSupport::writeFile(path, pages);
  platform::FileSource input;
  ASSERT_FALSE(input.open(path.string().c_str()));
  const unsigned char* bytes = input.bytesInMemory();
  ASSERT_NE(bytes, nullptr);

  // Cut to its first 65,536 bytes before the rest was ever read: the write itself meets the
  // pages the file no longer holds.
  fs::resize_file(path, 65536);
  const ByteSpan spans[] = {{bytes, 1000}, {bytes + 1000, 100000}, {bytes + 101000, 95608}};
  const std::string out = (temp.work() / "MA100").string();
  const int descriptor = platform::createExclusive(out.c_str());
  ASSERT_GE(descriptor, 0);
  EXPECT_FALSE(platform::writeAll(descriptor, spans, 3));
  EXPECT_FALSE(platform::closeFile(descriptor));
  EXPECT_TRUE(input.changedWhileRead());
  Bytes expected(pages.size(), 0);
  std::copy(pages.begin(), pages.begin() + 65536, expected.begin());
  EXPECT_EQ(testSupport::readFile(temp.work() / "MA100"), expected);
}

// Two entries are the same file only on the same device: an inode number is reused across
// file systems.
TEST(FileSourceTest, AnOpenInputKnowsItsIdentityByDeviceAndFile) {
  testSupport::TempDir temp;
  testSupport::writeFile(temp.work() / "SET.d88", Bytes(100, 1));
  testSupport::writeFile(temp.work() / "other", Bytes(100, 2));
  platform::FileSource input;
  ASSERT_FALSE(input.open((temp.work() / "SET.d88").string().c_str()));
  const platform::FileId id = input.id();
  EXPECT_TRUE(id.sameAs(platform::idOfEntry((temp.work() / "SET.d88").string().c_str())));
  EXPECT_FALSE(id.sameAs(platform::idOfEntry((temp.work() / "other").string().c_str())));
  EXPECT_FALSE(id.sameAs({true, id.device + 1, id.file}));
  EXPECT_FALSE(id.sameAs(platform::FileId{}));
}

// A file read by position from a share whose reads come short is read on from where each read
// stopped, so every byte lands in its place.
TEST(FileSourceTest, ReadsThatComeShortGoOnWhereTheyStopped) {
  testSupport::TempDir temp;
  const Bytes set = d88Build::sampleSet();
  testSupport::writeFile(temp.root() / "SET.d88", set);
  const FaultFsMount mount(temp.root(), temp.work(), {"--short-reads=1000"});
  if (!mount.mounted()) {
    SKIP_WITHOUT(mount.why());
  }
  platform::SourceOptions byPosition;
  byPosition.mapFiles = false;
  platform::FileSource input(byPosition);
  ASSERT_FALSE(input.open((temp.work() / "SET.d88").string().c_str()));
  ASSERT_EQ(input.bytesInMemory(), nullptr);
  Bytes read(set.size());
  ASSERT_EQ(input.readAt(0, read.data(), static_cast<std::int32_t>(read.size())),
            static_cast<std::int32_t>(set.size()));
  EXPECT_EQ(read, set);
}

// A stream is held up to its limit, to the byte: one of exactly the limit is held whole, one a
// byte longer is refused as too long.
TEST(FileSourceTest, AStreamIsHeldUpToItsLimitExactly) {
  constexpr std::int64_t limit = 2000;
  for (const std::int64_t size : {std::int64_t{0}, limit - 1, limit, limit + 1}) {
    SCOPED_TRACE(size);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Bytes bytes(static_cast<std::size_t>(size), 0x5A);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), size);
    close(ends[1]);
    platform::SourceOptions options;
    options.streamLimit = limit;
    platform::FileSource input(options);
    const std::error_code error = input.open(("/dev/fd/" + std::to_string(ends[0])).c_str());
    close(ends[0]);
    if (size > limit) {
      EXPECT_EQ(error, std::errc::file_too_large);
      continue;
    }
    ASSERT_FALSE(error) << error.message();
    ASSERT_EQ(input.length(), size);
    EXPECT_EQ(Bytes(input.bytesInMemory(), input.bytesInMemory() + size), bytes);
  }
}

TEST(FileSourceTest, AnInputThatCannotSeekIsHeldWhole) {
  testSupport::TempDir temp;
  const Bytes set = d88Build::sampleSet();
  testSupport::writeFile(temp.work() / "SET.d88", set);
  const std::string command = "cat '" + (temp.work() / "SET.d88").string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  platform::FileSource input;
  const std::string path = "/dev/fd/" + std::to_string(fileno(pipe));
  ASSERT_FALSE(input.open(path.c_str()));
  ASSERT_EQ(input.length(), static_cast<std::int64_t>(set.size()));
  ASSERT_NE(input.bytesInMemory(), nullptr);
  EXPECT_EQ(Bytes(input.bytesInMemory(), input.bytesInMemory() + set.size()), set);
  input.close();
  EXPECT_EQ(pclose(pipe), 0);
}

}  // namespace
#endif
