#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz targets, one per way into a reader, each taking any bytes as a whole file and
// returning how many of the checks of what must hold failed on them: 0 when all held. Each runs
// in its own libFuzzer executable, which takes a failure for a crash; the regression test
// replays inputs through all.
namespace fuzzTargets {

// The scan and the recognition of every image, with selections outside the images.
int scanAndRecognise(const std::uint8_t* data, std::size_t size);

// The run over the first two images of the input, as the programs make it, into an output that
// keeps nothing. A first image whose identification byte is above the set is also cut as the
// disk that byte names modulo 7, so that every catalogue is reached.
int cutOneImage(const std::uint8_t* data, std::size_t size);

// The sector-ID listing of every track of the first image, and reads outside the usual sizes.
int listSectors(const std::uint8_t* data, std::size_t size);

// The ImageDisk reader: the sector-ID listing of every track, each listed sector of a few tracks
// read twice at several lengths, and the run over the input as the programs make it.
int readImageDisk(const std::uint8_t* data, std::size_t size);

// The zip reader: the directory read, every disk image inflated and checked against what the
// directory declares of it.
int readZip(const std::uint8_t* data, std::size_t size);
// The flux readers, SuperCard Pro and HFE alike: the sector-ID listing of every track index in
// the first revolution, the sectors of a few tracks read twice at several lengths, and the run
// over the input's first two revolutions as the programs make it.
int readFluxCapture(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzTargets
