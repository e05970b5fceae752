// The commands of the interpreter loop with the recording drawing library:
// labels, line types, pen selection, reset, UC, the end of a pass and the
// messages for tokens that are no command.

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace {

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------
// Labels

struct Text {
    int x, y;
    std::string text;
    bool operator==(const Text &) const = default;
};

void PrintTo(const Text &t, std::ostream *os)
{
    *os << "(" << t.x << "," << t.y << ",\"" << t.text << "\")";
}

struct LabelCase {
    const char *source;
    std::vector<Text> texts;
    Lines lines;
    int cur_x, cur_y, last_x, last_y;
};

// The 12-point label font of a 1000 x 650 canvas measures "Hi" as 12 and
// "ABC" as 26 pixels.
const LabelCase kLabelCases[] = {
    {"PA 330,330;PA 0,0;LBHi\n", {{0, 650, "Hi"}}, {}, 12, 650, 10, 640},
    {"LBABC\n", {{0, 0, "ABC"}}, {}, 26, 0, 0, 0},
    // The next pen-down move starts at the end of the label.
    {"PA 0,0;LBHi\nPD 330,0;", {{0, 650, "Hi"}}, {"(12,650)-(10,650)"}, 10, 650, 12, 650},
    // Labels follow one another.
    {"PA 0,0;LBABC\nLBHi\n", {{0, 650, "ABC"}, {26, 650, "Hi"}}, {}, 38, 650, 0, 0},
    // The plot's scale does not touch the advance.
    {"SC 0,100,0,100;PA 10,10;LBABC\n", {{65, 585, "ABC"}}, {}, 91, 585, 0, 0},
    // An empty label draws no characters and leaves the pen.
    {"PA 3300,3300;LB\n", {{100, 550, ""}}, {}, 100, 550, 0, 0},
    // The advance stops at the int limit.
    {"PA 1000000000000000.0,0;LBHi\n", {{INT_MAX, 650, "Hi"}}, {}, INT_MAX, 650, 0, 0},
};

TEST(Labels, DrawnAtThePenAndAdvancedByTheirWidth)
{
    for (const LabelCase &c : kLabelCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        EXPECT_EQ(w.render(), "");
        const std::vector<PdCall> query = recording::calls_of(PdCall::QueryFont);
        ASSERT_EQ(query.size(), 1u);
        std::vector<Text> texts;
        for (const PdCall &t : recording::calls_of(PdCall::DrawText)) {
            texts.push_back({t.ints[0], t.ints[1], t.text});
            EXPECT_EQ(t.ints[2], static_cast<int>(t.text.size()));  // nchars
            EXPECT_EQ(t.ints[3], 0);                                // delta
            EXPECT_EQ(t.value, 1u);                                 // one item
            EXPECT_EQ(t.font, query[0].value);                      // the font of the pass
            EXPECT_EQ(t.gc, w.record()->default_gc);
            EXPECT_EQ(t.dpy, xenv::display());
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(recording::lines(), c.lines);
        const PlotInstance *pi = w.record();
        EXPECT_EQ(pi->cur_x, c.cur_x);
        EXPECT_EQ(pi->cur_y, c.cur_y);
        EXPECT_EQ(pi->last_x, c.last_x);
        EXPECT_EQ(pi->last_y, c.last_y);
    }
}

// ---------------------------------------------------------------------
// Line types

// The GC changes of a pass as text: "style N" for a line-style change
// (with its mask checked), "dashes o: a b ..." for a dash list.
std::vector<std::string> gc_changes()
{
    std::vector<std::string> out;
    for (const PdCall &c : recording::calls()) {
        if (c.kind == PdCall::ChangeGC) {
            EXPECT_EQ(c.value, static_cast<unsigned long>(GCLineStyle));
            out.push_back(c.line_style == LineSolid       ? "solid"
                          : c.line_style == LineOnOffDash ? "on-off-dash"
                                                          : "style " + std::to_string(c.line_style));
        } else if (c.kind == PdCall::SetDashes) {
            std::string s = "dashes " + std::to_string(c.ints[0]) + ":";
            for (std::size_t i = 1; i < c.ints.size(); ++i)
                s += " " + std::to_string(c.ints[i]);
            out.push_back(s);
        }
    }
    return out;
}

struct LineTypeCase {
    const char *source;
    std::vector<std::string> changes;
    Lines lines;
    const char *err;
};

const LineTypeCase kLineTypeCases[] = {
    {"LT;", {"solid"}, {}, ""},
    {"LT-99;", {"solid"}, {}, ""},
    {"LT0;", {"on-off-dash", "dashes 0: 1 15"}, {}, ""},
    {"LT1;", {"on-off-dash", "dashes 0: 1 15"}, {}, ""},
    {"LT2;", {"on-off-dash", "dashes 0: 8 8"}, {}, ""},
    {"LT3;", {"on-off-dash", "dashes 0: 12 4"}, {}, ""},
    {"LT4;", {"on-off-dash", "dashes 0: 13 1 1 1"}, {}, ""},
    {"LT5;", {"on-off-dash", "dashes 0: 12 1 2 1"}, {}, ""},
    {"LT6;", {"on-off-dash", "dashes 0: 9 1 2 1 2 1"}, {}, ""},
    // Out of range: nothing changes, nothing is said.
    {"LT7;PD 330,330;", {}, {"(0,0)-(10,640)"}, ""},
    {"LT-1;PD 330,330;", {}, {"(0,0)-(10,640)"}, ""},
    {"LT2147483647;", {}, {}, ""},
    {"LT-2147483648;", {}, {}, ""},
    // A token after the number is reported; the type applies all the same.
    {"LT2,4;PD 330,330;",
     {"on-off-dash", "dashes 0: 8 8"},
     {"(0,0)-(10,640)"},
     "\nSyntax error: Unexpected token 36, symbol `,'\n"},
    {"LT5 PD 330,330;PD 660,660;",
     {"on-off-dash", "dashes 0: 12 1 2 1"},
     {"(0,0)-(20,630)"},
     "\nSyntax error: Unexpected token 27, symbol `PD'\n"},
    // A stop after the number is reported too; the discard reads past it.
    {"LT2 IN PD 330,330;PD 660,660;",
     {"on-off-dash", "dashes 0: 8 8"},
     {"(0,0)-(20,630)"},
     "\nSyntax error: Unexpected token 0, symbol `IN '\n"},
    // A real number: nothing changes and the statement goes.
    {"LT2.5;PD 330,330;", {}, {"(0,0)-(10,640)"}, ""},
    // A command where the number is due goes with the statement.
    {"LTPA10,10;PD 330,330;", {}, {"(0,0)-(10,640)"}, ""},
    {"LT,2;PD 330,330;", {}, {"(0,0)-(10,640)"}, ""},
    // At the end of the input: the end is reported, then the type applies.
    {"LT3", {"on-off-dash", "dashes 0: 12 4"}, {}, "\nSyntax error: Unexpected token -1, symbol `3\xff'\n"},
    // A switch to solid keeps the list; every dashed type sets it anew.
    {"LT2;LT;LT6;LT6;",
     {"on-off-dash", "dashes 0: 8 8", "solid", "on-off-dash", "dashes 0: 9 1 2 1 2 1", "on-off-dash",
      "dashes 0: 9 1 2 1 2 1"},
     {},
     ""},
};

TEST(LineTypes, StyleAndDashList)
{
    for (const LineTypeCase &c : kLineTypeCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        EXPECT_EQ(w.render(), c.err);
        EXPECT_EQ(gc_changes(), c.changes);
        EXPECT_EQ(recording::lines(), c.lines);
        for (const PdCall &call : recording::calls()) {
            if (call.kind == PdCall::ChangeGC || call.kind == PdCall::SetDashes) {
                EXPECT_EQ(call.gc, w.record()->default_gc);
            }
        }
    }
}

// ---------------------------------------------------------------------
// Tokens that are no command

struct UnexpectedCase {
    std::string source;
    std::string err;
    Lines lines;
};

// A number far longer than the token text holds.
const std::string kLongNumber(3000, '7');

const UnexpectedCase kUnexpectedCases[] = {
    {",PD 330,330;", "\nSyntax error: Unexpected token 36, symbol `,'\n", {"(0,0)-(10,640)"}},
    {"5;PD 330,330;", "\nSyntax error: Unexpected token 38, symbol `5'\n", {"(0,0)-(10,640)"}},
    {"-17 PD 330,330;", "\nSyntax error: Unexpected token 38, symbol `-17'\n", {"(0,0)-(10,640)"}},
    {"2.5;PD 330,330;", "\nSyntax error: Unexpected token 39, symbol `2.5'\n", {"(0,0)-(10,640)"}},
    {"ZZ;PD 330,330;", "\nSyntax error: Unexpected token 43, symbol `ZZ'\n", {"(0,0)-(10,640)"}},
    {"PD 330,330;,,PD 660,660;",
     "\nSyntax error: Unexpected token 36, symbol `,'\n\nSyntax error: Unexpected token 36, symbol `,'\n",
     {"(0,0)-(10,640)", "(10,640)-(20,630)"}},
    // The symbol is what the token text holds: its first 399 characters.
    {kLongNumber + ";PD 330,330;",
     "\nSyntax error: Unexpected token 38, symbol `" + kLongNumber.substr(0, 399) + "'\n",
     {"(0,0)-(10,640)"}},
    // The empty source: nothing drawn, nothing said.
    {"", "", {}},
    {"  \n\n", "", {}},
};

TEST(Interpreter, UnexpectedTokensAreReportedAndDropped)
{
    for (const UnexpectedCase &c : kUnexpectedCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        EXPECT_EQ(w.render(), c.err);
        EXPECT_EQ(recording::lines(), c.lines);
    }
}

TEST(Interpreter, SyntaxErrorsComeAfterStandardOutputIsFlushed)
{
    // The message follows what the process had written to standard output
    // before it, on a stream shared by both.
    EmbeddedPlot w(xenv::write_file(","));
    recording::reset();
    xenv::begin_capture();
    std::FILE *saved = stdout;
    std::FILE *shared = fdopen(dup(fileno(stderr)), "w");
    ASSERT_NE(shared, nullptr);
    setvbuf(shared, nullptr, _IOFBF, 4096);
    stdout = shared;
    std::fputs("before", stdout);
    module().proc(w.window.form, &w.data, MSG_RENDER, w.reply);
    stdout = saved;
    std::fclose(shared);
    EXPECT_EQ(xenv::end_capture(), "before\nSyntax error: Unexpected token 36, symbol `,'\n");
}

// ---------------------------------------------------------------------
// Pen selection

struct PenCase {
    const char *source;
    const char *colours;                // the colour file
    std::vector<unsigned long> pixels;  // the pixels set, in order
};

// Pixels of the 24-bit TrueColor server: the default pens are black, red,
// green, blue, cyan, magenta, yellow and white for 7 to 9; gold is
// 61500/36750/25000 and violet 23700/14100/23700.
constexpr unsigned long kBlackPixel = 0x000000, kRedPixel = 0xff0000, kGreenPixel = 0x00ff00, kBluePixel = 0x0000ff,
                        kMagentaPixel = 0xff00ff, kWhitePixel = 0xffffff, kGoldPixel = 0xf08f61,
                        kVioletPixel = 0x5c375c;

const PenCase kPenCases[] = {
    {"SP1;", "", {kRedPixel}},
    {"SP3;", "", {kBluePixel}},
    {"SP;", "", {kBlackPixel}},
    {"SP9;", "", {kWhitePixel}},
    {"SP2;PD 330,330;SP0;SP5;", "", {kGreenPixel, kBlackPixel, kMagentaPixel}},
    {"SP7 PD 330,330;", "", {kWhitePixel}},
    // Pens 7 and 8 recoloured, so that each of 7, 8 and 9 shows its own.
    {"SP7;SP8;SP9;SP8;", "7 gold\n8 violet\n", {kGoldPixel, kVioletPixel, kWhitePixel, kVioletPixel}},
    {"SP9;SP7;", "7 gold\n8 violet\n", {kWhitePixel, kGoldPixel}},
};

TEST(Pens, SelectSetsTheForegroundOnColourDisplays)
{
    for (const PenCase &c : kPenCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source) + ";" + xenv::write_file(c.colours));
        ASSERT_EQ(w.record()->is_color, 1);
        EXPECT_EQ(w.render(), "");
        const PlotInstance *pi = w.record();
        const std::vector<unsigned long> &want = c.pixels;
        std::vector<unsigned long> got;
        for (const PdCall &s : recording::calls_of(PdCall::SetForeground)) {
            got.push_back(s.value);
            EXPECT_EQ(s.gc, pi->default_gc);
            EXPECT_EQ(s.dpy, xenv::display());
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(pi->current_pixel, want.back());
    }
}

TEST(Pens, DefaultPensOnTheTrueColorScreen)
{
    // Red, blue and black as the 24-bit TrueColor server gives them.
    EmbeddedPlot w(xenv::write_file("SP1;SP3;SP0;SP7;"));
    EXPECT_EQ(w.render(), "");
    std::vector<unsigned long> got;
    for (const PdCall &s : recording::calls_of(PdCall::SetForeground))
        got.push_back(s.value);
    EXPECT_EQ(got, (std::vector<unsigned long>{0xff0000, 0x0000ff, 0x000000, 0xffffff}));
}

TEST(Pens, SelectDoesNothingOnANonColourRecord)
{
    EmbeddedPlot w(xenv::write_file("SP3;PD 330,330;SP;"));
    w.record()->is_color = 0;
    w.record()->current_pixel = 4242;
    EXPECT_EQ(w.render(), "");
    EXPECT_TRUE(recording::calls_of(PdCall::SetForeground).empty());
    EXPECT_EQ(w.record()->current_pixel, 4242u);
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,640)"}));
}

// ---------------------------------------------------------------------
// Reset, UC and the end of a pass

struct ResetCase {
    const char *source;
    Lines lines;
    int cur_x, cur_y, absolute, pen_down;
};

const ResetCase kResetCases[] = {
    // The pen goes up to the top-left corner.
    {"PA 3300,3300;PD 6600,6600;IN;PD 3300,3300;", {"(100,550)-(200,450)", "(0,0)-(100,550)"}, 100, 550, 1, 1},
    {"PA 3300,3300;PD 6600,6600;DF;PD 3300,3300;", {"(100,550)-(200,450)", "(0,0)-(100,550)"}, 100, 550, 1, 1},
    {"PA 3300,3300;PD 6600,6600;IN;", {"(100,550)-(200,450)"}, 0, 0, 1, 0},
    // Absolute coordinates again, pen up.
    {"PR;PD;IN;PA 3300,3300;", {}, 100, 550, 1, 0},
    {"PR;PD 3300,-3300;DF;PD 3300,3300;", {"(0,0)-(100,100)", "(0,0)-(100,550)"}, 100, 550, 1, 1},
    // The window stays.
    {"SC 0,100,0,100;IN;PD 100,100;", {"(0,0)-(650,0)"}, 650, 0, 1, 1},
    // IN or DF not followed at once by ';' ends the pass.
    {"PD 330,330;IN PD 660,660;", {"(0,0)-(10,640)"}, 10, 640, 1, 1},
    {"PD 330,330;DF\nPD 660,660;", {"(0,0)-(10,640)"}, 10, 640, 1, 1},
    {"PD 330,330;pa10,10;PD 660,660;", {"(0,0)-(10,640)"}, 10, 640, 1, 1},
    {"PD 330,330;--5;PD 660,660;", {"(0,0)-(10,640)"}, 10, 640, 1, 1},
    // Inside a list the same token only ends the command.
    {"PD 330,--5;PD 660,660;", {"(0,0)-(20,630)"}, 20, 630, 1, 1},
    {"LT IN PD 330,330;PD 660,660;", {"(0,0)-(20,630)"}, 20, 630, 1, 1},
    // UC goes through its ';'.
    {"UC 1,2,3;PD 330,330;", {"(0,0)-(10,640)"}, 10, 640, 1, 1},
    {"UC;PD 330,330;", {"(0,0)-(10,640)"}, 10, 640, 1, 1},
    {"UC PD 330,330;PD 660,660;", {"(0,0)-(20,630)"}, 20, 630, 1, 1},
};

TEST(Interpreter, ResetUcAndStop)
{
    for (const ResetCase &c : kResetCases) {
        SCOPED_TRACE(c.source);
        EmbeddedPlot w(xenv::write_file(c.source));
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(w.render(), "");
            EXPECT_EQ(recording::lines(), c.lines);
            const PlotInstance *pi = w.record();
            EXPECT_EQ(pi->cur_x, c.cur_x);
            EXPECT_EQ(pi->cur_y, c.cur_y);
            EXPECT_EQ(pi->absolute, c.absolute);
            EXPECT_EQ(pi->pen_down, c.pen_down);
        }
    }
}

TEST(Interpreter, ResetKeepsColourAndLineType)
{
    EmbeddedPlot w(xenv::write_file("SP1;LT2;IN;PD 330,330;DF;PD 660,660;"));
    EXPECT_EQ(w.render(), "");
    EXPECT_EQ(recording::calls_of(PdCall::SetForeground).size(), 1u);
    EXPECT_EQ(gc_changes(), (std::vector<std::string>{"on-off-dash", "dashes 0: 8 8"}));
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,640)", "(0,0)-(20,630)"}));
}

}  // namespace
