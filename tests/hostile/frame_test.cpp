// Hostile colour files and author data, read at MSG_CREATE: the record
// ends up as the entries and the fields say, the messages are the
// module's own, and nothing is cut short by a crash or overrun.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "colours.h"
#include "hostile_support.h"

namespace {

using colours::named;

unsigned long pixel_of(const colours::Rgb &c)
{
    return colours::truecolor_pixel(c);
}

// Every test here needs a 24-bit TrueColor display, so that a pixel can be computed from an Rgb,
// and a HOME without a colour file, so that the pens show only what the test's own data sets. A
// failed ASSERT in SetUp keeps the test body from running.
class HostileFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Display *dpy = xenv::display();
        const Visual *v = DefaultVisual(dpy, DefaultScreen(dpy));
        ASSERT_EQ(v->c_class, TrueColor) << "DISPLAY must be the 24-bit server";
        ASSERT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 24);
        // No colour file of the user's: HOME is an empty directory.
        home_ = xenv::temp_dir() + "/home";
        mkdir(home_.c_str(), 0700);
        // Copied into a string, since setenv may invalidate the pointer getenv returned.
        const char *old = std::getenv("HOME");
        saved_home_ = old ? old : "";
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override { setenv("HOME", saved_home_.c_str(), 1); }

    std::string home_, saved_home_;
};

TEST_F(HostileFrame, ColourFileOfRandomBytes)
{
    // The seed is fixed and the C++ standard lays down mt19937's output, so each run feeds the
    // same bytes and a failure can be repeated.
    std::mt19937 random(20261222);
    std::string bytes(1 << 16, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    // Random bytes with the scanner's own characters mixed in, so that
    // some entries do scan.
    for (size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = " 12345678-\nred gold"[random() % 19];
    const std::string path = xenv::write_file("random.hpcolors", bytes);
    EmbeddedPlot w("plot.hpgl;" + path);
    const PlotInstance *pi = w.record();
    ASSERT_NE(pi, nullptr);

    // Which entries scan is not worked out here; each of pens 1 to 8 need only end on some colour
    // of the table, which includes the white given for an unknown name.
    std::set<unsigned long> allowed;
    for (const colours::Named &c : colours::kNames)
        allowed.insert(pixel_of(c.rgb));
    // Pens 0 and 9 lie outside the 1 to 8 an entry may set, so they must stay black and white.
    EXPECT_EQ(pi->pens[0].pixel, pixel_of(named("black")));
    EXPECT_EQ(pi->pens[9].pixel, pixel_of(named("white")));
    for (int pen = 1; pen <= 8; ++pen)
        EXPECT_TRUE(allowed.count(pi->pens[pen].pixel)) << "pen " << pen;

    // Every message is one of the colour file's two.
    std::istringstream lines(w.create_errors);
    int messages = 0;
    for (std::string line; std::getline(lines, line); ++messages) {
        const bool range = line == "pen numbers must be 1 to 8.";
        const std::string tail = " not supported, using white.";
        // The size test comes before the subtraction, which would wrap on a line shorter than the
        // tail; it also keeps the 6 characters of "Color " from overlapping the tail.
        const bool unknown = line.rfind("Color ", 0) == 0 && line.size() >= 6 + tail.size() &&
                             line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_TRUE(range || unknown) << line;
    }
    // Without a message the loop above would have checked nothing.
    EXPECT_GT(messages, 0);
}

TEST_F(HostileFrame, ColourFileOf100000Entries)
{
    std::string file;
    const colours::Named *last[9] = {};
    for (int i = 0; i < 100000; ++i) {
        const int pen = i % 8 + 1;
        // The i / 8 term changes a pen's colour from one round to the next: pen 1 gets index 0 at
        // i = 0 and (56 + 1) % 15 = 12 at i = 8. The last entry for a pen has to win.
        const colours::Named &c = colours::kNames[(i * 7 + i / 8) % 15];
        file += std::to_string(pen) + " " + c.name + (i % 3 ? "\n" : "\t");
        last[pen] = &c;
    }
    EmbeddedPlot w("plot.hpgl;" + xenv::write_file("many.hpcolors", file));
    ASSERT_NE(w.record(), nullptr);
    EXPECT_EQ(w.create_errors, "");
    for (int pen = 1; pen <= 8; ++pen)
        EXPECT_EQ(w.record()->pens[pen].pixel, pixel_of(last[pen]->rgb)) << "pen " << pen;
}

TEST_F(HostileFrame, ColourNameOf1000Characters)
{
    const std::string name(1000, 'q');
    EmbeddedPlot w("plot.hpgl;" + xenv::write_file("long.hpcolors", "3 " + name + "\n5 gold\n"));
    ASSERT_NE(w.record(), nullptr);
    EXPECT_EQ(w.create_errors, "Color " + name + " not supported, using white.\n");
    EXPECT_EQ(w.record()->pens[3].pixel, pixel_of(named("white")));
    EXPECT_EQ(w.record()->pens[5].pixel, pixel_of(named("gold")));
}

struct AuthorRow {
    const char *name;
    std::string author;
    std::string file_name;  // as the record keeps it
    std::string font_name;
    std::string pass_errors;  // standard error of a pass
};

const std::string kSizeFont = "-adobe-helvetica-medium-r-normal--12-120-*-*-*-*-iso8859-1";

std::vector<AuthorRow> author_rows()
{
    const std::string word(100000, 'w');
    const std::string cut(255, 'w');
    // Grows to exactly 100,000 characters: 10 at the start, then 33,330 times 3. The expected file
    // name is the first word without its leading space.
    std::string words = " plot.hpgl";
    while (words.size() < 100000)
        words += " x\t";
    const std::string font(100000, 'f');
    // This file exists and holds a line to draw, so its row expects only the font message, and the
    // empty recording shows that nothing was drawn after it.
    const std::string plot = xenv::write_file("drawn.hpgl", "PA0,0;PD33000,0;");
    return {
        {"one word of 100,000 characters, no ';'", word, cut, kSizeFont,
         "Could not open file \"" + cut + "\" for read access.\n"},
        {"100,000 characters of words, no ';'", words, "plot.hpgl", kSizeFont,
         "Could not open file \"plot.hpgl\" for read access.\n"},
        {"100,000 ';'", std::string(100000, ';'), "", kSizeFont, "Could not open file \"\" for read access.\n"},
        {"colour path and font of 100,000 characters", plot + ";" + std::string(100000, 'c') + ";" + font, plot,
         std::string(255, 'f'), "Could not load font " + std::string(255, 'f') + "\n"},
    };
}

TEST_F(HostileFrame, AuthorDataRows)
{
    for (const AuthorRow &row : author_rows()) {
        SCOPED_TRACE(row.name);
        EmbeddedPlot w(row.author);
        const PlotInstance *pi = w.record();
        ASSERT_NE(pi, nullptr);
        EXPECT_EQ(w.create_errors, "");
        EXPECT_EQ(pi->file_name, row.file_name);
        EXPECT_EQ(pi->font_name, row.font_name);
        // The comparisons above stop at the first NUL, so the last byte is checked by itself.
        EXPECT_EQ(pi->file_name[kNameSize - 1], '\0');
        EXPECT_EQ(pi->font_name[kNameSize - 1], '\0');
        // No row supplies a readable colour file, so pen 2 must have its default, green.
        EXPECT_EQ(pi->pens[2].pixel, pixel_of(named("green")));
        EXPECT_EQ(w.render(), row.pass_errors);
        EXPECT_TRUE(recording::lines().empty());
    }
}

}  // namespace
