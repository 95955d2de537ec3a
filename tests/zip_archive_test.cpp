// The disk images of a zip: found by name in code-point order, inflated to their exact bytes,
// and every lie a hostile zip may tell about its directory or its members refused.
#include "zip/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testimages/zip_builder.h"
#include "tests/support/test_support.h"

namespace {

using zipBuild::Bytes;
using zipBuild::Member;
using zipBuild::put;
using zipBuild::Zip;

// Bytes that deflate well and differ from one member to the next.
Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The value goes up by one every 64 bytes and wraps past 255: pattern(5000, 2) begins with 64
    // bytes of 2, then 64 of 3, and ends on 80.
    bytes[i] = static_cast<std::uint8_t>(seed + i / 64);
  }
  return bytes;
}

// Image `index` of `archive` inflated, its bytes copied into `out`: none when it cannot be.
zip::Problem inflated(zip::Archive& archive, std::int32_t index, std::vector<unsigned char>& out) {
  zip::Problem problem = zip::Problem::none;
  ByteSource* image = archive.imageSource(index, problem);
  out.clear();
  if (image != nullptr) {
    out.assign(image->bytesInMemory(), image->bytesInMemory() + image->length());
  }
  return problem;
}

// The source belongs to the caller because inflate reads through it again after open has returned;
// it and the bytes behind it must last as long as the archive is used.
zip::Problem openBytes(zip::Archive& archive, MemorySource& source, const Bytes& bytes) {
  source = MemorySource(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return archive.open(source);
}

TEST(ZipArchiveTest, DiskImagesAreInflatedInTheOrderOfTheirNames) {
  const std::vector<Member> members = {
      {"set/disk-B.D88", pattern(5000, 2)},
      {"readme.txt", pattern(10, 9)},
      {"set/", {}, false},
      {"set/disk-A.imd", pattern(3000, 1), false},
      {"\x83\x66\x83\x42\x83\x58\x83\x4E.img", pattern(100, 3)},  // ディスク in Shift_JIS
      {"disk-\xC3\xA9.d77", pattern(7, 4)},                       // é in UTF-8
      {"no\xC2\xA0space.d88", pattern(8, 6)},                     // U+00A0, no control code
  };
  Bytes bytes = zipBuild::zipOf(members).bytes;
  // Bytes before the archive, as a self-extracting program has, move every offset.
  bytes.insert(bytes.begin(), 77, 0xAA);
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "by copies");
    MemorySource memory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    testSupport::FailingSource copies(bytes, -1, -1, false);
    zip::Archive archive;
    ASSERT_EQ(archive.open(inPlace ? static_cast<ByteSource&>(memory) : copies),
              zip::Problem::none);
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"disk-\xC3\xA9.d77", 5},
        {"no\xC2\xA0space.d88", 6},
        {"set/disk-A.imd", 3},
        {"set/disk-B.D88", 0},
        {"\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.img", 4},
    };
    ASSERT_EQ(archive.imageCount(), 5);
    for (std::int32_t index = 0; index < 5; ++index) {
      const auto& [name, member] = expected[static_cast<std::size_t>(index)];
      EXPECT_EQ(archive.imageName(index), name);
      std::vector<unsigned char> out;
      EXPECT_EQ(inflated(archive, index, out), zip::Problem::none) << name;
      EXPECT_EQ(out, members[member].data) << name;
    }
  }
}

// A zip made on a Mac holds an AppleDouble file of metadata beside each file, "._NAME" under
// __MACOSX/ (or beside the file, from other tools): none is a disk image, whatever its name ends
// in.
TEST(ZipArchiveTest, TheMetadataAMacZipsIsNoDiskImage) {
  const Bytes appleDouble = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00};
  const Bytes bytes = zipBuild::zipOf({{"set/disk-A.d88", pattern(100, 1)},
                                       {"__MACOSX/", {}, false},
                                       {"__MACOSX/set/._disk-A.d88", appleDouble},
                                       {"__MACOSX/disk-C.d88", pattern(100, 3)},
                                       {"set/._disk-B.d88", appleDouble},
                                       {"set/disk._B.d88", pattern(100, 2)},
                                       {"._set.img", appleDouble}})
                          .bytes;
  zip::Archive archive;
  MemorySource source;
  ASSERT_EQ(openBytes(archive, source, bytes), zip::Problem::none);
  ASSERT_EQ(archive.imageCount(), 2);
  EXPECT_EQ(archive.imageName(0), "set/disk-A.d88");
  EXPECT_EQ(archive.imageName(1), "set/disk._B.d88");
}

// An archive that cannot be read as a whole holds no image, and says why.
TEST(ZipArchiveTest, AHostileDirectoryIsRefused) {
  const Zip two = zipBuild::zipOf({{"a.d88", pattern(4000, 1)}, {"b.d88", pattern(4000, 2)}});
  struct Case {
    const char* what;
    Bytes bytes;
    zip::Problem problem;
  };
  const auto spoilt = [&two](auto spoil) {
    Bytes bytes = two.bytes;
    spoil(bytes);
    return bytes;
  };
  std::vector<Member> many;
  for (int i = 0; i < zip::maxImages + 1; ++i) {
    many.push_back({std::to_string(100 + i) + ".img", {1, 2, 3}, false});
  }
  const Case cases[] = {
      {"no disk image", zipBuild::zipOf({{"readme.txt", pattern(10, 1)}}).bytes,
       zip::Problem::noImage},
      {"cut off before its directory's end",
       Bytes(two.bytes.begin(), two.bytes.begin() + static_cast<long>(two.end)),
       zip::Problem::noDirectory},
      {"too short for an end record", Bytes{'P', 'K', 5, 6}, zip::Problem::noDirectory},
      {"one part of several", spoilt([&](Bytes& b) { put(b, two.end + 4, 1, 2); }),
       zip::Problem::severalParts},
      {"ZIP64", spoilt([&](Bytes& b) { put(b, two.end + 16, 0xFFFFFFFF, 4); }),
       zip::Problem::zip64},
      {"a directory larger than the file",
       spoilt([&](Bytes& b) { put(b, two.end + 12, 0x7FFFFFF0, 4); }),
       zip::Problem::damagedDirectory},
      {"more entries than the directory holds", spoilt([&](Bytes& b) {
         put(b, two.end + 8, 3, 2);
         put(b, two.end + 10, 3, 2);
       }),
       zip::Problem::damagedDirectory},
      {"a name running past the directory",
       spoilt([&](Bytes& b) { put(b, two.entries[1] + 28, 0xFFFF, 2); }),
       zip::Problem::damagedDirectory},
      {"an entry's signature wrong", spoilt([&](Bytes& b) { b[two.entries[1]] = 'X'; }),
       zip::Problem::damagedDirectory},
      {"a local header past the end",
       spoilt([&](Bytes& b) { put(b, two.entries[1] + 42, 0x7FFFFFFF, 4); }),
       zip::Problem::damagedDirectory},
      {"a local header's signature wrong", spoilt([&](Bytes& b) { b[two.locals[1]] = 'X'; }),
       zip::Problem::damagedDirectory},
      {"compressed bytes running into the directory",
       spoilt([&](Bytes& b) { put(b, two.entries[1] + 20, 0x100000, 4); }),
       zip::Problem::damagedDirectory},
      {"two members sharing bytes",
       spoilt([&](Bytes& b) { put(b, two.entries[1] + 42, two.locals[0], 4); }),
       zip::Problem::overlapping},
      {"more disk images than a run reads", zipBuild::zipOf(many).bytes,
       zip::Problem::tooManyImages},
      {"a name leading up out of its folder",
       zipBuild::zipOf({{"set/../../evil.d88", {1}, false}}).bytes, zip::Problem::unsafeName},
      {"an absolute name", zipBuild::zipOf({{"/evil.d88", {1}, false}}).bytes,
       zip::Problem::unsafeName},
      {"a name with a terminal's escape code",
       zipBuild::zipOf({{"\x1B[2Jevil.d88", {1}, false}}).bytes, zip::Problem::unsafeName},
      {"a name with DEL", zipBuild::zipOf({{"evil\x7F.d88", {1}, false}}).bytes,
       zip::Problem::unsafeName},
      // C1 control codes, in UTF-8: a terminal reads CSI as ESC [.
      {"a name with CSI (U+009B)",
       zipBuild::zipOf({{std::string("\xC2\x9B") + "2Jevil.d88", {1}, false}}).bytes,
       zip::Problem::unsafeName},
      {"a name with NEL (U+0085)", zipBuild::zipOf({{"evil\xC2\x85.d88", {1}, false}}).bytes,
       zip::Problem::unsafeName},
      {"a name with U+0080", zipBuild::zipOf({{"\xC2\x80.d88", {1}, false}}).bytes,
       zip::Problem::unsafeName},
      {"a name with U+009F", zipBuild::zipOf({{"\xC2\x9F.d88", {1}, false}}).bytes,
       zip::Problem::unsafeName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zip::Archive archive;
    MemorySource source;
    EXPECT_EQ(openBytes(archive, source, c.bytes), c.problem);
    EXPECT_EQ(archive.imageCount(), 0);
  }
}

// At most 64 disk images are read: a zip of exactly that many opens with all of them, one of a
// disk image more is refused whole. Its other members count for nothing either way.
TEST(ZipArchiveTest, AZipOfSixtyFourDiskImagesIsReadAndOneOfMoreIsRefused) {
  struct Case {
    std::int32_t images;
    zip::Problem problem;
    std::int32_t imagesRead;
  };
  const Case cases[] = {{zip::maxImages, zip::Problem::none, zip::maxImages},
                        {zip::maxImages + 1, zip::Problem::tooManyImages, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images);
    std::vector<Member> members = {{"readme.txt", {'x'}, false}};
    for (std::int32_t i = 0; i < c.images; ++i) {
      members.push_back({std::to_string(100 + i) + ".img", {1, 2, 3}, false});
      members.push_back({std::to_string(100 + i) + ".txt", {4}, false});
    }
    const Bytes bytes = zipBuild::zipOf(members).bytes;
    zip::Archive archive;
    MemorySource source;
    EXPECT_EQ(openBytes(archive, source, bytes), c.problem);
    EXPECT_EQ(archive.imageCount(), c.imagesRead);
  }
}

// A member whose bytes cannot be had is refused alone; the other members are still read.
TEST(ZipArchiveTest, AMemberThatLiesIsRefusedAlone) {
  const Bytes data = pattern(20000, 5);
  struct Case {
    const char* what;
    bool deflated;
    std::size_t field;  // in the directory entry
    std::uint64_t value;
    int count;
    zip::Problem problem;
  };
  const Case cases[] = {
      {"encrypted", true, 8, 1, 2, zip::Problem::encrypted},
      {"compressed with another method", true, 10, 12, 2, zip::Problem::unknownMethod},
      {"its checksum wrong", true, 16, 0x12345678, 4, zip::Problem::damagedData},
      {"declaring 1 GB", true, 24, 1u << 30, 4, zip::Problem::tooLarge},
      {"declaring more than its bytes can hold", true, 24, 60u << 20, 4, zip::Problem::sizesLie},
      {"declaring a byte more than it holds", true, 24, 20001, 4, zip::Problem::sizesLie},
      {"declaring a byte less than it holds", true, 24, 19999, 4, zip::Problem::sizesLie},
      {"its compressed bytes cut short", true, 20, 40, 4, zip::Problem::damagedData},
      {"stored, declaring another size", false, 24, 19999, 4, zip::Problem::sizesLie},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Zip zip = zipBuild::zipOf({{"a.d88", data, c.deflated}, {"b.d88", pattern(300, 7)}});
    put(zip.bytes, zip.entries[0] + c.field, c.value, c.count);
    zip::Archive archive;
    MemorySource source;
    ASSERT_EQ(openBytes(archive, source, zip.bytes), zip::Problem::none);
    std::vector<unsigned char> out;
    EXPECT_EQ(inflated(archive, 0, out), c.problem);
    EXPECT_TRUE(out.empty());
    zip::Problem problem = zip::Problem::none;
    EXPECT_EQ(archive.imageSource(0, problem), nullptr);
    EXPECT_EQ(problem, c.problem);
    ByteSource* other = archive.imageSource(1, problem);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->length(), 300);
  }
}

// Deflated data damaged anywhere is said to be damaged, never its size to be wrong, though it
// then mostly inflates to another length than declared: each byte of the stream is spoilt in turn,
// its low bit flipped or all of its bits. A stream a spoilt byte leaves whole (a bit it does not
// use) still gives the exact bytes.
TEST(ZipArchiveTest, DamagedDeflateDataIsCalledDamaged) {
  Bytes data(8000);
  std::uint32_t seed = 12345;
  for (unsigned char& byte : data) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<unsigned char>('a' + (seed >> 16) % 16);  // letters, Huffman-coded
  }
  const Zip zip = zipBuild::zipOf({{"a.d88", data}});
  const std::size_t dataAt = zip.locals[0] + 30 + 5;
  const std::size_t packed = zip.entries[0] - dataAt;
  ASSERT_GT(packed, 2000u);
  for (const int flip : {0x01, 0xFF}) {
    for (std::size_t at = dataAt; at < dataAt + packed; ++at) {
      SCOPED_TRACE("byte " + std::to_string(at - dataAt) + " ^ " + std::to_string(flip));
      Bytes damaged = zip.bytes;
      damaged[at] = static_cast<unsigned char>(damaged[at] ^ flip);
      zip::Archive archive;
      MemorySource source;
      ASSERT_EQ(openBytes(archive, source, damaged), zip::Problem::none);
      std::vector<unsigned char> out;
      const zip::Problem problem = inflated(archive, 0, out);
      if (problem == zip::Problem::none) {
        EXPECT_EQ(out, data);
      } else {
        EXPECT_EQ(problem, zip::Problem::damagedData);
      }
    }
  }
}

// An image is held in memory that is allocated for it, and given up before a larger is: one that
// needs more than the archive may have is refused alone, for want of memory, and the next is read.
// A deflated image takes a byte more than its size, to catch a stream that goes on past it.
TEST(ZipArchiveTest, AnImageTooLargeForTheMemoryLeftIsRefusedAlone) {
  const Bytes small = pattern(1000, 1), large = pattern(5000, 2);
  struct Case {
    const char* what;
    bool deflated;
    std::int64_t mostHeld;
    zip::Problem ofLarge;
  };
  const Case cases[] = {
      {"stored, room for it", false, 5000, zip::Problem::none},
      {"stored, a byte too little", false, 4999, zip::Problem::noMemory},
      {"deflated, room for it and a byte", true, 5001, zip::Problem::none},
      {"deflated, room for it alone", true, 5000, zip::Problem::noMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = zipBuild::zipOf({{"a.d88", small, c.deflated},
                                         {"b.d88", large, c.deflated},
                                         {"c.d88", small, c.deflated}})
                            .bytes;
    zip::Archive archive(c.mostHeld);
    MemorySource source;
    ASSERT_EQ(openBytes(archive, source, bytes), zip::Problem::none);
    std::vector<unsigned char> out;
    EXPECT_EQ(inflated(archive, 0, out), zip::Problem::none);
    EXPECT_EQ(out, small);
    EXPECT_EQ(inflated(archive, 1, out), c.ofLarge);
    EXPECT_EQ(out, c.ofLarge == zip::Problem::none ? large : Bytes());
    EXPECT_EQ(inflated(archive, 2, out), zip::Problem::none);
    EXPECT_EQ(out, small);
  }
}

// Deflated data that is not deflate, and a read of the file that fails, are said as such.
TEST(ZipArchiveTest, DamagedDataAndFailedReadsAreSaid) {
  Zip zip = zipBuild::zipOf({{"a.d88", pattern(20000, 5)}});
  const std::size_t dataAt = zip.locals[0] + 30 + 5;
  zip.bytes[dataAt] = 0xFF;  // a block type deflate does not have
  zip::Archive archive;
  MemorySource source;
  ASSERT_EQ(openBytes(archive, source, zip.bytes), zip::Problem::none);
  std::vector<unsigned char> out;
  EXPECT_EQ(inflated(archive, 0, out), zip::Problem::damagedData);

  struct ReadCase {
    const char* what;
    bool deflated;
    bool upToTheError;  // the read gives the bytes before the error, as a file's read does
  };
  const ReadCase reads[] = {
      {"stored, nothing read", false, false},
      {"deflated, read up to the error", true, true},
  };
  for (const ReadCase& c : reads) {
    SCOPED_TRACE(c.what);
    // A readme after the image keeps its bytes out of the end the directory is sought in, so
    // that only the image's read fails.
    const Bytes whole = zipBuild::zipOf({{"a.d88", pattern(100000, 5), c.deflated},
                                         {"readme.txt", Bytes(70000, 'r'), false}})
                            .bytes;
    const auto failAt = static_cast<std::int64_t>(dataAt) + 10;
    testSupport::FailingSource failing(whole, failAt, failAt + 1, true, -1, c.upToTheError);
    ASSERT_EQ(archive.open(failing), zip::Problem::none);
    EXPECT_EQ(inflated(archive, 0, out), zip::Problem::readFailed);
    EXPECT_EQ(zip::reasonOf(zip::Problem::readFailed, archive.readError()),
              std::make_error_code(std::errc::io_error).default_error_condition().message());
  }
}

// A zip of less than 64 KiB lies whole in the end its directory is sought in. Bytes of it that
// cannot be read leave the rest readable: the image they lie in alone cannot be read, and the
// archive says it passed them over; only an end record that cannot be read refuses the zip.
TEST(ZipArchiveTest, UnreadableBytesInTheEndOfAZipLeaveTheOtherImagesReadable) {
  const Bytes a = d88Build::setDisk(0).bytes(), b = d88Build::setDisk(1).bytes();
  const Zip zip = zipBuild::zipOf({{"disk-A.d88", a}, {"disk-B.d88", b}});
  ASSERT_LT(zip.bytes.size(), 65535u);
  const auto inB = static_cast<std::int64_t>(zip.locals[1] + 30 + 10 + 300);
  const auto headerOfB = static_cast<std::int64_t>(zip.locals[1] + 4);
  const auto endRecord = static_cast<std::int64_t>(zip.end + 8);
  const zip::Problem unread = zip::Problem::readFailed, none = zip::Problem::none;
  struct Case {
    const char* what;
    std::int64_t from;
    bool lasting;
    bool upToTheError;
    zip::Problem opened, ofA, ofB;
    bool passedOver;
  };
  const Case cases[] = {
      {"16 bytes in B's data", inB, true, false, none, none, unread, true},
      {"16 bytes in B's data, read up to them", inB, true, true, none, none, unread, true},
      {"16 bytes in B's local header", headerOfB, true, false, none, none, unread, true},
      {"an error a retry gets past, in B's data", inB, false, false, none, none, none, false},
      {"16 bytes in the end record", endRecord, true, false, unread, none, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testSupport::FailingSource source(zip.bytes, c.from, c.from + 16, c.lasting, -1,
                                      c.upToTheError);
    zip::Archive archive;
    ASSERT_EQ(archive.open(source), c.opened);
    EXPECT_EQ(static_cast<bool>(archive.passedOver()), c.passedOver);
    if (c.opened != none) {
      EXPECT_EQ(archive.readError(), std::make_error_code(std::errc::io_error));
      continue;
    }
    std::vector<unsigned char> out;
    EXPECT_EQ(inflated(archive, 0, out), c.ofA);
    EXPECT_EQ(out, a);
    EXPECT_EQ(inflated(archive, 1, out), c.ofB);
    EXPECT_EQ(out, c.ofB == none ? b : Bytes());
  }
}

using testSupport::FaultingMemorySource;

// An image inflated in place from memory that fails to read on the way is inflated again by
// copies, to its exact bytes.
TEST(ZipArchiveTest, AnImageWhoseMemoryFailsIsInflatedAgainByCopies) {
  const Bytes data = pattern(20000, 5);
  const Zip zip = zipBuild::zipOf({{"a.d88", data}});
  const std::size_t dataAt = zip.locals[0] + 30 + 5;
  FaultingMemorySource source(zip.bytes, dataAt + 10, dataAt + 20);
  zip::Archive archive;
  ASSERT_EQ(archive.open(source), zip::Problem::none);
  std::vector<unsigned char> out;
  EXPECT_EQ(inflated(archive, 0, out), zip::Problem::none);
  EXPECT_EQ(out, data);
}

}  // namespace
