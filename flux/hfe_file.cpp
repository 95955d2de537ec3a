#include "flux/hfe_file.h"

#include <cstring>

#include "io/little_endian.h"

namespace {

constexpr std::int32_t blockSize = 512;
constexpr std::int32_t halfBlock = blockSize / 2;
constexpr char version1[] = "HXCPICFE";
constexpr char version3[] = "HXCHFEV3";
constexpr std::int32_t tracksField = 9;
constexpr std::int32_t sidesField = 10;
constexpr std::int32_t bitRateField = 12;
constexpr std::int32_t tableField = 18;

// The opcodes of version 3, as the file holds them: their cells start 1111, which no MFM holds;
// no-op (0x0F) and index (0x8F) give no cells.
constexpr unsigned char bitRateOpcode = 0x4F;
constexpr unsigned char skipBitsOpcode = 0xCF;
constexpr unsigned char weakOpcode = 0x2F;

// Each byte with its bits in the other order: the cells of a byte read least-significant first.
struct Reversed {
  unsigned char of[256];
  constexpr Reversed() : of() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t value = 0;
      for (std::uint32_t bit = 0; bit < 8; ++bit) {
        value |= ((i >> bit) & 1u) << (7 - bit);
      }
      of[i] = static_cast<unsigned char>(value);
    }
  }
};
constexpr Reversed reversed;

using littleEndian::u16;

// Where the cells of a side that starts at `first` end, for a track of `trackLength` bytes: the
// side holds half of them, in the halves of its blocks.
std::int64_t sideEnd(std::int64_t first, std::int32_t trackLength) {
  const std::int32_t sideBytes = trackLength / 2;
  const std::int32_t fullHalves = sideBytes > 0 ? (sideBytes - 1) / halfBlock : 0;
  return first + std::int64_t{fullHalves} * blockSize + (sideBytes - fullHalves * halfBlock);
}

}  // namespace

bool HfeFile::isHfe(const unsigned char* opening) {
  return std::memcmp(opening, version1, signatureSize) == 0 ||
         std::memcmp(opening, version3, signatureSize) == 0;
}

void HfeFile::readTable() {
  unsigned char header[blockSize] = {};
  if (input_.readAt(0, header, 26) < 26 || !isHfe(header)) {
    return;
  }
  version3_ = std::memcmp(header, version3, signatureSize) == 0;
  kilobitsPerSecond_ = static_cast<std::int32_t>(u16(header + bitRateField));
  revolutions_ = 1;
  const std::int32_t tracks = header[tracksField] < maxTracks ? header[tracksField] : maxTracks;
  const std::int32_t sides = header[sidesField] < 2 ? header[sidesField] : 2;
  const std::int64_t tableAt = std::int64_t{u16(header + tableField)} * blockSize;
  unsigned char table[maxTracks * 4] = {};
  // A table cut short by the end of the file gives the tracks it holds whole, and lists the rest.
  const std::int32_t got = input_.readAt(tableAt, table, tracks * 4);
  const std::int64_t length = input_.length();
  for (std::int32_t track = 0; track < tracks; ++track) {
    if (4 * (track + 1) > got) {
      for (std::int32_t side = 0; side < sides; ++side) {
        extent_.add(track * 2 + side, false);
      }
      continue;
    }
    const std::int64_t at = std::int64_t{u16(table + 4 * track)} * blockSize;
    trackLengths_[track] = static_cast<std::int32_t>(u16(table + 4 * track + 2));
    for (std::int32_t side = 0; side < sides && at > 0; ++side) {
      const std::int64_t first = at + side * halfBlock;
      if (length < 0 || first < length) {
        entryOffsets_[track * 2 + side] = static_cast<std::int32_t>(first);
      }
      extent_.add(track * 2 + side, length < 0 || sideEnd(first, trackLengths_[track]) <= length);
    }
  }
}

bool HfeFile::startRevolution(std::int32_t entry, std::int32_t revolution, Revolution& told) {
  if (revolution != 0 || entryOffsets_[entry] == 0) {
    return false;
  }
  told.givesCells = true;
  told.bitRate = kilobitsPerSecond_ * 1000.0;
  sideBytes_ = trackLengths_[entry / 2] / 2;
  at_ = entryOffsets_[entry];
  done_ = 0;
  opcodes_ = {};
  // A weak byte reads as cells that differ from read to read: here a fixed sequence.
  opcodes_.weak = 0x2545F491u;
  return true;
}

bool HfeFile::cellsOf(std::uint32_t byte, Opcodes& opcodes, mfm::CellByte& cells) {
  using Next = Opcodes::Next;
  std::int32_t first = 0;
  if (opcodes.next == Next::bitRate) {
    opcodes.next = Next::cells;
    return false;
  }
  if (opcodes.next == Next::skipCount) {
    opcodes.skip = static_cast<std::int32_t>(byte & 7u);
    opcodes.next = Next::skipped;
    return false;
  }
  if (opcodes.next == Next::skipped) {
    first = opcodes.skip;
    opcodes.next = Next::cells;
  } else if ((byte & 0x0Fu) == 0x0Fu) {
    if (byte == bitRateOpcode) {
      opcodes.next = Next::bitRate;
      return false;
    }
    if (byte == skipBitsOpcode) {
      opcodes.next = Next::skipCount;
      return false;
    }
    if (byte != weakOpcode) {
      // No-op, index, or an opcode the format does not define: no cells.
      return false;
    }
    opcodes.weak ^= opcodes.weak << 13;
    opcodes.weak ^= opcodes.weak >> 17;
    opcodes.weak ^= opcodes.weak << 5;
    byte = opcodes.weak & 0xFFu;
  }
  // The cells of the byte, least-significant first.
  const std::int32_t count = 8 - first;
  cells.cells = static_cast<unsigned char>(reversed.of[byte & 0xFFu] & ((1u << count) - 1u));
  cells.count = static_cast<unsigned char>(count);
  return true;
}

std::int32_t HfeFile::version3Cells(const unsigned char* data, std::int32_t count,
                                    mfm::CellByte* cells) {
  std::int32_t given = 0;
  // Kept apart from the reader while the cells are written, which could otherwise change it.
  Opcodes opcodes = opcodes_;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t byte = data[i];
    // Most bytes are eight cells, after no opcode.
    if (opcodes.next == Opcodes::Next::cells && (byte & 0x0Fu) != 0x0Fu) {
      cells[given++] = {reversed.of[byte], 8};
    } else {
      given += cellsOf(byte, opcodes, cells[given]) ? 1 : 0;
    }
  }
  opcodes_ = opcodes;
  return given;
}

std::int32_t HfeFile::nextCells(mfm::CellByte* cells, Revolution& told) {
  static_assert(halfBlock <= cellByteRoom, "a half block's cells are given at once");
  std::int32_t given = 0;
  // Half blocks are read until one gives cells.
  while (given == 0 && done_ < sideBytes_) {
    const std::int32_t asked = sideBytes_ - done_ < halfBlock ? sideBytes_ - done_ : halfBlock;
    const unsigned char* data = nullptr;
    const std::int32_t got = bytesAt(at_, asked, half_, data);
    if (!version3_) {
      // Version 1 holds cells alone.
      for (std::int32_t i = 0; i < got; ++i) {
        cells[i] = {reversed.of[data[i]], 8};
      }
      given = got;
    } else {
      given = version3Cells(data, got, cells);
    }
    done_ += asked;
    at_ += blockSize;
    if (got < asked) {
      told.cutShort = true;
      done_ = sideBytes_;
    }
  }
  return given;
}
