#pragma once

#include <string>
#include <vector>

#include "probe/file_facts.h"
#include "probe/plain_verdict.h"

// What d88probe shows of one input in words, from its facts: every image the scan finds (a run
// of copies of one empty image on one line), whether marlsplit would recognise it or why not
// (for a person in plain words first), which of its files the image does not hold whole, the
// sector IDs of every track when they are asked for, and notes on the scan. The plain verdict
// on the input is the caller's to show, after the listings.
void printListing(FileProbe& probe, Reader reader);

// The notes on the scan of the whole file, in words: images that run past its end or repeat
// themselves, images past 2 GiB that are not read, a capture that fails its checksum or whose
// revolutions are not all read, no image at all, images beyond the 64 that are read, bytes after
// the last image.
std::vector<std::string> scanNotesInWords(const FileFacts& facts);

// A sector of a capture track that not every revolution read good and alike, in words: "track 71
// sector 1: good in revolution 2; a data CRC error in revolutions 1 and 3".
std::string captureSectorInWords(const CaptureTrack& track, const CaptureSector& sector);

// What a capture's revolutions read, in words: how many capture tracks hold sectors, at what data
// rate and speed; and how many of their sectors every revolution read good, some did, and none did.
std::string captureInWords(const CaptureFacts& capture);
std::string captureSectorsInWords(const CaptureFacts& capture);

// Whether the input of `facts` was read in full; when it was not, says so on standard error:
// "d88probe: cannot read PATH: REASON", the path as `reader` is shown it.
bool checkReadInFull(const FileFacts& facts, Reader reader);

// Printable ASCII as it is; any other byte, and the quote and backslash, escaped, so that a
// Shift_JIS name or a UTF-8 path cannot garble a reader that shows bytes as they are.
std::string escaped(const char* text);

// A path (UTF-8, as given) as `reader` is shown it: escaped for a script; for a person as given,
// backslashes and quotes included, each byte that is no printable character escaped.
std::string shownPath(const std::string& path, Reader reader);
