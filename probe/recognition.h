#pragma once

#include <cstdint>
#include <string>

#include "d88_file.h"

// Whether an image is a disk of the set, and why not, in the words d88probe and the web page
// show: the same reasons wherever a user asks.
namespace recognition {

// For the selected image of `reader`: "disk A", or "no, " and why: "no track 79", "track 79 lies
// outside the image (offset N)", "no sector C 39 H 1 R 5 N 3 on track 79; it holds: ...",
// "sector C 39 H 1 R 5 N 3 is on track 79 but gives no data", "disk number N is above 7".
std::string ofSelectedImage(D88File& reader);

// Whether a track table entry of the selected image points inside it (0 marks no track).
bool isInsideImage(D88File& reader, std::int32_t offset);

// Whether the selected image is recognised as a disk (A to H).
bool isRecognised(D88File& reader);

// The IDs of the records of a track of the selected image, "C 0 H 0 R 1 N 3, ...", or
// "no records".
std::string trackIds(D88File& reader, std::int32_t track);

// The note on a file with no image at all: "no image: the file's N bytes are too few for an
// image header".
std::string noImage(std::int64_t fileLength);

}  // namespace recognition
