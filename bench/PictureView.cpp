/*
 * Viewed shows a corpus picture as a smaller camera, a mirror or a tilted hand would. It reduces
 * the picture by area averaging first, then mirrors it left to right, then turns it. Turns by
 * multiples of 90 degrees move pixels exactly; other angles are resampled bilinearly onto a larger
 * canvas filled with the border's mean colour. The helpers unpack each pixel into three doubles
 * and pack it back, so averages and blends are worked out per channel. Describe names the settings
 * for the table headings.
 */
#include "bench/PictureView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace vornak::bench {

namespace {

using TColour = std::array<double, 3>;

TColour Channels(uint32_t colour) {
  return {static_cast<double>(colour & 0xFF), static_cast<double>((colour >> 8) & 0xFF),
          static_cast<double>((colour >> 16) & 0xFF)};
}

uint32_t Pack(const TColour& c) {
  // Averaged or blended channels are rounded to the nearest level and clamped to 0..255 before
  // packing.
  auto level = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return TBitmap::Rgb(level(c[0]), level(c[1]), level(c[2]));
}

// The share of source cell [i, i + 1) that target cell [j * scale,
// (j + 1) * scale) covers.
double Overlap(int32_t i, int32_t j, double scale) {
  // Zero when the cells do not meet. For example, i = 3, j = 1 and scale 2.5 give target [2.5,
  // 5.0), which holds all of [3, 4) for a weight of 1; i = 2 gives min(3, 5) - max(2, 2.5) = 0.5.
  return std::max(0.0,
                  std::min(i + 1.0, (j + 1) * scale) - std::max(static_cast<double>(i), j * scale));
}

// Each target pixel the mean of the source area it covers, so that a
// reduced photograph looks as a camera of fewer pixels would take it.
TBitmap Reduced(const TBitmap& picture, int32_t longSide) {
  const int32_t w = picture.Width(), h = picture.Height();
  const int32_t longest = std::max(w, h);
  // A LongSide of zero or less, or a picture that already fits, comes back unchanged.
  if (longSide <= 0 || longest <= longSide) return picture;
  const double scale = static_cast<double>(longest) / longSide;
  // For example, 4000 x 3000 with long side 1000 gives scale 4 and a target of 1000 x 750.
  const int32_t tw = std::max(1, static_cast<int32_t>(std::lround(w / scale)));
  const int32_t th = std::max(1, static_cast<int32_t>(std::lround(h / scale)));
  // The scales are worked out again from the rounded target size so that the target cells tile the
  // source exactly. Because tw is at most w, sx is at least 1.
  const double sx = static_cast<double>(w) / tw, sy = static_cast<double>(h) / th;
  TBitmap result(tw, th);
  std::vector<TColour> row(static_cast<size_t>(tw)), sum(static_cast<size_t>(tw));
  for (int32_t ty = 0; ty < th; ++ty) {
    std::fill(sum.begin(), sum.end(), TColour{});
    const auto y0 = static_cast<int32_t>(std::floor(ty * sy));
    const int32_t y1 = std::min(h, static_cast<int32_t>(std::ceil((ty + 1) * sy)));
    for (int32_t y = y0; y < y1; ++y) {
      const double wy = Overlap(y, ty, sy);
      if (wy <= 0) continue;
      std::fill(row.begin(), row.end(), TColour{});
      const uint32_t* source = picture.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        const TColour c = Channels(source[x]);
        const auto first = static_cast<int32_t>(x / sx);
        // A source column one pixel wide meets at most two target columns, since sx >= 1. Checking
        // one column either side of x / sx absorbs rounding, and Overlap weighs the extra column
        // at zero.
        for (int32_t tx = std::max(0, first - 1); tx <= std::min(tw - 1, first + 1); ++tx) {
          const double wx = Overlap(x, tx, sx);
          for (size_t k = 0; k < 3; ++k) row[static_cast<size_t>(tx)][k] += wx * c[k];
        }
      }
      for (size_t tx = 0; tx < row.size(); ++tx)
        for (size_t k = 0; k < 3; ++k) sum[tx][k] += wy * row[tx][k];
    }
    for (int32_t tx = 0; tx < tw; ++tx) {
      TColour c = sum[static_cast<size_t>(tx)];
      // The weights of a full target cell add up to its area sx * sy. With scale 2, for example,
      // four pixels of weight 1 are summed and divided by 4.
      for (double& v : c) v /= sx * sy;
      result.SetPixel(tx, ty, Pack(c));
    }
  }
  return result;
}

TBitmap Mirrored(const TBitmap& picture) {
  TBitmap result(picture.Width(), picture.Height());
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      result.SetPixel(picture.Width() - 1 - x, y, picture.Pixel(x, y));
  return result;
}

TBitmap QuarterTurned(const TBitmap& picture, int32_t quarters) {
  const int32_t w = picture.Width(), h = picture.Height();
  TBitmap result(quarters % 2 == 0 ? w : h, quarters % 2 == 0 ? h : w);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = picture.Pixel(x, y);
      // Clockwise: the top-left source pixel lands at the top right of an h-wide result. Viewed
      // passes only 1, 2 or 3.
      if (quarters == 1) result.SetPixel(h - 1 - y, x, c);
      if (quarters == 2) result.SetPixel(w - 1 - x, h - 1 - y, c);
      if (quarters == 3) result.SetPixel(y, w - 1 - x, c);
    }
  return result;
}

TColour BorderMean(const TBitmap& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  TColour sum{};
  int64_t count = 0;
  auto add = [&](int32_t x, int32_t y) {
    const TColour c = Channels(picture.Pixel(x, y));
    for (size_t k = 0; k < 3; ++k) sum[k] += c[k];
    ++count;
  };
  for (int32_t x = 0; x < w; ++x) add(x, 0), add(x, h - 1);
  for (int32_t y = 1; y + 1 < h; ++y) add(0, y), add(w - 1, y);
  for (double& v : sum) v /= static_cast<double>(std::max<int64_t>(count, 1));
  return sum;
}

TBitmap Turned(const TBitmap& picture, double degrees) {
  const int32_t w = picture.Width(), h = picture.Height();
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  // The bounding box of the turned picture. For 100 x 50 at 30 degrees, 86.6 + 25 rounds up to 112
  // wide and 50 + 43.3 to 94 high.
  const auto tw = static_cast<int32_t>(std::ceil(w * std::fabs(c) + h * std::fabs(s)));
  const auto th = static_cast<int32_t>(std::ceil(w * std::fabs(s) + h * std::fabs(c)));
  TBitmap result(tw, th, Pack(BorderMean(picture)));
  for (int32_t y = 0; y < th; ++y)
    for (int32_t x = 0; x < tw; ++x) {
      // Back from the target pixel's centre to the source's, turned the
      // other way.
      const double dx = x + 0.5 - tw / 2.0, dy = y + 0.5 - th / 2.0;
      // The inverse rotation about both centres. With y pointing down, a positive angle shows the
      // picture turned clockwise.
      const double fx = c * dx + s * dy + w / 2.0 - 0.5, fy = -s * dx + c * dy + h / 2.0 - 0.5;
      const auto x0 = static_cast<int32_t>(std::floor(fx)),
                 y0 = static_cast<int32_t>(std::floor(fy));
      // Points whose 2 x 2 neighbourhood leaves the source keep the border-mean fill, including a
      // fringe along the source's last row and column.
      if (x0 < 0 || y0 < 0 || x0 + 1 >= w || y0 + 1 >= h) continue;
      // The bilinear weights (1 - u)(1 - v), u(1 - v), (1 - u)v and uv add up to 1.
      const double u = fx - x0, v = fy - y0;
      TColour mixed{};
      const std::array<std::pair<TColour, double>, 4> corners = {
          std::pair{Channels(picture.Pixel(x0, y0)), (1 - u) * (1 - v)},
          std::pair{Channels(picture.Pixel(x0 + 1, y0)), u * (1 - v)},
          std::pair{Channels(picture.Pixel(x0, y0 + 1)), (1 - u) * v},
          std::pair{Channels(picture.Pixel(x0 + 1, y0 + 1)), u * v}};
      for (const auto& [colour, weight] : corners)
        for (size_t k = 0; k < 3; ++k) mixed[k] += weight * colour[k];
      result.SetPixel(x, y, Pack(mixed));
    }
  return result;
}

}  // namespace

std::string TPictureView::Describe() const {
  if (Plain()) return "as taken";
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (LongSide > 0) add("long side " + std::to_string(LongSide));
  if (Mirror) add("mirrored");
  // Degrees is printed as given, so 390 reads "turned 390 degrees" though the picture is turned by
  // 30.
  if (Degrees % 360 != 0) add("turned " + std::to_string(Degrees) + " degrees");
  return text;
}

TBitmap Viewed(const TBitmap& picture, const TPictureView& view) {
  if (picture.Width() < 1 || picture.Height() < 1) return picture;
  // Reducing first leaves fewer pixels for the mirror and the turn. The mirror comes before the
  // turn because the two do not commute.
  TBitmap result = Reduced(picture, view.LongSide);
  if (view.Mirror) result = Mirrored(result);
  // Brings any angle into 0..359. For example, -90 gives ((-90) + 360) % 360 = 270, three quarter
  // turns.
  const int32_t degrees = ((view.Degrees % 360) + 360) % 360;
  if (degrees % 90 == 0) {
    if (degrees != 0) result = QuarterTurned(result, degrees / 90);
  } else {
    result = Turned(result, degrees);
  }
  return result;
}

}  // namespace vornak::bench
