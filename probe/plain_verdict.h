#pragma once

#include <string>
#include <vector>

#include "probe/file_facts.h"

// Who reads the report: a script (a file or a pipe), which gets the listing alone, or a person,
// who gets a plain verdict on the file first, in English, or in Japanese then English.
enum class Reader { script, person, japanesePerson };

// The plain verdict on a file, one sentence a line (no line feed): which disks of the set it
// holds and whether each disk's files are whole (or which are not), or what it is when it holds
// none: an archive, a file with no image, a file of images none of which is a disk; and which
// images are cut off. For a reader of Japanese each sentence comes in Japanese (Shift_JIS), then
// in English. A script gets no lines.
std::vector<std::string> plainVerdict(const FileFacts& facts, Reader reader);

// The verdict on each disk of a run with its dumps combined, one sentence a line: "Disk A, 2
// dumps combined: all 10 files whole." or "...: 1 of 10 files not whole: MA100 (track 71 sector
// 1 missing)." naming the sectors no dump gave good. In Japanese then English for a reader of
// Japanese; in English for any other reader, a script too.
std::vector<std::string> combinedVerdict(const std::vector<CombinedDisk>& disks, Reader reader);
