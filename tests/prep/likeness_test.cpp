// The likeness measure itself: one drawing at another size, place and colour
// is alike; a drawing with a part missing or added, or of another shape, is
// not.

#include <gtest/gtest.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "likeness.h"
#include "scratch_files.h"

namespace {

struct Drawing {
    int canvas_w = 400, canvas_h = 300;
    double background[3] = {1, 1, 1};
    double ink[3] = {0, 0, 0};
    double x = 20, y = 30, scale = 1;  // where the 200 x 120 drawing goes, and how large
    double stretch_x = 1;              // extra horizontal scale
    bool diagonal = true;              // the frame's diagonal
    bool extra = false;                // a second circle beside the first
};

// A directory of this run's pictures, removed at exit.
std::string scratch()
{
    return scratch_dir();
}

// A 200 x 120 frame with a circle and (optionally) its diagonal, in
// one-pixel aliased lines as the X server draws them.
std::string draw(const Drawing &d, const std::string &name)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, d.canvas_w, d.canvas_h);
    cairo_t *cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, d.background[0], d.background[1], d.background[2]);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, d.ink[0], d.ink[1], d.ink[2]);
    cairo_set_line_width(cr, 1);
    auto X = [&](double x) { return d.x + x * d.scale * d.stretch_x + 0.5; };
    auto Y = [&](double y) { return d.y + y * d.scale + 0.5; };
    cairo_rectangle(cr, X(0), Y(0), X(200) - X(0), Y(120) - Y(0));
    cairo_stroke(cr);
    if (d.diagonal) {
        cairo_move_to(cr, X(0), Y(0));
        cairo_line_to(cr, X(200), Y(120));
        cairo_stroke(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, X(60), Y(60), 30 * d.scale, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (d.extra) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, X(150), Y(40), 25 * d.scale, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    const std::string path = scratch() + "/" + name + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    return path;
}

likeness::Mask ink(const std::string &png)
{
    likeness::Mask m;
    std::string error;
    EXPECT_TRUE(likeness::load(png, m, error)) << error;
    return m;
}

likeness::Result compare(const Drawing &reference, const Drawing &candidate)
{
    return likeness::compare(ink(draw(reference, "reference")), ink(draw(candidate, "candidate")), 400, 2);
}

TEST(Likeness, InkIsEverythingButTheBackground)
{
    Drawing d;
    d.background[0] = 0.8, d.background[1] = 0.8, d.background[2] = 0.8;
    d.ink[0] = 1, d.ink[1] = 0, d.ink[2] = 0;
    const likeness::Mask m = likeness::crop(ink(draw(d, "grey")));
    EXPECT_EQ(m.width, 201);
    EXPECT_EQ(m.height, 121);
    EXPECT_TRUE(m.at(0, 0));
    EXPECT_TRUE(m.at(200, 120));
    EXPECT_FALSE(m.at(100, 10));  // inside the frame, above the diagonal
}

TEST(Likeness, SameDrawingElsewhereLargerInAnotherColourIsAlike)
{
    Drawing reference;
    Drawing candidate;
    candidate.canvas_w = 800, candidate.canvas_h = 520;
    candidate.x = 150, candidate.y = 90, candidate.scale = 2.3;
    candidate.ink[0] = 0.9, candidate.ink[1] = 0.1, candidate.ink[2] = 0.1;
    const likeness::Result r = compare(reference, candidate);
    EXPECT_NEAR(r.aspect_candidate / r.aspect_reference, 1, 0.02);
    EXPECT_GE(r.reference_covered, 0.98);
    EXPECT_GE(r.candidate_covered, 0.98);
}

TEST(Likeness, MissingPartIsNotAlike)
{
    Drawing without;
    without.diagonal = false;
    const likeness::Result r = compare(Drawing{}, without);
    EXPECT_LT(r.reference_covered, 0.9);
    EXPECT_GE(r.candidate_covered, 0.98);
}

TEST(Likeness, AddedPartIsNotAlike)
{
    Drawing with;
    with.extra = true;
    const likeness::Result r = compare(Drawing{}, with);
    EXPECT_GE(r.reference_covered, 0.98);
    EXPECT_LT(r.candidate_covered, 0.9);
}

TEST(Likeness, OtherShapeShowsInTheAspect)
{
    Drawing wide;
    wide.stretch_x = 1.3;
    const likeness::Result r = compare(Drawing{}, wide);
    EXPECT_NEAR(r.aspect_candidate / r.aspect_reference, 1.3, 0.02);
}

TEST(Likeness, ShiftedByMoreThanTheToleranceIsNotAlike)
{
    // The circle alone moved by 6 of the 200 units: more than 2 pixels at
    // the compared size.
    Drawing a, b;
    a.diagonal = b.diagonal = false;
    const likeness::Mask ref = ink(draw(a, "a"));
    likeness::Mask moved = ink(draw(b, "b"));
    likeness::Mask shifted = moved;
    for (int y = 0; y < moved.height; ++y)
        for (int x = 0; x < moved.width; ++x)
            shifted.ink[std::size_t(y) * moved.width + x] =
                x >= 45 && x <= 115 ? (x >= 6 && moved.at(x - 6, y)) : moved.at(x, y);
    const likeness::Result r = likeness::compare(ref, shifted, 400, 2);
    EXPECT_LT(r.reference_covered, 0.9);
}

// A drawing without its text is found in a picture of it with the text, at
// another size and place: reference pixel = 1.5 * candidate pixel + offset.
TEST(Likeness, DrawingIsPlacedOntoThePictureWithText)
{
    Drawing ref;
    ref.canvas_w = 500, ref.canvas_h = 300;
    ref.x = 50, ref.y = 10, ref.scale = 1.5;
    ref.extra = true;  // stands for text the candidate's drawing lacks
    Drawing cand;      // at (20, 30), scale 1
    const likeness::Mask r = ink(draw(ref, "with-text")), c = ink(draw(cand, "drawing"));
    const likeness::Placement p = likeness::place(r, c);
    EXPECT_NEAR(p.scale, 1.5, 0.03);
    EXPECT_NEAR(p.scale * 20.5 + p.dx, 50.5, 2);  // the frame's corner lands on the frame's corner
    EXPECT_NEAR(p.scale * 30.5 + p.dy, 10.5, 2);
    const likeness::PlacedResult placed = likeness::compare_placed(r, c, c, 2, 12);
    EXPECT_GE(placed.drawing_near, 0.95);
    EXPECT_EQ(placed.text_ink, 0);
    EXPECT_LT(placed.reference_near, 0.95) << "the reference's extra circle has no candidate ink near it";
}

// A picture that is all text has no drawing to be placed by: its text is
// placed, and measured as text.
TEST(Likeness, TextAloneIsPlacedByItself)
{
    Drawing ref;
    ref.canvas_w = 500, ref.canvas_h = 300;
    ref.x = 50, ref.y = 10, ref.scale = 1.5;
    Drawing cand;  // all of it text, at (20, 30), scale 1
    const likeness::Mask r = ink(draw(ref, "labels")), whole = ink(draw(cand, "labels-as-text"));
    likeness::Mask nothing = whole;
    std::fill(nothing.ink.begin(), nothing.ink.end(), 0);
    const likeness::PlacedResult placed = likeness::compare_placed(r, nothing, whole, 2, 12);
    EXPECT_NEAR(placed.placement.scale, 1.5, 0.03);
    EXPECT_NEAR(placed.placement.scale * 20.5 + placed.placement.dx, 50.5, 2);
    EXPECT_NEAR(placed.placement.scale * 30.5 + placed.placement.dy, 10.5, 2);
    EXPECT_EQ(placed.drawing_ink, 0);
    EXPECT_GT(placed.text_ink, 0);
    EXPECT_GE(placed.text_near, 0.95);
    EXPECT_GE(placed.reference_near, 0.95);
}

TEST(Likeness, UnreadableFileIsAnError)
{
    likeness::Mask m;
    std::string error;
    EXPECT_FALSE(likeness::load(scratch() + "/none.png", m, error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
}

}  // namespace
