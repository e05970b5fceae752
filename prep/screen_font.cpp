#include "screen_font.h"

#include <algorithm>
#include <cmath>

namespace prep {

namespace {

// Helvetica's advance widths, thousandths of the em, for the bytes 32 to 126.
constexpr short kAscii[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  //  !"#$%&'()*+,-./
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0-9 :;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @A-O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P-Z [\]^_
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `a-o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p-z {|}~
};

// The upper half (160 to 255): most letters are as wide as their base letter.
constexpr short kLatin1[96] = {
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

}  // namespace

double ScreenFont::width(std::string_view text) const
{
  double w = 0;
  for (const char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    int m = 556;
    if (b >= 32 && b <= 126)
      m = kAscii[b - 32];
    else if (b >= 160)
      m = kLatin1[b - 160];
    // A bitmap font rounds each character to whole pixels.
    w += std::round(m * pixels / 1000.0);
  }
  return w;
}

ScreenFont screen_font(int width, int height)
{
  const int side = std::min(width, height);
  if (side < 200)
    return {10};
  if (side < 700)
    return {12};
  if (side < 800)
    return {14};
  return {18};
}

}  // namespace prep
