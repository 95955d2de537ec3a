#pragma once

#include <string>
#include <vector>

#include "cutter/recognition.h"
#include "probe/file_facts.h"
#include "run/outcome.h"
#include "texts/formatted.h"

// Who reads the report: a script (a file or a pipe), which gets the listing alone, or a person,
// who gets a plain verdict on each file after the listings, in English, or in Japanese then
// English.
enum class Reader { script, person, japanesePerson };

using texts::SentenceFormats;

// Why image `index` of a file is not a disk of the set, for a person reading the listing: in
// plain words (in Japanese, then English, for a reader of Japanese), then the reason as a
// script reads it. A cut-off image, or a revolution of a capture cut off (`capture`), is said to
// be cut off first, as that is the likely cause.
std::vector<std::string> whyNotInWords(const ImageFacts& image, std::int32_t index, Reader reader,
                                       const CaptureExtent& capture = {});

// The plain verdict on a file, one sentence a line (no line feed): which disks of the set it
// holds and whether each disk's files are whole (or which are not), or what it is when it holds
// none: an archive, a file with no image, a file of images none of which is a disk, a capture
// there is not enough memory to decode; why each
// image that is not a disk is not one, in plain words and then, indented, as the listing gives
// it; and which images are cut off, or that the capture is. For a reader of Japanese each sentence
// comes in Japanese (UTF-8), then in English. A script gets no lines.
std::vector<std::string> plainVerdict(const FileFacts& facts, Reader reader);

// The verdict on a file of several that could not be opened, with the reason.
std::vector<std::string> notOpenedVerdict(const std::string& reason, Reader reader);

// The verdict on each disk of a run with its dumps combined, one sentence a line: "Disk A, 2
// dumps combined: all 10 files whole." or "...: 1 of 10 files not whole: MA100 (track 71 sector
// 1 missing)." naming the sectors no dump gave good; "Disk B, one dump: ..." for a disk dumped
// once. In Japanese then English for a reader of Japanese; in English for any other reader, a
// script too.
std::vector<std::string> combinedVerdict(const std::vector<CombinedDisk>& disks, Reader reader);

// A file's verdict, kept for the end of the report: its name as the reader is shown it, and its
// lines.
struct FileVerdict {
  std::string name;
  std::vector<std::string> lines;
};

// What closes a person's report, a line each: the verdict on each file, headed by its name and
// indented when there are several, then `combined`, the verdict on the disks of the run.
std::vector<std::string> closingVerdict(const std::vector<FileVerdict>& files,
                                        const std::vector<std::string>& combined);

// The words that close every front end's run, for a person: whether the set is all there, each
// file not whole in plain words, and which tracks to dump again, to give both dumps to marlsplit
// together; in Japanese then English for a reader of Japanese. A script gets none.
std::vector<std::string> closingWords(const run::Outcome& outcome, Reader reader);
