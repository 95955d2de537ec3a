#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "cutter/damage.h"
#include "flux/flux_images.h"

// What the revolutions of a flux capture read, capture track by capture track, for d88probe: the
// sectors each revolution found, with the status of their CRCs; the data rate found and how long
// each revolution lasted; and for each sector, which revolutions read it good and which bad, and
// whether its reads differ from one revolution to the next, as a weak bit or worn media gives.

// A sector as one revolution read it: its ID and the status it was given (images/disk_images.h).
struct SectorSeen {
  unsigned char id[4];
  std::int32_t status;
};

struct RevolutionRead {
  mfm::Timing timing;
  std::vector<SectorSeen> sectors;  // in the order they passed the head
};

// Some revolutions of a capture: bit k for revolution index k.
using Revolutions = std::bitset<FluxImages::maxRevolutions>;

// A sector of a capture track over every revolution: a bit for each revolution that read it good,
// and for each that read it with an error, the first such error's status; and whether its good
// reads, or its bad ones, do not all give the same bytes: good reads that differ are a conflict,
// bad reads that differ the mark of a weak bit or of worn media.
struct CaptureSector {
  unsigned char id[4];
  Revolutions goodIn;
  Revolutions badIn;
  std::int32_t badStatus = 0;
  bool goodReadsDiffer = false;
  bool badReadsDiffer = false;

  // The sector as the cut names it: the track index of its ID (C x 2 + H) and its R.
  SectorGap place() const { return {id[0] * 2 + id[1], id[2], 0, 0, SectorState::whole, 0}; }
};

struct CaptureTrack {
  std::int32_t entry = 0;  // the capture track, cylinder x 2 + head as the file numbers it
  std::vector<RevolutionRead> revolutions;
  std::vector<CaptureSector> sectors;  // in the order first found

  // A bit for each revolution read.
  Revolutions revolutionsRead() const;
  // The revolutions read that did not find `sector`.
  Revolutions notFoundIn(const CaptureSector& sector) const {
    return revolutionsRead() & ~(sector.goodIn | sector.badIn);
  }
  // Whether every revolution read `sector` good, and alike.
  bool isSteady(const CaptureSector& sector) const;
};

struct CaptureFacts {
  std::int32_t revolutions = 0;
  std::vector<CaptureTrack> tracks;       // the capture tracks some revolution found a sector on
  std::vector<std::int32_t> emptyTracks;  // those the file holds with no sector in any
  // The lowest and highest data rate found (bits a second) and revolution length (milliseconds)
  // among the revolutions that tell; 0 when none does.
  double lowestRate = 0.0;
  double highestRate = 0.0;
  double shortestRevolution = 0.0;
  double longestRevolution = 0.0;
  // Whether the revolutions were read only in part: a file whose tracks point at the same flux
  // again and again is read in time linear in its size.
  bool readInPart = false;
  bool failsItsChecksum = false;  // the file was damaged after it was written
  CaptureExtent extent;           // how much of what its table lists the file holds

  // The sectors every revolution read good, some did, and none did, over every capture track.
  std::int32_t sectorsGoodInAll() const;
  std::int32_t sectorsGoodInSome() const;
  std::int32_t sectorsGoodInNone() const;
};

// The revolutions of `revolutions`, counted from 1 as capture programs count them.
std::vector<std::int32_t> revolutionNumbers(const Revolutions& revolutions);

// Reads every revolution of every capture track of `capture`.
CaptureFacts captureFactsOf(FluxImages& capture);
