// Stroke-font labels: where the strokes of each character land for a given
// frame (cell origin, advance, width, cap height with slant).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/interpret/stroke_text.h"

namespace {

using prep::CharFrame;
using prep::Vec;
using Strokes = std::vector<std::vector<Vec>>;

Strokes strokes(std::string_view text, const CharFrame &frame)
{
    Strokes out;
    prep::stroke_text(text, frame, [&](const std::vector<Vec> &line) { out.push_back(line); });
    return out;
}

// Upright text along +x: cells 45 apart, characters 30 wide, caps 42 high.
CharFrame upright(Vec origin = {100, 200})
{
    CharFrame f;
    f.origin = origin;
    f.advance = {45, 0};
    f.width = {30, 0};
    f.height = {0, 42};
    return f;
}

void expect_same(const Strokes &got, const Strokes &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << "stroke " << i;
        for (size_t j = 0; j < got[i].size(); ++j) {
            EXPECT_NEAR(got[i][j].x, want[i][j].x, 1e-9) << "stroke " << i << " point " << j;
            EXPECT_NEAR(got[i][j].y, want[i][j].y, 1e-9) << "stroke " << i << " point " << j;
        }
    }
}

Strokes moved(Strokes s, Vec by)
{
    for (auto &line : s)
        for (Vec &p : line)
            p = {p.x + by.x, p.y + by.y};
    return s;
}

TEST(StrokeText, FontIsInstalled)
{
    EXPECT_TRUE(prep::stroke_font_available());
}

// A stick H fills its character: two stems the full cap height at the
// edges of the width, and the bar across just above the middle.
TEST(StrokeText, CapitalHFillsItsCharacter)
{
    const Strokes h = strokes("H", upright());
    ASSERT_EQ(h.size(), 3u);
    expect_same({h[0], h[1]}, {{{100, 242}, {100, 200}}, {{130, 242}, {130, 200}}});
    ASSERT_EQ(h[2].size(), 2u);
    EXPECT_NEAR(h[2][0].x, 100, 1e-9);
    EXPECT_NEAR(h[2][1].x, 130, 1e-9);
    EXPECT_NEAR(h[2][0].y, h[2][1].y, 1e-9);
    EXPECT_GT(h[2][0].y, 221);
    EXPECT_LT(h[2][0].y, 223);
}

// Each further character is one advance on; blanks and glyphless bytes take
// their cell, control bytes (C0, DEL, C1) take none.
TEST(StrokeText, CharactersAdvanceOneCellEach)
{
    const Strokes h = strokes("H", upright());
    struct Case {
        const char *text;
        int cell_of_second_h;
    } cases[] = {
        {"HH", 1},
        {"H H", 2},
        {"H  H", 3},
        {"H\xA4H", 2},              // the currency sign has no glyph
        {"H\x03\x01\x1b\x7fH", 1},  // C0 and DEL
        {"H\x85\x9fH", 1},          // C1
        {"H\xA0H", 2},              // no-break space
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Strokes got = strokes(c.text, upright());
        ASSERT_EQ(got.size(), 6u);
        expect_same({got.begin(), got.begin() + 3}, h);
        expect_same({got.begin() + 3, got.end()}, moved(h, {45.0 * c.cell_of_second_h, 0}));
    }
}

TEST(StrokeText, BlanksAndControlsDrawNothing)
{
    EXPECT_TRUE(strokes("   \t\r\n\x03\x7f\x80\xa0", upright()).empty());
    EXPECT_TRUE(strokes("", upright()).empty());
}

// Every printable byte's strokes lie inside its own cell: across within the
// character's width, up from a third of the cap height below the baseline to
// 1.2 times it. Letters and digits draw something; each stroke has two
// points at least.
TEST(StrokeText, EveryGlyphLandsInsideItsCell)
{
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x7F || (b >= 0x80 && b < 0xA0))
            continue;
        SCOPED_TRACE(b);
        const std::string text = std::string("HH") + char(b);
        const Strokes all = strokes(text, upright({0, 0}));
        ASSERT_GE(all.size(), 6u);
        const Strokes mine(all.begin() + 6, all.end());
        for (const auto &line : mine) {
            ASSERT_GE(line.size(), 2u);
            for (const Vec &p : line) {
                EXPECT_GE(p.x, 90 - 1e-9);
                EXPECT_LE(p.x, 120 + 1e-9);
                EXPECT_GE(p.y, -14 - 1e-9);
                EXPECT_LE(p.y, 50.4 + 1e-9);
            }
        }
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (alnum) {
            EXPECT_FALSE(mine.empty());
        }
    }
}

TEST(StrokeText, AccentedLettersAreTheirBaseLetters)
{
    const struct {
        const char *accented, *base;
    } cases[] = {{"\xE9", "e"}, {"\xC4", "A"}, {"\xF1", "n"}, {"\xFC\xDF", "us"}, {"\xC7", "C"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        expect_same(strokes(c.accented, upright()), strokes(c.base, upright()));
    }
}

// Descenders go below the baseline, capitals do not.
TEST(StrokeText, DescendersGoBelowTheBaseline)
{
    auto lowest = [](const Strokes &s) {
        double y = 1e9;
        for (const auto &line : s)
            for (const Vec &p : line)
                y = std::min(y, p.y);
        return y;
    };
    EXPECT_NEAR(lowest(strokes("HELLO", upright())), 200, 1e-9);
    EXPECT_LT(lowest(strokes("g", upright())), 200 - 42 * 0.25);
    EXPECT_LT(lowest(strokes("p", upright())), 200 - 42 * 0.25);
}

// A frame turned, mirrored or slanted carries every point with it: each
// point is origin + a * width + b * height for the same a and b as upright.
TEST(StrokeText, DirectionSlantAndMirrorFollowTheFrame)
{
    const std::string text = "Ag|1";
    const Strokes base = strokes(text, upright({0, 0}));
    const double w = 30, h = 42;  // upright: x = a * w + cell * 45, y = b * h
    struct Case {
        const char *name;
        CharFrame frame;
    } cases[] = {
        {"turned 90 degrees", {{10, 20}, {0, 45}, {0, 30}, {-42, 0}}},
        {"turned 30 degrees",
         {{-5, 7},
          {45 * std::cos(0.5236), 45 * std::sin(0.5236)},
          {30 * std::cos(0.5236), 30 * std::sin(0.5236)},
          {-42 * std::sin(0.5236), 42 * std::cos(0.5236)}}},
        {"slanted right by 0.5", {{0, 0}, {45, 0}, {30, 0}, {21, 42}}},
        {"mirrored", {{0, 0}, {-45, 0}, {-30, 0}, {0, 42}}},
        {"upside down", {{0, 0}, {45, 0}, {30, 0}, {0, -42}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CharFrame &f = c.frame;
        Strokes want = base;
        for (auto &line : want) {
            for (Vec &p : line) {
                const double cell = std::floor((p.x + 7.5) / 45);  // glyphs stay within their width
                const double a = (p.x - 45 * cell) / w, b = p.y / h;
                p = {f.origin.x + cell * f.advance.x + a * f.width.x + b * f.height.x,
                     f.origin.y + cell * f.advance.y + a * f.width.y + b * f.height.y};
            }
        }
        expect_same(strokes(text, f), want);
    }
}

// The slant leans the stems: with a slant of 0.5 the top of H's left stem
// is half the cap height to the right of its foot.
TEST(StrokeText, SlantLeansTheStems)
{
    CharFrame f = upright();
    f.height = {21, 42};
    const Strokes h = strokes("H", f);
    ASSERT_EQ(h.size(), 3u);
    expect_same({h[0]}, {{{121, 242}, {100, 200}}});
}

}  // namespace
