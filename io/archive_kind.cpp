#include "io/archive_kind.h"

#include <cstring>

#include "texts/english.h"

namespace {

struct Signature {
  const char* kind;
  const char* code;
  const char* format;  // the name of the format, as the words of other languages give it
  bool compressed;     // one compressed file rather than an archive of several
  std::int32_t offset;
  const char* bytes;
  std::int32_t length;
};

// LZH's method name, "-lh5-" and its kind, stands after two bytes of header; "-lz" is its
// older form.
constexpr Signature signatures[] = {
    {english::zipKind, "zip", "zip", false, 0, "PK\x03\x04", 4},
    {english::zipKind, "zip", "zip", false, 0, "PK\x05\x06", 4},
    {english::zipKind, "zip", "zip", false, 0, "PK\x07\x08", 4},
    {english::gzipKind, "gzip", "gzip", true, 0, "\x1F\x8B", 2},
    {english::sevenZipKind, "7z", "7z", false, 0, "7z\xBC\xAF\x27\x1C", 6},
    {english::rarKind, "rar", "RAR", false, 0, "Rar!\x1A\x07", 6},
    {english::lzhKind, "lzh", "LZH", false, 2, "-lh", 3},
    {english::lzhKind, "lzh", "LZH", false, 2, "-lz", 3},
};

}  // namespace

const char* archiveKindOf(ByteSource& source) {
  unsigned char first[8] = {};
  const std::int32_t got = source.readAt(0, first, sizeof first);
  for (const Signature& signature : signatures) {
    if (got >= signature.offset + signature.length &&
        std::memcmp(first + signature.offset, signature.bytes,
                    static_cast<std::size_t>(signature.length)) == 0) {
      // LZH's method name ends in a dash after its kind: "-lh5-".
      const bool lzh = signature.offset == 2;
      if (!lzh || (got >= 7 && first[6] == '-')) {
        return signature.kind;
      }
    }
  }
  return nullptr;
}

namespace {

const Signature* signatureOf(const char* kind) {
  for (const Signature& signature : signatures) {
    if (std::strcmp(signature.kind, kind) == 0) {
      return &signature;
    }
  }
  return nullptr;
}

}  // namespace

const char* archiveCodeOf(const char* kind) {
  const Signature* signature = signatureOf(kind);
  return signature != nullptr ? signature->code : "archive";
}

const char* archiveFormatOf(const char* kind) {
  const Signature* signature = signatureOf(kind);
  return signature != nullptr ? signature->format : "";
}

bool isCompressedFile(const char* kind) {
  const Signature* signature = signatureOf(kind);
  return signature != nullptr && signature->compressed;
}
