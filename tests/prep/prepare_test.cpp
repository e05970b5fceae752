// prepare: the bytes it writes for small plots (worked out by hand for the
// default window of 800 x 520 pixels), the colour file, the report and its
// refusals.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "prep/module/screen_font.h"
#include "prep/prepare.h"
#include "prep/write/writer.h"
#include "prepared_plot.h"
#include "scratch_files.h"

namespace {

std::string temp_path(const std::string &name)
{
    return scratch_dir() + "/" + name;
}

// The extent 1000 x 500 in the window less a 13 pixel margin: 0.774 pixels
// a plotter unit, centred on (500, 250), 16 output units a pixel.
constexpr const char *kHead = "IN;\nSC-8,12792,-8,8312;\n";

TEST(Writer, FitsAndCentresTheExtent)
{
    // Pen 2 is red, the module's pen 1.
    const Prepared p = prepare_plot("IN;SP2;PU0,0;PD1000,0,1000,500;");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.out, std::string(kHead) + "SP1;\nLT;\nPU208,1064;\nPD12592,1064,12592,7256;\n");
}

TEST(Writer, LabelsOnTheirOwnLineAfterAPosition)
{
    // (500, 250) is the window's centre (400, 260). "Hi" is 12 pixels wide
    // in the 12 pixel Helvetica, its cap height 8.6: LO5 centres it there.
    struct Case {
        const char *lo;
        const char *label;
    } cases[] = {
        {"", "PU6400,4160;\nLBHi\n"},
        {"LO5;", "PU6304,4091;\nLBHi\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.lo);
        const Prepared p =
            prepare_plot(std::string("IN;PU0,0;PD1000,0,1000,500;PU500,250;") + k.lo + "LBHi\x03", text_labels());
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.out, std::string(kHead) + "SP0;\nLT;\nPU208,1064;\nPD12592,1064,12592,7256;\n" + k.label);
    }
}

TEST(Writer, TextUpThePageStackedInItsColumn)
{
    // DI0,1 from (500, 100): the cells run up x = 446.2 (half the cap height
    // left of the point), their middle at y = 193.5. The screen font's 'A'
    // is 9 pixels wide and its 'B' 8 (the 75 dpi Helvetica the X server
    // has); the cells are 86.8 pixels apart, and the first letter goes at
    // the top.
    const Prepared p = prepare_plot("IN;PU0,0;PD1000,0,1000,500;PU500,100;DI0,1;LBAB\x03", text_labels());
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.out, std::string(kHead) + "SP0;\nLT;\nPU208,1064;\nPD12592,1064,12592,7256;\n"
                                          "PU5662,4086;\nLBA\nPU5670,2697;\nLBB\n");
    EXPECT_EQ(p.report.summary(), "page 1 of 1 written; not kept: label directions 1, label sizes 1");
}

TEST(Writer, DirectionWithAnExponentTurnsTheText)
{
    // pstoedit's text at 90 degrees: a run of 4.48966e-09 is 0. The text is
    // the same as with DI0,100, and the exponent is said as a tolerated form.
    const std::string drawing = "IN;PU0,0;PD1000,0,1000,500;PU500,100;";
    const Prepared turned = prepare_plot(drawing + "DI4.48966e-09,100;LBAB\x03", text_labels());
    const Prepared up = prepare_plot(drawing + "DI0,100;LBAB\x03", text_labels());
    ASSERT_TRUE(turned.ok) << turned.error;
    ASSERT_TRUE(up.ok) << up.error;
    EXPECT_EQ(turned.out, up.out);
    EXPECT_NE(turned.out.find("LBA\n"), std::string::npos) << "one letter a label, up the page";
    ASSERT_EQ(turned.report.malformed.size(), 1u);
    EXPECT_EQ(turned.report.malformed[0].second, "a number with an exponent: read as its value");
    EXPECT_TRUE(up.report.malformed.empty());
}

TEST(Writer, LongListsSplitWithoutLiftingThePen)
{
    std::string plot = "IN;PU0,0;PD";
    for (int i = 1; i <= 20; ++i)
        plot += std::to_string(i * 50) + "," + std::to_string(i % 2 * 500) + (i < 20 ? "," : ";");
    const Prepared p = prepare_plot(plot);
    ASSERT_TRUE(p.ok) << p.error;
    std::istringstream lines(p.out);
    std::string line;
    int pd = 0, pu = 0, pairs = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("PU", 0) == 0)
            ++pu;
        if (line.rfind("PD", 0) == 0) {
            ++pd;
            const int commas = static_cast<int>(std::count(line.begin(), line.end(), ','));
            EXPECT_LE((commas + 1) / 2, 16) << line;
            pairs += (commas + 1) / 2;
            EXPECT_EQ(line.back(), ';');
        }
    }
    EXPECT_EQ(pu, 1);
    EXPECT_EQ(pd, 2);
    EXPECT_EQ(pairs, 20);
}

TEST(Writer, ArcsOfManyTurnsWriteNoMoreThanTwoCircles)
{
    // The same arcs with sweeps of one turn and of 2^30 - 1 degrees: the
    // extra turns retrace the circle, so they add nothing to the output
    // beyond the last part turn.
    auto arcs = [](const char *sweep) {
        std::string plot = "IN;SP1;";
        for (int i = 0; i < 50; ++i)
            plot += "PU0," + std::to_string(i * 20) + ";PD;AA0,1000," + sweep + ";";
        return plot;
    };
    const Prepared one = prepare_plot(arcs("360"));
    const Prepared many = prepare_plot(arcs("1073741823"));
    ASSERT_TRUE(one.ok) << one.error;
    ASSERT_TRUE(many.ok) << many.error;
    EXPECT_GT(one.out.size(), 1000u);
    EXPECT_LE(many.out.size(), 2 * one.out.size());
}

// The pens a prepared plot selects, in order ("SP0;SP7;").
std::string pens_written(const std::string &out)
{
    std::string pens;
    for (std::size_t at = out.find("SP"); at != std::string::npos; at = out.find("SP", at + 1))
        pens += out.substr(at, out.find('\n', at) - at);
    return pens;
}

// The module's pens 1 to 8 as they are without a colour file.
constexpr const char *kModuleColours = "1 red\n2 green\n3 blue\n4 cyan\n5 magenta\n6 yellow\n7 white\n8 white\n";

TEST(Colours, EachColourDrawsInAModulePenThatShowsIt)
{
    // The module's pen 0 is black whatever the colour file says, pens 1 to
    // 6 red, green, blue, cyan, magenta, yellow without one: a colour of
    // theirs is drawn in that pen, another colour in pen 7 or 8, which the
    // colour file gives it.
    struct Case {
        const char *what;
        const char *plot;
        const char *pens;     // the SP commands written, in order
        const char *colours;  // the colour file
        const char *summary;  // what the report says after "page 1 of 1 written; "
    } cases[] = {
        {"a monochrome plot's pen 1 is black", "IN;SP1;PD1,1;", "SP0;", kModuleColours, "everything kept"},
        {"the default palette, pens 1 to 7",
         "IN;SP1;PD1,1;SP2;PD2,2;SP3;PD3,3;SP4;PD4,4;SP5;PD5,5;SP6;PD6,6;SP7;PD7,7;", "SP0;SP1;SP2;SP6;SP3;SP5;SP4;",
         kModuleColours, "everything kept"},
        {"colours no module pen has take 7 and 8", "IN;PC1,255,140,0;PC2,92,55,92;SP1;PD1,1;SP2;PD2,2;SP3;PD3,3;",
         "SP7;SP8;SP2;", "1 red\n2 green\n3 blue\n4 cyan\n5 magenta\n6 yellow\n7 gold\n8 violet\n", "everything kept"},
        {"two pens of one colour share its pen", "IN;PC3,255,0,0;SP2;PD1,1;SP3;PD2,2;", "SP1;", kModuleColours,
         "everything kept"},
        {"a PC after drawing keeps what was drawn in its colour", "IN;SP2;PD1,1;PC2,0,0,255;PD2,2;", "SP1;SP3;",
         kModuleColours, "everything kept"},
        {"a pen beyond NP's palette is that pen modulo its size", "IN;NP4;PC5,0,0,255;SP1;PD1,1;", "SP3;",
         kModuleColours, "everything kept"},
        {"NP rounds its size up to a power of two", "IN;NP3;PC5,0,0,255;SP1;PD1,1;", "SP3;", kModuleColours,
         "everything kept"},
        {"PC with no colour gives the pen its default again", "IN;PC1,0,0,255;PC1;SP1;PD1,1;", "SP0;", kModuleColours,
         "everything kept"},
        {"PC with no pen gives every pen its default again", "IN;PC1,0,0,255;PC;SP1;PD1,1;", "SP0;", kModuleColours,
         "everything kept"},
        {"SP beyond NP's palette draws in that pen modulo its size", "IN;NP4;PC1,0,0,255;SP9;PD1,1;", "SP3;",
         kModuleColours, "everything kept"},
        {"CR sets the range of PC's values", "IN;CR0,1,0,1,0,1;PC1,1,0,0;SP1;PD1,1;", "SP1;", kModuleColours,
         "everything kept"},
        {"CR's references may run down", "IN;CR100,0,100,0,100,0;PC1,100,100,0;SP1;PD1,1;", "SP3;", kModuleColours,
         "everything kept"},
        {"IN restores CR's range", "IN;CR0,1,0,1,0,1;IN;PC1,1,0,0;SP1;PD1,1;", "SP0;", kModuleColours,
         "everything kept"},
        {"a malformed CR is left out", "IN;CR0,1,0,1,5,5;PC1,0,255,0;SP1;PD1,1;", "SP2;", kModuleColours,
         "1 malformed place"},
        {"a mid grey is black", "IN;PC1,128,128,128;SP1;PD1,1;", "SP0;", kModuleColours, "everything kept"},
        // The module's window is white: a white pen is drawn in a darker
        // colour of its hue, and the report says so.
        {"pen 8, the default palette's white, is black", "IN;SP8;PD1,1;", "SP0;", kModuleColours,
         "not kept: white or nearly white pens drawn in a darker colour 1"},
        {"a pen the plot made white is black", "IN;PC0,255,255,255;SP8;PD1,1;", "SP0;", kModuleColours,
         "not kept: white or nearly white pens drawn in a darker colour 1"},
        {"a light yellow pen is yellow", "IN;PC1,255,255,180;SP1;PD1,1;", "SP6;", kModuleColours,
         "not kept: white or nearly white pens drawn in a darker colour 1"},
        {"a grey all but white is black", "IN;PC1,250,250,250;SP1;PD1,1;PC1,240,240,240;PD2,2;", "SP0;", kModuleColours,
         "not kept: white or nearly white pens drawn in a darker colour 2"},
        {"pen 0 draws nothing", "IN;SP0;PD1,1;SP2;PD2,2;", "SP1;", kModuleColours, "everything kept"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        prep::Options o;
        o.colors_path = temp_path("colours");
        const Prepared p = prepare_plot(k.plot, o);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(pens_written(p.out), k.pens);
        EXPECT_EQ(slurp(o.colors_path), k.colours);
        EXPECT_EQ(p.report.summary(), std::string("page 1 of 1 written; ") + k.summary);
    }
}

TEST(Colours, BeyondTheModulesNinePensAColourSharesItsNearest)
{
    // Ten of the module's names: black, red and green take their pens 0, 1
    // and 2, the next six pens 7, 8, 6, 5, 4, 3, and violet, the last, is
    // nearest maroon of those (by the module's own values).
    const char *colours[] = {"0,0,0",     "255,0,0",     "239,143,97",  "166,41,41", "166,41,125",
                             "238,58,58", "219,167,167", "202,255,255", "0,255,0",   "92,55,92"};
    std::string plot = "IN;NP16;";
    for (int pen = 1; pen <= 10; ++pen)
        plot += "PC" + std::to_string(pen) + "," + colours[pen - 1] + ";SP" + std::to_string(pen) + ";PD" +
                std::to_string(pen) + ",0;";
    prep::Options o;
    o.colors_path = temp_path("ten-colours");
    const Prepared p = prepare_plot(plot, o);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(pens_written(p.out), "SP0;SP1;SP7;SP8;SP6;SP5;SP4;SP3;SP2;SP6;");
    EXPECT_EQ(slurp(o.colors_path), "1 red\n2 green\n3 turquoise\n4 pink\n5 orange\n6 maroon\n7 gold\n8 firebrick\n");
    EXPECT_EQ(p.report.summary(), "page 1 of 1 written; not kept: colours beyond the module's nine pens, drawn in "
                                  "the nearest (violet as maroon) 1");
}

TEST(Colours, WithoutAColourFileOnlyTheModulesOwnColoursAreUsed)
{
    // Pens 7 and 8 are white in a module without the colour file: gold is
    // drawn in the nearest colour the module's pens have, yellow.
    const Prepared p = prepare_plot("IN;PC1,240,143,97;SP1;PD1,1;SP3;PD2,2;");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(pens_written(p.out), "SP6;SP2;");
    EXPECT_EQ(p.report.summary(), "page 1 of 1 written; not kept: colours the module's pens have only with a colour "
                                  "file, drawn in the nearest (gold as yellow) 1");
}

TEST(Colours, AWideLineWhosePenTakesAnotherColourMidwayKeepsEachPartsColour)
{
    // Pen 1 red along, then green up: the line along is held for its join
    // and drawn in red, the pen it was drawn with, not in the green after.
    const Prepared p = prepare_plot("IN;SP1;PW1;PC1,255,0,0;PU1000,1000;PD9000,1000;PC1,0,255,0;PD9000,7000;");
    ASSERT_TRUE(p.ok) << p.error;
    const std::vector<Stroke> s = module_strokes(p.out);
    ASSERT_FALSE(s.empty());
    double x0 = 1e18, x1 = -1e18;
    for (const Stroke &t : s) {
        x0 = std::min({x0, t.x0, t.x1});
        x1 = std::max({x1, t.x0, t.x1});
    }
    // Left of the middle only the line along; near the right only the
    // line up, beyond the line along's end and its join.
    std::set<int> along, up;
    for (const Stroke &t : s) {
        if (std::max(t.x0, t.x1) < (x0 + x1) / 2)
            along.insert(t.pen);
        else if (t.x0 == t.x1 && std::fabs(t.y1 - t.y0) > (x1 - x0) / 4)
            up.insert(t.pen);
    }
    ASSERT_EQ(along.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_NE(*along.begin(), *up.begin());
}

TEST(Colours, ForAColourFileOfThePlotsOwnPensTheyKeepTheirNumbers)
{
    prep::Options o;
    o.pens_by_number = true;
    const Prepared p = prepare_plot("IN;SP1;PD1,1;SP7;PD2,2;SP9;PD3,3;SP4;PD4,4;", o);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(pens_written(p.out), "SP1;SP7;SP1;SP4;");
    EXPECT_EQ(p.report.summary(), "page 1 of 1 written; not kept: pens beyond eight (sharing a pen) 2");
}

TEST(Report, PensBeyondTheFirst1024ShareAndAreCounted)
{
    // Pens are told apart, each with its own module pen and width, only so
    // far: a plot of a million pens must not take memory for each. Those
    // beyond the first 1024 share a module pen and keep no width of their own.
    auto pens = [](const char *each, int n) {
        std::string plot = "IN;PA0,0;";
        for (int pen = 1; pen <= n; ++pen) {
            char buf[64];
            std::snprintf(buf, sizeof buf, each, pen, pen);
            plot += buf;
        }
        return plot;
    };
    struct Case {
        const char *what;
        std::string plot;
        const char *reported;  // in the summary, or "" for nothing of the kind
    } cases[] = {
        {"1024 pens drawn with", pens("SP%d;PD%d,0;", 1024), ""},
        {"1030 pens drawn with", pens("SP%d;PD%d,0;", 1030),
         "pens beyond the first 1024 (sharing a pen), times taken up 6"},
        {"a pen beyond them taken up twice counts twice", pens("SP%d;PD%d,0;", 1025) + "SP1;PD0,5;SP1025;PD5,5;",
         "pens beyond the first 1024 (sharing a pen), times taken up 2"},
        {"widths for 1024 pens", pens("PW0.1,%d;SP%d;PD1,1;", 1024), ""},
        {"widths for 1030 pens", pens("PW0.1,%d;SP%d;PD1,1;", 1030), "pen widths beyond the first 1024 pens 6"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared p = prepare_plot(k.plot);
        ASSERT_TRUE(p.ok) << p.error;
        const std::string summary = p.report.summary();
        if (*k.reported)
            EXPECT_NE(summary.find(k.reported), std::string::npos) << summary;
        else
            EXPECT_EQ(summary.find("first 1024"), std::string::npos) << summary;
    }
    // The widths of the pens told apart are kept: pen 1000's line is wide
    // after 1030 pens' widths, pen 1030's is drawn as the pens without one.
    std::string plot = "IN;";
    for (int pen = 1; pen <= 1030; ++pen)
        plot += "PW5," + std::to_string(pen) + ";";
    const Prepared wide = prepare_plot(plot + "SP1000;PU0,0;PD1000,0;");
    const Prepared beyond = prepare_plot(plot + "SP1030;PU0,0;PD1000,0;");
    const Prepared thin = prepare_plot("IN;SP1030;PU0,0;PD1000,0;");
    ASSERT_TRUE(wide.ok && beyond.ok && thin.ok);
    EXPECT_GT(module_strokes(wide.out).size(), 10u) << "a 5 mm line is many strokes";
    EXPECT_EQ(module_strokes(beyond.out).size(), module_strokes(thin.out).size());
}

// The window the SC line of a prepared plot gives, its moves and draws,
// and where its labels end, in output units.
struct Written {
    long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::vector<std::pair<long, long>> points;
    std::vector<double> label_ends;
};

Written written(const std::string &out)
{
    Written w;
    std::istringstream in(out);
    std::string line;
    const prep::ScreenFont font = prep::screen_font(800, 520);
    while (std::getline(in, line)) {
        if (std::sscanf(line.c_str(), "SC%ld,%ld,%ld,%ld;", &w.x0, &w.x1, &w.y0, &w.y1) == 4)
            continue;
        // A label starts at the move before it and is as long as the
        // module's font sets it.
        if (line.rfind("LB", 0) == 0 && !w.points.empty())
            w.label_ends.push_back(w.points.back().first + font.width(line.substr(2)) * prep::kUnitsPerPixel);
        if (line.rfind("PU", 0) != 0 && line.rfind("PD", 0) != 0)
            continue;
        const char *at = line.c_str() + 2;
        long x = 0, y = 0;
        int used = 0;
        while (std::sscanf(at, "%ld,%ld%n", &x, &y, &used) == 2) {
            w.points.emplace_back(x, y);
            at += used;
            if (*at == ',')
                ++at;
        }
    }
    return w;
}

TEST(Writer, PlotsAsTheirPlotterDrewThem)
{
    struct Case {
        const char *what;
        std::string plot;
        prep::TextMode text;
        const char *expect;  // "level", "upright" or "inside"
    } cases[] = {
        {"ESC E resets the page turn as IN does: the line stays level",
         "IN;RO90;\x1b"
         "E\x1b%0BPU0,0;PD1000,0;",
         prep::TextMode::Labels, "level"},
        {"a line turned by RO 90 runs up the page", "IN;RO90;PU0,0;PD1000,0;", prep::TextMode::Labels, "upright"},
        {"the fit counts a long label's whole length at the drawing's right edge",
         "IN;SP1;PU0,0;PD1000,0,1000,500;PU1000,250;LBa long label at the right edge\x03", prep::TextMode::Labels,
         "inside"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        prep::Options o;
        o.text = k.text;
        const Prepared p = prepare_plot(k.plot, o);
        ASSERT_TRUE(p.ok) << p.error;
        const Written w = written(p.out);
        ASSERT_GE(w.points.size(), 2u) << p.out;
        const std::string expect = k.expect;
        if (expect == "inside") {
            for (const auto &[x, y] : w.points) {
                EXPECT_TRUE(x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1) << x << "," << y << " outside";
            }
            ASSERT_EQ(w.label_ends.size(), 1u) << p.out;
            EXPECT_LE(w.label_ends[0], w.x1) << "the label ends inside the window";
        } else {
            ASSERT_EQ(w.points.size(), 2u) << p.out;
            const auto [ax, ay] = w.points[0];
            const auto [bx, by] = w.points[1];
            if (expect == "level") {
                EXPECT_EQ(ay, by);
                EXPECT_GT(std::labs(bx - ax), 1000);
            } else {
                EXPECT_EQ(ax, bx);
                EXPECT_GT(std::labs(by - ay), 1000);
            }
        }
    }
}

TEST(Report, SummaryAndFullList)
{
    const Prepared p = prepare_plot("IN;PU0,0;FT22;RA10,10;ZZ1;PD5,5,7;PG;PD5,5;");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.report.pages, 2);
    EXPECT_EQ(p.report.summary(),
              "page 1 of 2 written; --page N writes page N; not kept: fill types (filled solid) 1; 2 malformed places");
    EXPECT_EQ(p.report.full(), "page 1 of 2 written; --page N writes page N\nnot kept: fill types (filled solid): 1\n"
                               "malformed at byte 22: ZZ: no HP-GL instruction, ignored as a plotter ignores it\n"
                               "malformed at byte 26: PD: an odd number of coordinates\n");
    EXPECT_EQ(prepare_plot("IN;PD5,5;").report.summary(), "page 1 of 1 written; everything kept");
}

TEST(Report, NamesWhatHasNoDrawingAndWhatIsNoHpgl)
{
    // Also: a fill type drawn solid is counted at each fill, not at FT;
    // points beyond the polygon buffer only on the page written.
    std::string overfull = "PM0;PD";
    for (int i = 0; i < (1 << 18) + 10; ++i)
        overfull += std::to_string(i % 1000) + "," + std::to_string(i % 7) + ",";
    overfull += "0,0;PM2;EP;";  // 262,155 points after the start; the buffer holds 262,143
    struct Case {
        const char *name;
        std::string plot;
        int page;
        std::string full;
    };
    const std::string kProportional = "characters of PCL text in a proportional font (set in the stroke font's widths)";
    const Case cases[] = {
        {"PCL text in a fixed-pitch font is drawn as it is",
         "\x1b"
         "EHello, page\x1b%0BIN;SP1;PD100,100;",
         1, "page 1 of 1 written\n"},
        {"PCL text in a proportional font is set in the stroke font's widths",
         "\x1b"
         "E\x1b(s1PHello, page\x1b%0BIN;SP1;PD100,100;",
         1, "page 1 of 1 written\nnot kept: " + kProportional + ": 10\n"},
        {"raster rows are drawn, colour planes counted once an image",
         "\x1b"
         "E\x1b*r1A\x1b*b2Wab\x1b*b2Vcd\x1b*b2Vcd\x1b*rB\x1b*r1A\x1b*b1Vx\x1b*b1We\x1b*rC\x1b%0BIN;SP1;PD100,100;",
         1, "page 1 of 1 written\nnot kept: PCL colour raster images: 2\n"},
        {"raster rows in a compression method not read",
         "\x1b"
         "E\x1b*r1A\x1b*b5M\x1b*b2Wab\x1b*b2Wcd\x1b*rB\x1b%0BIN;SP1;PD100,100;",
         1, "page 1 of 1 written\nnot kept: PCL raster rows in compression methods not read (left blank): 2\n"},
        {"PCL text of another page",
         "\x1b"
         "E\x1b%0BIN;SP1;PD100,100;\x1b%0A\x1b"
         "E\x1b(s1Ptext\x1b%0BIN;SP1;PD5,5;",
         1, "page 1 of 2 written; --page N writes page N\n"},
        {"PCL text of the page written",
         "\x1b"
         "E\x1b%0BIN;SP1;PD100,100;\x1b%0A\x1b"
         "E\x1b(s1Ptext\x1b%0BIN;SP1;PD5,5;",
         2, "page 2 of 2 written; --page N writes page N\nnot kept: " + kProportional + ": 4\n"},
        {"mnemonics that are no HP-GL, as junk text makes", "IN;SP1;PD100,100;ZZ5;QQ;", 1,
         "page 1 of 1 written\nmalformed at byte 17: ZZ: no HP-GL instruction, ignored as a plotter ignores it\n"
         "malformed at byte 21: QQ: no HP-GL instruction, ignored as a plotter ignores it\n"},
        {"a fill type set, nothing filled", "IN;SP1;PD100,100;FT5;", 1, "page 1 of 1 written\n"},
        {"three fills in it", "IN;SP1;FT5;PA0,0;RA10,10;RA20,20;PU;PA30,30;WG10,0,90;", 1,
         "page 1 of 1 written\nnot kept: fill types (filled solid): 3\n"},
        {"a fill in it on the page not written", "IN;SP1;PD100,100;PG;FT5;PA0,0;RA10,10;", 1,
         "page 1 of 2 written; --page N writes page N\n"},
        {"a buffer too full on the page not written", "IN;SP1;PD100,100;PG;" + overfull, 1,
         "page 1 of 2 written; --page N writes page N\n"},
        {"a buffer too full on the page written", "IN;SP1;PD100,100;PG;" + overfull, 2,
         "page 2 of 2 written; --page N writes page N\nnot kept: polygon points beyond the buffer: 12\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        prep::Options o;
        o.page = k.page;
        const Prepared p = prepare_plot(k.plot, o);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.report.full(), k.full);
    }
}

TEST(Writer, PageChosen)
{
    prep::Options o;
    o.page = 2;
    const Prepared p = prepare_plot("IN;PU0,0;PD100,0;PG;PU0,0;PD0,100;", o);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NE(p.out.find("PD"), std::string::npos);
    EXPECT_EQ(p.out.find("PU208,"), std::string::npos) << "the first page's horizontal line is not written";
}

// Bytes of no plot that fill `n`: an xorshift sequence, the same every run.
std::string noise(std::size_t n)
{
    std::string out;
    std::uint32_t x = 2463534242u;
    while (out.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += static_cast<char>(x & 0xff);
    }
    return out;
}

TEST(Refusals, AFileWithNoHpglInItIsNoPlot)
{
    // Beside the pictures, documents and programs a user gives by mistake,
    // a text and a binary: in both hardly anything reads as HP-GL, though
    // a few of their letter pairs are mnemonics and a few bytes PCL.
    struct Case {
        const char *what;
        std::string bytes;
        const char *error_end;
    } cases[] = {
        {"a PNG image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + noise(2000),
         " is not a plot but a PNG image"},
        {"a PDF document", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n" + noise(2000),
         " is not a plot but a PDF document"},
        {"a PostScript document", "%!PS-Adobe-3.0\n/Times-Roman findfont 12 scalefont setfont\n",
         " is not a plot but a PostScript document"},
        {"a program",
         "\x7f"
         "ELF\2\1\1" +
             noise(4000),
         " is not a plot but a program (ELF)"},
        {"gzip data", "\x1f\x8b\x08" + noise(1000), " is not a plot but gzip data"},
        {"a text",
         "This is a plain text file. It holds words such as PUT, PAD and INDEX, and\n"
         "sentences that run on for a while, but it holds no plot at all.\n",
         " is not a plot: it holds no HP-GL"},
        {"a binary", noise(20000), " is not a plot: it holds no HP-GL"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared p = prepare_plot(k.bytes);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.size() > std::strlen(k.error_end) &&
                    p.error.compare(p.error.size() - std::strlen(k.error_end), std::string::npos, k.error_end) == 0)
            << p.error;
        EXPECT_EQ(p.out, "") << "nothing is written";
        EXPECT_FALSE(p.report.drawable);
    }
}

TEST(Refusals, PlotsWithSomethingElseInThemArePlots)
{
    struct Case {
        const char *what;
        std::string plot;
    } cases[] = {
        {"a PCL job of text and no HP-GL/2", "\x1b"
                                             "E\x1b&l0OA page of text\r\nand its second line\r\n\f\x1b"
                                             "E"},
        {"a PCL job in PJL", "\x1b%-12345X@PJL ENTER LANGUAGE = PCL\n\x1b"
                             "EText\r\n\x1b%-12345X"},
        {"a plot with a line of junk text", "IN;SP1;PA0,0;PD100,100;\nX0=0;Y0=0;MaxY=1729;\nPD200,0;"},
        {"a plot with a malformed instruction", "IN;SP1;PA0,0;PD100,100;PA1,;PD3,4;"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Prepared p = prepare_plot(k.plot);
        EXPECT_EQ(p.error.find("not a plot"), std::string::npos) << p.error;
        EXPECT_TRUE(p.ok) << p.error;
    }
}

TEST(Refusals, NothingDrawableMissingPageUnreadable)
{
    struct Case {
        const char *what;
        std::string plot;
        int page;
        const char *error_end;
    } cases[] = {
        {"no drawing", "IN;SP1;PU10,10;", 1, " holds nothing drawable"},
        {"only pen 0", "IN;SP0;PD10,10;", 1, " holds nothing drawable"},
        {"empty", "", 1, " holds nothing drawable"},
        // What drew nothing is named: the label's letter lies beyond the
        // longest label kept, after 40,000 carriage returns.
        {"label cut at its limit", "IN;SP1;PA0,0;LB" + std::string(40000, '\r') + "A\3;", 1,
         " holds nothing drawable; malformed at byte 13: text longer than 32768 bytes: the rest dropped"},
        {"two malformed places", "IN;SP1;PA0,0;LB" + std::string(40000, '\r') + "A\3;PA1,;", 1,
         " holds nothing drawable; malformed at byte 13: text longer than 32768 bytes: the rest dropped (and 1 more "
         "place)"},
        {"no such page", "IN;PD1,1;PG;PD2,2;", 3, " has 2 pages, not 3"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        prep::Options o;
        o.page = k.page;
        const Prepared p = prepare_plot(k.plot, o);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.size() > std::strlen(k.error_end) &&
                    p.error.compare(p.error.size() - std::strlen(k.error_end), std::string::npos, k.error_end) == 0)
            << p.error;
        EXPECT_FALSE(p.report.drawable);
    }
    prep::Report r;
    std::string error;
    std::FILE *out = std::tmpfile();
    EXPECT_FALSE(prep::prepare(temp_path("does-not-exist"), out, {}, r, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    std::fclose(out);
}

// The whole output of prep::prepare for the file, as text ("" when it refuses).
std::string prepared_with(const std::string &path, int width, int page, std::shared_ptr<const prep::Survey> *survey,
                          prep::Report *report = nullptr)
{
    prep::Options o;
    o.width = width;
    o.height = width * 13 / 20;
    o.page = page;
    prep::Report r;
    std::string error;
    std::FILE *out = std::tmpfile();
    const bool ok = prep::prepare(path, out, o, r, error, survey);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    if (report)
        *report = r;
    return ok ? text : "";
}

TEST(Survey, KeptItWritesWhatAFreshPreparationWritesForAnySize)
{
    // Two pages of eight pens; the survey of page 2 at one size serves page
    // 2 at others, and the same file changed is surveyed again.
    std::string plot = "IN;";
    for (int pen = 1; pen <= 8; ++pen)
        plot += "SP" + std::to_string(pen) + ";PU0,0;PD" + std::to_string(pen * 1000) + ",500;";
    plot += "PG;SP2;PU0,0;RA3000,2000;SP7;PU0,0;PD9000,6000;";
    const std::string path = temp_path("survey.hpgl");
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fputs(plot.c_str(), f);
    std::fclose(f);
    std::shared_ptr<const prep::Survey> survey;
    const std::string first = prepared_with(path, 800, 2, &survey);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(survey);
    const std::shared_ptr<const prep::Survey> made = survey;
    for (const int width : {800, 1600, 400}) {
        SCOPED_TRACE(width);
        prep::Report kept, fresh;
        EXPECT_EQ(prepared_with(path, width, 2, &survey, &kept), prepared_with(path, width, 2, nullptr, &fresh));
        EXPECT_EQ(survey, made) << "the same survey taken";
        EXPECT_EQ(kept.full(), fresh.full());
    }
    // Another page is surveyed anew; so is the file once it changed.
    EXPECT_EQ(prepared_with(path, 800, 1, &survey), prepared_with(path, 800, 1, nullptr));
    EXPECT_NE(survey, made);
    const std::shared_ptr<const prep::Survey> page_one = survey;
    f = std::fopen(path.c_str(), "wb");
    std::fputs("IN;SP1;PU0,0;PD100,100;", f);
    std::fclose(f);
    EXPECT_EQ(prepared_with(path, 800, 1, &survey), prepared_with(path, 800, 1, nullptr));
    EXPECT_NE(survey, page_one);
}

}  // namespace

namespace {

// An output stream whose first write runs `act`: a hook into the moment
// the second pass starts writing.
struct WriteHook {
    std::function<void()> act;
    bool done = false;
    std::string bytes;
};

std::FILE *hooked_output(WriteHook &hook)
{
    cookie_io_functions_t io{};
    io.write = [](void *cookie, const char *data, std::size_t size) -> ssize_t {
        auto *h = static_cast<WriteHook *>(cookie);
        if (!h->done) {
            h->done = true;
            h->act();
        }
        h->bytes.append(data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE *f = fopencookie(&hook, "w", io);
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// The input is cut, or written again at its size, or replaced, after the
// first pass: the preparation fails and says so, instead of writing a
// page of what was left.
TEST(Refusal, InputThatChangesBetweenThePassesIsAFailure)
{
    std::string plot = "IN;SP1;PU0,0;";
    for (int i = 0; i < 20000; ++i)
        plot += "PD" + std::to_string(i % 1000) + "," + std::to_string(i * 7 % 1000) + ";";
    struct Row {
        const char *what;
        std::function<void(const std::string &path)> change;
    } rows[] = {
        {"cut", [](const std::string &path) { ASSERT_EQ(truncate(path.c_str(), 24), 0); }},
        {"written again",
         [&](const std::string &path) {
             std::string other = plot;
             std::replace(other.begin(), other.end(), '7', '3');
             // The same size, a later time.
             struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
             put_file(path, other);
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
         }},
        {"grown",
         [](const std::string &path) {
             std::FILE *f = std::fopen(path.c_str(), "ab");
             std::fputs("PD0,0;", f);
             std::fclose(f);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = put_file(temp_path("changing.hpgl"), plot);
        WriteHook hook;
        hook.act = [&] { row.change(path); };
        std::FILE *out = hooked_output(hook);
        prep::Options options;
        prep::Report report;
        std::string error;
        EXPECT_FALSE(prep::prepare(path, out, options, report, error));
        EXPECT_EQ(error, path + " changed while it was read; prepare it again once it is whole");
        EXPECT_TRUE(hook.done) << "the second pass wrote nothing";
        std::fclose(out);
    }
    // Left alone, the same plot is prepared.
    WriteHook hook;
    hook.act = [] {};
    std::FILE *out = hooked_output(hook);
    prep::Options options;
    prep::Report report;
    std::string error;
    EXPECT_TRUE(prep::prepare(put_file(temp_path("changing.hpgl"), plot), out, options, report, error)) << error;
    std::fclose(out);
}

}  // namespace
