// What the preparer writes, read by the module itself (its lexer and
// interpreter, drawing into the recording drawing library): no syntax
// error, and the pass runs to the end, so that every segment and every
// label written is drawn, labels with exactly their text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "embedded.h"
#include "prep/module/screen_font.h"
#include "prepared_plot.h"
#include "recording_drawlib.h"
#include "scratch_files.h"
#include "xenv.h"

namespace {

// What a prepared plot should make the module draw, as counted from its text; check_read_whole
// compares both fields with the recorded drawing calls.
struct Written {
    long segments = 0;                // pairs of the PD commands
    std::vector<std::string> labels;  // the LB lines' text
};

// Reads the prepared plot the simple way its lines allow.
Written parse(const std::string &out)
{
    Written w;
    std::istringstream in(out);
    std::string line;
    // Lines end at a newline alone, so a label's text is kept byte for byte up to there, and lines
    // that start with neither LB nor PD count for nothing.
    while (std::getline(in, line)) {
        // LB is tested at the line's start, so a label such as "b,c PD1,2" adds no segments. For a
        // PD line, n commas part n + 1 numbers: "PD100,100,-50,80;" has three, and (3 + 1) / 2
        // gives two segments, each drawn from where the last ended. A bare "PD;" gives 1 / 2,
        // which is 0.
        if (line.rfind("LB", 0) == 0)
            w.labels.push_back(line.substr(2));
        else if (line.rfind("PD", 0) == 0)
            w.segments += (std::count(line.begin(), line.end(), ',') + 1) / 2;
    }
    return w;
}

// A failed ASSERT returns from this function alone, so the caller's loop still goes on to its next
// plot or mode.
void check_read_whole(const std::string &input, prep::TextMode mode)
{
    prep::Options o;
    o.text = mode;
    const Prepared p = prepare_file(input, o);
    ASSERT_TRUE(p.ok) << p.error;
    const std::string &out_path = p.path;
    const Written w = parse(p.out);

    // The module gets the same width and height the preparer fitted the plot to.
    EmbeddedPlot plot(out_path, o.width, o.height);
    const std::string messages = plot.render();
    EXPECT_EQ(messages.find("Syntax error"), std::string::npos) << messages;
    EXPECT_EQ(messages, "");
    // This compares the number of lines, not their coordinates; the cast keeps the comparison
    // between signed values.
    EXPECT_EQ(static_cast<long>(recording::calls_of(PdCall::DrawLine).size()), w.segments);
    std::vector<std::string> drawn;
    for (const PdCall &c : recording::calls_of(PdCall::DrawText))
        drawn.push_back(c.text);
    // Comparing the vectors checks number, order and exact bytes at once; with no LB lines, the
    // module must draw no text at all.
    EXPECT_EQ(drawn, w.labels);
}

struct Fixture {
    const char *what;
    std::string plot;
};

TEST(ModuleReadsPreparedPlots, Constructs)
{
    std::string long_label = "LB";
    // Sixty times 11 characters make a label of 660.
    for (int i = 0; i < 60; ++i)
        long_label += "label text ";
    // ETX ends an HP-GL label.
    long_label += "\x03";
    // A hex escape takes in every hex digit that follows, so "\x1b" and "E" stand as separate
    // literals: joined, they would be read as one escape, \x1bE.
    const Fixture fixtures[] = {
        {"lines, pens and dash types", "IN;SP3;LT2;PA-100,-100;PD100,100,-50,80;SP12;LT-6,3;PR5,5;PD10,0;LT;"},
        {"labels holding what ends the module's commands and numbers",
         "IN;PA0,0;PD100,100;PA10,10;LBa;b,c PD1,2 IN SC;\x03PA50,50;LB1.5E3 -- x\x03"},
        {"labels with line breaks, backspaces and control bytes",
         "IN;PA0,0;PD1000,1000;PA100,500;LBone\r\ntwo\x08/\x01\x7f\r\n\x03"},
        {"Latin-1 bytes and the byte the module reads as its end", "IN;PD10,10;LB\xe9t\xe9 \xff\xfe\x03PD20,20;"},
        {"a label longer than the module's token text", "IN;PD10,10;PA0,0;" + long_label},
        {"circles, arcs, wedges, curves, polygons",
         "IN;PA500,500;CI100;PD;AA500,500,120;AR-50,0,-90;AT600,600,700,500;EW80,30,200;WG50,0,90;"
         "RA700,700;ER-40,-40;BZ0,100,100,100,100,0;PM0;PD900,900,950,900;PM2;FP;EP;"},
        {"symbols and user characters", "IN;SM*;PA100,100,200,300;SM;UC99,4,8,-99,2,0;"},
        {"labels as strokes and symbols in a rotated frame", "IN;RO90;IP;SC0,10,0,10,1;PA5,5;DI1,1;LBtilted\x03"},
        {"markers and arcs with chord angles",
         "IN;PA500,500;CI100,60;CI-80,120;PD;AA500,600,90,30;AR0,-50,-200,45;AT700,700,800,500,60;EW50,0,270,40;"
         "WG40,90,180,90;"},
        {"reals with exponents", "IN;PA5e2,5e2;PD1.5E3,2.5e+2;PA500,500;DI4.48966e-09,100;LBup\x03"},
        {"PCL wrapped", "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n\x1b"
                        "E\x1b%0BIN;SP1;PD100,100;\x1b%0A\x1b"
                        "E"},
    };
    for (const Fixture &f : fixtures)
        for (const prep::TextMode mode : {prep::TextMode::Labels, prep::TextMode::Strokes}) {
            SCOPED_TRACE(std::string(f.what) + (mode == prep::TextMode::Labels ? ", labels" : ", strokes"));
            check_read_whole(xenv::write_file(f.plot), mode);
        }
}

// The widths the preparer places labels by are those the server gives the
// module's four label fonts.
TEST(ScreenFont, WidthsAreTheServersFonts)
{
    for (const int pixels : {10, 12, 14, 18}) {
        SCOPED_TRACE(pixels);
        // In an X font name the point size, in tenths, follows the pixel size: 12 gives
        // "--12-120-".
        const std::string name = "-adobe-helvetica-medium-r-normal--" + std::to_string(pixels) + "-" +
                                 std::to_string(pixels * 10) + "-*-*-*-*-iso8859-1";
        XFontStruct *font = XLoadQueryFont(xenv::display(), name.c_str());
        // A missing font stops the test here, before XTextWidth would read through a null pointer.
        ASSERT_NE(font, nullptr) << name;
        const prep::ScreenFont screen{pixels};
        for (int c = 32; c < 256; ++c) {
            // Codes 127 to 159 are control characters in ISO 8859-1, with no glyph to measure.
            if (c >= 127 && c < 160)
                continue;
            const char ch = static_cast<char>(c);
            EXPECT_EQ(screen.width(std::string_view(&ch, 1)), XTextWidth(font, &ch, 1)) << "character " << c;
        }
        // A whole string checks that the single widths add up, with Latin-1 bytes among them.
        const std::string text = "MKR 88.50 MHz  -30.0 dBm \xb5s \xe9t\xe9";
        EXPECT_EQ(screen.width(text), XTextWidth(font, text.data(), static_cast<int>(text.size())));
        XFreeFont(xenv::display(), font);
    }
}

TEST(ModuleReadsPreparedPlots, EveryCorpusFile)
{
#ifndef HPGL_CORPUS_DIR
    GTEST_SKIP() << "no plot corpus in this checkout";
#else
    const std::vector<std::string> files = corpus_plots(HPGL_CORPUS_DIR);
    // Without this, an empty directory would pass, as the loop below would check nothing.
    ASSERT_FALSE(files.empty()) << "no plots in " << HPGL_CORPUS_DIR;
    for (const std::string &f : files)
        for (const prep::TextMode mode : {prep::TextMode::Labels, prep::TextMode::Strokes}) {
            SCOPED_TRACE(f + (mode == prep::TextMode::Labels ? ", labels" : ", strokes"));
            check_read_whole(f, mode);
        }
#endif
}

}  // namespace
