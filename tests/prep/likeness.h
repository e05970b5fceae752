// Whether two pictures of one plot look alike: the ink of each (every pixel
// not of the picture's commonest colour) is cropped to its box, both are
// scaled to one size, and each ink pixel of one must have ink of the other
// within a tolerance of a pixel or two.
#ifndef HPGL_TESTS_PREP_LIKENESS_H
#define HPGL_TESTS_PREP_LIKENESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace likeness {

struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> ink;  // row by row, 1 where there is ink

    bool at(int x, int y) const { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
    long count() const;
};

// The ink of a PNG file; false, with `error` set, when it can't be read.
bool load(const std::string &png, Mask &mask, std::string &error);

// The ink cropped to its box (an empty mask when there is none).
Mask crop(const Mask &m);

// Scaled to width x height: a pixel is ink when any pixel of the source
// falling into it is, so thin lines survive a reduction.
Mask scale(const Mask &m, int width, int height);

struct Result {
    double aspect_reference = 0, aspect_candidate = 0;  // width / height of the ink boxes
    double reference_covered = 0;                       // part of the reference's ink with candidate ink near it
    double candidate_covered = 0;                       // and the other way round
    int width = 0, height = 0;                          // the size both were scaled to
    Mask reference, candidate;                          // cropped and scaled
};

// Crops both, scales them to the reference's shape with the longer side at
// most `size` pixels (and no larger than either crop), and measures the
// coverage within `tolerance` pixels.
Result compare(const Mask &reference, const Mask &candidate, int size, int tolerance);

// Where a candidate picture's pixel (x, y) lies in the reference picture:
// (scale * x + dx, scale * y + dy), both pictures drawn isotropically.
struct Placement {
    double scale = 1, dx = 0, dy = 0;
    double cost = 0;  // mean distance in pixels (capped) of the candidate's ink to the reference's
};

// The placement that lays the candidate's ink best onto the reference's
// (chamfer matching: each candidate ink pixel's distance to the nearest
// reference ink, averaged, minimised over scale and offset). The candidate
// is assumed to hold part of the reference's ink (a drawing without its
// text), so it lies within the reference's ink box at a scale of at least
// half the largest that fits.
Placement place(const Mask &reference, const Mask &candidate);

struct PlacedResult {
    Placement placement;
    double drawing_near = 0;    // part of the drawing's ink within `tolerance` of reference ink
    double text_near = 0;       // part of the text's ink within `text_tolerance` of reference ink
    double reference_near = 0;  // part of the reference's ink within `text_tolerance` of candidate ink
    long drawing_ink = 0, text_ink = 0;
    Mask reference, candidate;  // the reference, and the whole candidate laid onto it
};

// A candidate with text kept as text: `drawing` is its picture without the
// text, `whole` with it. The drawing is placed onto the reference (the whole
// picture is, when it is all text), and then measured (within `tolerance`
// pixels; no drawing lies off), and the text and the reference (each within
// `text_tolerance`: text in another font lies near, not on, hp2xx's
// strokes).
PlacedResult compare_placed(const Mask &reference, const Mask &drawing, const Mask &whole, int tolerance,
                            int text_tolerance);

// Writes the two scaled pictures side by side and, third, their overlay:
// black where both have ink, red where only the reference has, blue where
// only the candidate has.
bool write_side_by_side(const Result &r, const std::string &png);
bool write_side_by_side(const PlacedResult &r, const std::string &png);

}  // namespace likeness

#endif
