// PCL text drawn: each run of characters a label at the PCL cursor, on its
// baseline, in the selected font's size and pitch; a fixed-pitch font one
// pitch a character exactly, a proportional one in the stroke font's
// widths (and the report says so); the symbol sets drivers set text in.

#include <gtest/gtest.h>

extern "C" {
#include <hersheyfont.h>
}

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "command_text.h"
#include "prep/interpret/commands.h"
#include "prepared_plot.h"
#include "sink_recorder.h"

namespace {

using preptest::Plot;

#define ESC "\x1b"

constexpr double kInch = 1016;
constexpr double kFrameTop = 10 * kInch;  // portrait Letter's picture frame, from the top margin down

double page_y(double inches_down)
{
    return kFrameTop - (inches_down - 0.5) * kInch;
}

void run_bytes(Plot &plot, const std::string &bytes)
{
    preptest::run_pcl_job(plot.p, bytes);
}

// The cap height of a font of `points`: two thirds of it, as the stick font's.
double cap(double points)
{
    return points * 2 / 3 / 72 * kInch;
}

struct LabelCase {
    const char *what;
    std::string pcl;  // after ESC E
    std::vector<std::string> texts;
    double x, y;        // the first label's origin, inches across and down
    double advance;     // its characters' spacing, inches
    double cap_height;  // page units
};

TEST(PclText, RunsAreLabelsAtTheCursorInTheFontsSizeAndPitch)
{
    const LabelCase cases[] = {
        {"the default font: 10 characters an inch, 12 points", ESC "*p300x300YAB CD", {"AB CD"}, 1, 1.5, 0.1, cap(12)},
        {"a pitch of 12: 10 points", ESC "(s0p12H" ESC "*p300x300YAB", {"AB"}, 1, 1.5, 1 / 12.0, cap(10)},
        {"HMI spaces the characters, the pitch still sizes them",
         ESC "&k24H" ESC "*p300x300YAB",
         {"AB"},
         1,
         1.5,
         0.2,
         cap(12)},
        {"each line its own label", ESC "*p300x300YAB\r\nCD", {"AB", "CD"}, 1, 1.5, 0.1, cap(12)},
        {"blanks around a run are not part of it", ESC "*p300x300Y  AB  ", {"AB"}, 1.2, 1.5, 0.1, cap(12)},
        {"a run after a cursor move", ESC "*p300x300YAB" ESC "*p+60XCD", {"AB", "CD"}, 1, 1.5, 0.1, cap(12)},
        {"a move of a kern goes on in the run, as drivers set a word in pieces",
         ESC "*p300x300YAB" ESC "*p-3XC" ESC "(19UD" ESC "*p+3XE",
         {"ABCDE"},
         1,
         1.5,
         0.1,
         cap(12)},
        {"a line feed, a font or a new line ends the run",
         ESC "*p300x300YAB" ESC "(s1PCD" ESC "*p+0x+1YEF\nGH",
         {"AB", "CD", "EF", "GH"},
         1,
         1.5,
         0.1,
         cap(12)},
        {"the cursor pushed and popped",
         ESC "*p300x300Y" ESC "&f0S" ESC "*p900x900Y" ESC "&f1SAB",
         {"AB"},
         1,
         1.5,
         0.1,
         cap(12)},
        {"text on the first line of the page", "Hello", {"Hello"}, 0, 0.5 + 0.75 / 6, 0.1, cap(12)},
    };
    for (const LabelCase &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, ESC "E" + k.pcl);
        ASSERT_EQ(plot.sink.labels.size(), k.texts.size());
        for (std::size_t i = 0; i < k.texts.size(); ++i)
            EXPECT_EQ(plot.sink.labels[i].text, k.texts[i]);
        const prep::LabelLine &l = plot.sink.labels[0];
        EXPECT_EQ(preptest::point(l.frame.origin), preptest::point({k.x * kInch, page_y(k.y)}));
        EXPECT_EQ(preptest::point(l.anchor), preptest::point(l.frame.origin)) << "on the baseline, at the left";
        EXPECT_NEAR(l.frame.advance.x, k.advance * kInch, 1e-6);
        EXPECT_NEAR(l.frame.advance.y, 0, 1e-9);
        EXPECT_NEAR(l.frame.height.y, k.cap_height, 1e-6);
        EXPECT_EQ(plot.sink.calls.front(), "pen 0") << "black, the module's pen 0";
    }
    Plot second;
    run_bytes(second, ESC "E" ESC "*p300x300YAB" ESC "*p+60XCD");
    ASSERT_EQ(second.sink.labels.size(), 2u);
    EXPECT_NEAR(second.sink.labels[1].frame.origin.x, 1.4 * kInch, 1e-6) << "two characters and 60 dots on";
}

// The stroke font's advance of a text, in cap heights, from the font's own data.
double hershey_advance(const std::string &text)
{
    struct Free {
        void operator()(hershey_font *f) const { hershey_font_free(f); }
    };
    static const std::unique_ptr<hershey_font, Free> font(hershey_font_load("rowmans"));
    double sum = 0;
    for (const char c : text)
        sum += hershey_font_glyph(font.get(), static_cast<unsigned char>(c))->width / 21.0;
    return sum;
}

TEST(PclText, AProportionalFontIsSetInTheStrokeFontsWidthsAndTheReportSaysSo)
{
    // After "Hi" in a 10-point proportional font the cursor is the stroke
    // font's widths on: ESC%1B puts the pen there.
    Plot plot;
    run_bytes(plot, ESC "E" ESC "(s1p10V" ESC "*p300x300YHi" ESC "%1BSP1;PD;PR10,0;");
    ASSERT_EQ(plot.sink.labels.size(), 1u);
    EXPECT_NEAR(plot.sink.labels[0].frame.height.y, cap(10), 1e-6);
    ASSERT_EQ(plot.sink.segments.size(), 1u);
    EXPECT_NEAR(plot.sink.segments[0].first.x, kInch + hershey_advance("Hi") * cap(10), 0.01);
    EXPECT_EQ(plot.dropped("characters of PCL text in a proportional font (set in the stroke font's widths)"), 2);
    Plot fixed;
    run_bytes(fixed, ESC "E" ESC "*p300x300YHi");
    EXPECT_TRUE(fixed.tally.dropped().empty());
}

TEST(PclText, SymbolSetsAndStyle)
{
    struct Case {
        const char *what;
        std::string pcl;
        std::string text;
    };
    const Case cases[] = {
        {"Roman-8 by default", "caf\xc5", "caf\xe9"},
        {"Windows Latin 1: quotes", ESC "(19U\x93q\x94 \xe9", "\"q\" \xe9"},
        {"ISO Latin 1", ESC "(0N\xe9\x93x", "\xe9 x"},
        {"Desktop: the minus sign and ligatures",
         ESC "(7J\xc0"
             "a\xad"
             "b",
         "-afib"},
        {"a font chosen by its ID keeps the set", ESC "(19U" ESC "(3X\xe9", "\xe9"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Plot plot;
        run_bytes(plot, ESC "E" + k.pcl);
        ASSERT_EQ(plot.sink.labels.size(), 1u);
        EXPECT_EQ(plot.sink.labels[0].text, k.text);
    }
    Plot italic;
    run_bytes(italic, ESC "E" ESC "(s1SAb");
    ASSERT_EQ(italic.sink.labels.size(), 1u);
    EXPECT_GT(italic.sink.labels[0].frame.height.x, 0) << "slanted";
}

TEST(PclText, StrokedTextLiesInItsCells)
{
    // As strokes, each character of a fixed pitch inside its own cell.
    Plot plot(prep::TextMode::Strokes);
    run_bytes(plot, ESC "E" ESC "*p300x300YIII");
    ASSERT_FALSE(plot.sink.segments.empty());
    EXPECT_TRUE(plot.sink.labels.empty());
    for (const auto &[a, b] : plot.sink.segments) {
        EXPECT_GE(std::fmin(a.x, b.x), kInch - 0.01);
        EXPECT_LE(std::fmax(a.x, b.x), 1.3 * kInch + 0.01);
        EXPECT_GE(std::fmin(a.y, b.y), page_y(1.5) - 0.01);
        EXPECT_LE(std::fmax(a.y, b.y), page_y(1.5) + cap(12) + 0.01);
    }
}

TEST(PclText, StrokedProportionalTextCentresEachCharacterInItsCell)
{
    // In a proportional font each character's cell is the stroke font's
    // width of it: the narrow i between two m's is drawn in the middle of
    // its own cell, not against its right or left side.
    Plot plot(prep::TextMode::Strokes);
    run_bytes(plot, ESC "E" ESC "(s1p10V" ESC "*p300x300Ymim");
    ASSERT_FALSE(plot.sink.segments.empty());
    const double from = kInch + hershey_advance("m") * cap(10), to = kInch + hershey_advance("mi") * cap(10);
    double lo = 1e18, hi = -1e18;
    for (const auto &[a, b] : plot.sink.segments) {
        // The i's strokes: those wholly within its cell.
        if (std::fmin(a.x, b.x) > from + 0.01 && std::fmax(a.x, b.x) < to - 0.01) {
            lo = std::fmin(lo, std::fmin(a.x, b.x));
            hi = std::fmax(hi, std::fmax(a.x, b.x));
        }
    }
    ASSERT_LE(lo, hi) << "no stroke of the i within its cell";
    EXPECT_NEAR((lo + hi) / 2, (from + to) / 2, 0.5);
}

TEST(PclText, AScreenFontWiderThanThePlotsWordsDrawsThemAsStrokes)
{
    // Fitted to a window, a proportional font's words are written in the
    // screen font only where its letters are no wider than the plot's: a
    // screen font that would run the words together leaves them strokes.
    // The screen font sets the alphabet in about 0.88 of the stroke
    // font's width at the same cap height.
    struct Case {
        double plot_cap;  // the plot's cap height in the window, of the screen font's
        bool text;
    };
    for (const Case k : {Case{0.95, true}, Case{0.78, false}}) {
        SCOPED_TRACE(k.plot_cap);
        Plot plot(prep::TextMode::Auto);
        plot.p.screen = prep::ScreenFont{12};
        plot.p.screen_cap = plot.p.screen.cap_height();
        plot.p.text_scale = plot.p.screen_cap * k.plot_cap / cap(10);
        run_bytes(plot, ESC "E" ESC "(s1p10V" ESC "*p300x300Ywords");
        EXPECT_EQ(plot.sink.labels.size(), k.text ? 1u : 0u);
        EXPECT_EQ(plot.sink.segments.empty(), k.text);
    }
    // Both within the sizes a label is written as text at.
    EXPECT_GE(0.78, prep::kTextSizeLow);
}

TEST(PclText, AJobOfTextAloneIsAPlotOfText)
{
    const Prepared p =
        prepare_plot(ESC "E" ESC "*p300x300YA page of text\r\nand its second line\f" ESC "E", text_labels());
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NE(p.out.find("LBA page of text"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("LBand its second line"), std::string::npos);
}

}  // namespace
