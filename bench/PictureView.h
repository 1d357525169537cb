#pragma once

// A corpus picture seen otherwise than it was taken: reduced, turned,
// mirrored. The corpora are what the chain was tuned on; the same pictures
// at a camera's lower resolution or held another way round ask what it
// does with photographs it has never seen.
#include <cstdint>
#include <string>

#include "common/Types.h"

namespace vornak::bench {

struct TPictureView {
  // Longest side at most this many pixels, reduced by area averaging; 0
  // keeps the size.
  int32_t LongSide = 0;
  // Turned clockwise about the centre: quarter turns exactly, other angles
  // resampled bilinearly onto a picture that holds the whole, the corners
  // filled with the mean colour of the picture's border.
  int32_t Degrees = 0;
  // Mirrored left to right, before the turn.
  bool Mirror = false;

  bool Plain() const { return LongSide == 0 && Degrees % 360 == 0 && !Mirror; }
  // "as taken", or e.g. "long side 480, mirrored, turned 30 degrees".
  std::string Describe() const;
};

TBitmap Viewed(const TBitmap& picture, const TPictureView& view);

}  // namespace vornak::bench
