#include "commandline/left_file.h"

#include <algorithm>
#include <cstring>

#include "diskset/disk_set.h"
#include "platform/files.h"

namespace {

// The left file is read a piece at a time, into one buffer: one file is compared at a time,
// the run's own or one that stood under the name before.
constexpr std::int32_t leftPiece = 32 * 1024;
unsigned char leftBytes[leftPiece];
// What the left file is compared with when that is another file.
unsigned char otherBytes[leftPiece];

// Reads up to `count` bytes from `descriptor`, fewer only at its end; -1 on an error.
std::int32_t readUpTo(int descriptor, unsigned char* out, std::int32_t count) {
  std::int32_t done = 0;
  while (done < count) {
    const std::int32_t got = platform::readSome(descriptor, out + done, count - done);
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace

bool LeftFile::open(const char* name, const platform::FileId& written) {
  return openIfRegular(name, &written);
}

bool LeftFile::openStanding(const char* name) {
  return openIfRegular(name, nullptr);
}

// Opens `name` when it is a regular file, and the file `written` when that is given.
bool LeftFile::openIfRegular(const char* name, const platform::FileId* written) {
  close();
  descriptor_ = platform::openToRead(name);
  if (descriptor_ < 0) {
    return false;
  }
  const platform::EntryStatus opened = platform::statusOfDescriptor(descriptor_);
  if (!opened.regularFile || (written != nullptr && !opened.id.sameAs(*written))) {
    close();
    return false;
  }
  return true;
}

void LeftFile::close() {
  if (descriptor_ >= 0) {
    platform::closeFile(descriptor_);
    descriptor_ = -1;
  }
}

bool LeftFile::matches(const ByteSpan* spans, std::int32_t count) {
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    total += spans[i].length;
  }
  std::int32_t span = 0;
  std::int32_t inSpan = 0;  // bytes of spans[span] compared
  for (std::int64_t done = 0; done < total;) {
    const std::int32_t asked =
        static_cast<std::int32_t>(total - done < leftPiece ? total - done : leftPiece);
    // A file that ends early differs, whatever the buffer still holds from before.
    if (readUpTo(descriptor_, leftBytes, asked) != asked) {
      return false;
    }
    for (std::int32_t at = 0; at < asked;) {
      const std::int32_t rest = spans[span].length - inSpan;
      const std::int32_t take = rest < asked - at ? rest : asked - at;
      if (std::memcmp(leftBytes + at, spans[span].bytes + inSpan, static_cast<std::size_t>(take)) !=
          0) {
        return false;
      }
      at += take;
      inSpan += take;
      if (inSpan == spans[span].length) {
        ++span;
        inSpan = 0;
      }
    }
    done += asked;
  }
  return true;
}

bool LeftFile::matchesWhereGood(const CutPiece& piece) {
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < piece.spanCount; ++i) {
    total += piece.spans[i].length;
  }
  // A piece holds at most the sectors of the cut's buffer, which fit the left file's.
  if (total > leftPiece || readUpTo(descriptor_, leftBytes, total) != total) {
    return false;
  }
  // The piece's sectors are whole sectors in run order, the last of them maybe shorter; each
  // is compared where it holds good bytes, walking the spans alongside.
  std::int32_t span = 0;
  std::int32_t inSpan = 0;
  for (std::int32_t at = 0; at < total;) {
    const std::int32_t sector = at / diskSet::sectorSize;
    const bool compared = sector < piece.sectorCount && holdsGoodBytes(piece.states[sector]);
    const std::int32_t sectorEnd = (sector + 1) * diskSet::sectorSize;
    const std::int32_t spanRest = piece.spans[span].length - inSpan;
    const std::int32_t take = std::min({spanRest, sectorEnd - at, total - at});
    if (compared && std::memcmp(leftBytes + at, piece.spans[span].bytes + inSpan,
                                static_cast<std::size_t>(take)) != 0) {
      return false;
    }
    at += take;
    inSpan += take;
    if (inSpan == piece.spans[span].length) {
      ++span;
      inSpan = 0;
    }
  }
  return true;
}

bool LeftFile::matchesStartOf(int descriptor, std::int64_t length) {
  for (std::int64_t done = 0; done < length;) {
    const std::int32_t asked =
        static_cast<std::int32_t>(length - done < leftPiece ? length - done : leftPiece);
    const ByteSpan span{otherBytes, asked};
    if (readUpTo(descriptor, otherBytes, asked) != asked || !matches(&span, 1)) {
      return false;
    }
    done += asked;
  }
  return true;
}

bool LeftFile::endsHere() {
  unsigned char beyond = 0;
  return readUpTo(descriptor_, &beyond, 1) == 0;
}
