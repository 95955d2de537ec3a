#pragma once

#include <cstdint>
#include <memory>

#include "d88/scan_notes.h"
#include "images/disk_images.h"
#include "io/byte_source.h"

// The containers of disk images, a row each, and the one place where an input's container is
// chosen. Every row bids on the input; the readers of the highest bid are opened in the table's
// order, those that take the input kept, and the first of them whose images hold a disk of the
// set reads it, else the first of them. D88 is the default. Adding a container is its reader
// and one row.
namespace containers {

// What a container is: its code for scripts ("d88", "imd", ...), the endings of its files'
// names, in lower case, whether its images are the revolutions of a flux capture, and what holds
// the images as d88probe's listing names it ("" for D88, which the listing names as it is).
struct Kind {
  const char* code;
  const char* endings[2];
  bool revolutions;
  const char* words;
};

// How sure a row is that an input is of its container.
enum Bid : std::int32_t {
  notMine = 0,
  byDefault = 1,    // any file, when no other row takes it
  byShape = 2,      // its size or its first header
  bySignature = 3,  // the bytes it opens with
};

// The bytes an input opens with, as many as any bid looks at: a D88 image's header.
struct Opening {
  static constexpr std::int32_t size = 688;
  unsigned char bytes[size];
  std::int32_t got;  // how many the input holds, at most `size`
  std::int64_t length;
};

struct Row {
  Kind kind;
  // The row's bid on an input that opens with `opening`; `input` for a bid that reads further.
  Bid (*bid)(ByteSource& input, const Opening& opening);
  // A reader of the container, a small object: its large tables are made when first needed.
  std::unique_ptr<DiskImages> (*make)();
  // Opens `reader`, one the row made, on `input`; whether it takes it.
  bool (*open)(DiskImages& reader, ByteSource& input);
  // What the scan of the input noted beside its images, read from the reader that opened it.
  d88::ScanNotes (*notes)(const DiskImages& reader);
};

// The rows of the programs' containers, D88 first, the order in which ties are settled.
struct Table {
  const Row* rows;
  std::int32_t count;
};
Table programsTable();

// The row of the container whose code is `code`, or null.
const Row* rowOf(const Table& table, const char* code);

// Whether a file's name ends as a file of some row's container does, in any case.
bool hasImageEnding(const Table& table, const char* name);

// A reader of each row of a table, made when first needed, and the row that opened the input
// last.
class Readers {
 public:
  explicit Readers(Table table = programsTable());
  ~Readers();
  Readers(const Readers&) = delete;
  Readers& operator=(const Readers&) = delete;

  // Chooses the container of `input` by the bids and opens it there.
  DiskImages& open(ByteSource& input);
  // Opens `input` as a file of `row`'s container, as one opened before was.
  DiskImages& openAs(const Row& row, ByteSource& input);

  const Row& row() const { return table_.rows[opened_]; }
  DiskImages& images() { return *readers_[opened_]; }
  const DiskImages& images() const { return *readers_[opened_]; }
  const Table& table() const { return table_; }

  static constexpr std::int32_t maxRows = 16;

 private:
  bool openRow(std::int32_t row, ByteSource& input);
  std::int32_t chosen(const std::int32_t* candidates, std::int32_t count);

  Table table_;
  std::unique_ptr<DiskImages> readers_[maxRows];
  std::int32_t opened_ = 0;
};

// The disks of the set `images` holds, a bit each (1 << disk number).
std::uint32_t disksOf(DiskImages& images);

}  // namespace containers
