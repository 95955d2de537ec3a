/*
 * Assembles a zip in two passes over the members. The first writes local headers and contents,
 * noting offsets and keeping the packed bytes; the second writes the directory from those, so it
 * cannot come earlier. The end record closes the archive with the directory's size and position.
 */
#include "testimages/zip_builder.h"

#include <zlib.h>

namespace zipBuild {

namespace {

constexpr int deflatedMethod = 8;

// Raw deflate of `data`, as zips hold it.
Bytes deflated(const Bytes& data) {
  z_stream stream{};
  // Negative window bits make zlib leave out its own header and checksum, which a zip member must
  // not contain.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it is asked for after the init. It leaves room
  // for one deflate call with Z_FINISH to take everything.
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // The bound is usually larger than the result; total_out is the length really written.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

void append(Bytes& bytes, std::uint64_t value, int count) {
  // Room is made first because put only overwrites bytes that already exist.
  bytes.resize(bytes.size() + static_cast<std::size_t>(count));
  put(bytes, bytes.size() - static_cast<std::size_t>(count), value, count);
}

}  // namespace

// The range from `at` must already lie inside `bytes`. 0x04034B50 in 4 bytes becomes 50 4B 03 04;
// bits of the value above `count` bytes are dropped.
void put(Bytes& bytes, std::size_t at, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

Zip zipOf(const std::vector<Member>& members) {
  Zip zip;
  Bytes& out = zip.bytes;
  std::vector<Bytes> packed;
  for (const Member& member : members) {
    // Kept until the directory pass, which needs the packed size again.
    packed.push_back(member.deflated ? deflated(member.data) : member.data);
    const Bytes& data = packed.back();
    zip.locals.push_back(out.size());
    append(out, 0x04034B50, 4);
    append(out, 20, 2);  // version needed
    append(out, 0, 2);   // flags
    append(out, member.deflated ? deflatedMethod : 0, 2);
    append(out, 0, 4);  // time and date
    // The CRC is of the unpacked data, also for a deflated member.
    append(out, crc32(0, member.data.data(), static_cast<uInt>(member.data.size())), 4);
    // Packed size first, then unpacked; the two are equal for a stored member.
    append(out, data.size(), 4);
    append(out, member.data.size(), 4);
    append(out, member.name.size(), 2);
    append(out, 0, 2);  // extra field
    out.insert(out.end(), member.name.begin(), member.name.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  const std::size_t directoryAt = out.size();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& member = members[i];
    zip.entries.push_back(out.size());
    append(out, 0x02014B50, 4);
    append(out, 20, 2);  // version made by
    append(out, 20, 2);  // version needed
    append(out, 0, 2);   // flags
    append(out, member.deflated ? deflatedMethod : 0, 2);
    append(out, 0, 4);  // time and date
    append(out, crc32(0, member.data.data(), static_cast<uInt>(member.data.size())), 4);
    append(out, packed[i].size(), 4);
    append(out, member.data.size(), 4);
    append(out, member.name.size(), 2);
    append(out, 0, 2);  // extra field
    append(out, 0, 2);  // comment
    append(out, 0, 2);  // disk
    append(out, 0, 2);  // internal attributes
    append(out, 0, 4);  // external attributes
    // The offset noted in the first pass leads a reader from this entry back to the member's local
    // header.
    append(out, zip.locals[i], 4);
    out.insert(out.end(), member.name.begin(), member.name.end());
  }
  // Taken before the end record is appended, so it is both where that record starts and where the
  // directory stops.
  zip.end = out.size();
  append(out, 0x06054B50, 4);
  append(out, 0, 2);  // this disk
  append(out, 0, 2);  // the directory's disk
  // Entries on this disk, then entries in total: the same number, as the archive is in one part.
  append(out, members.size(), 2);
  append(out, members.size(), 2);
  append(out, zip.end - directoryAt, 4);
  append(out, directoryAt, 4);
  append(out, 0, 2);  // comment
  return zip;
}

Bytes sampleSetZip() {
  std::vector<Member> members;
  for (std::int32_t number = 0; number <= diskSet::highestCutDisk; ++number) {
    // The third field is left at its default, so each member is deflated.
    members.push_back({std::string("disk-") + diskSet::diskLetter(number) + ".d88",
                       d88Build::setDisk(number).bytes()});
  }
  return zipOf(members).bytes;
}

}  // namespace zipBuild
