// The author data: the split into plot source, colour file and label
// font, and the label font chosen from the window size.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "colours.h"
#include "frame_support.h"
#include "viewer/services/helpfile.h"

namespace {

// The four names differ just in pixel and point size (10-100 to 18-180), so a wrong choice shows
// as a plain string difference. The Split rows expect kFont12 without passing a size, so they rely
// on EmbeddedPlot's default size having its smaller side from 200 to 699.
const char *const kFont10 = "-adobe-helvetica-medium-r-normal--10-100-*-*-*-*-iso8859-1";
const char *const kFont12 = "-adobe-helvetica-medium-r-normal--12-120-*-*-*-*-iso8859-1";
const char *const kFont14 = "-adobe-helvetica-medium-r-normal--14-140-*-*-*-*-iso8859-1";
const char *const kFont18 = "-adobe-helvetica-medium-r-normal--18-180-*-*-*-*-iso8859-1";

// Pen 1 tells which colour file creation read: the one in HOME makes it
// blue, the one named in the author data green; with none it stays red.
enum class Colors { Default, Home, Named };

// Default leaves the switch by break and shares the last return, so a value outside the enum also
// yields red rather than running off the end of the function.
unsigned long pen1_pixel(Colors c)
{
    switch (c) {
    case Colors::Home:
        return colours::truecolor_pixel(colours::named("blue"));
    case Colors::Named:
        return colours::truecolor_pixel(colours::named("green"));
    case Colors::Default:
        break;
    }
    return colours::truecolor_pixel(colours::named("red"));
}

// Gives each test a HOME with a colour file of its own, so pen 1 doesn't depend on the files of
// the user running the tests.
class AuthorData : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = xenv::temp_dir() + "/author_home";
        std::filesystem::create_directories(home_);
        // The name is relative to the scratch folder and must land in home_, so the folder is
        // created first and "author_home" has to match in both places.
        xenv::write_file("author_home/.hpcolors", "1 blue\n");
        named_ = xenv::write_file("1 green\n");
        guard_.emplace("HOME", home_.c_str());
    }
    void TearDown() override { guard_.reset(); }

    // Replaces every "%C" with the path of the green colour file.
    std::string expand(std::string text) const
    {
        // Each search starts again at the front, so the loop ends only because the path put in
        // holds no "%C" itself. In "plot.hpgl;%C;fixed" the mark is found at 10 and its two
        // characters give way to the path.
        for (std::size_t at; (at = text.find("%C")) != std::string::npos;)
            text.replace(at, 2, named_);
        return text;
    }

    std::string home_, named_;
    // Optional because the guard needs home_, which is known only in SetUp. It is declared after
    // the strings, so it is destroyed before them even if TearDown hasn't reset it.
    std::optional<frame::EnvGuard> guard_;
};

struct SplitCase {
    const char *name;
    std::optional<const char *> author;  // nullopt: a null author_data
    const char *file_name;
    const char *font_name;  // the font in the record after creation
    // Home when the text has no semicolon, Default when the second field is there but blank, Named
    // when it holds a path.
    Colors colors;
    // When set: what a pass writes, the plot's baggage being looked up in
    // a help file that holds none of that name.
    const char *pass_err = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Without it a failing row is printed as raw bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes WithParamInterface rather than TestWithParam, since AuthorData already derives from Test
// and a second Test base would be ambiguous.
class Split : public AuthorData, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, FieldsLandWhereTheyBelong)
{
    const SplitCase &c = GetParam();
    std::optional<std::string> author;
    // "%C" is replaced here and not in the table, because the rows are built before any fixture
    // has written the colour file. A null row leaves author empty, which is a different case from
    // the row with "".
    if (c.author)
        author = expand(*c.author);
    const std::optional<std::string> original = author;
    EmbeddedPlot p(deferred, author);
    EXPECT_EQ(p.create(), "");
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    EXPECT_STREQ(pi->file_name, c.file_name);
    EXPECT_STREQ(pi->font_name, c.font_name);
    EXPECT_EQ(pi->pens[1].pixel, pen1_pixel(c.colors));
    // The viewer's text is read, never changed.
    if (original) {
        // Guarded by original, as building a std::string from a null author_data would be
        // undefined.
        EXPECT_EQ(std::string(p.data.author_data), *original);
    }
    if (c.pass_err) {
        std::string error;
        // The archive's one entry is "a", so neither the empty name of "!" nor "plots/a.hpgl" can
        // be found in it. The expected messages show that the "!" kept in file_name is dropped for
        // the lookup.
        HelpFile *help = help_file_open(xenv::write_zip("split.zip", {{"a", "PA0,0;"}}).c_str(), &error);
        ASSERT_NE(help, nullptr) << error;
        p.data.help_file = help;
        EXPECT_EQ(p.render(), c.pass_err);
        // p.data still points at the help file, so the plot is destroyed before that file is
        // closed; left to its destructor, it would go after.
        p.destroy();
        help_file_close(help);
    }
}

const char *const kNamed = "fixed";

// Semicolons split the fields, and each field is its first word between spaces, tabs and newlines:
// " plot.hpgl ; %C ; fixed " gives "plot.hpgl", the path and "fixed". A carriage return stays in
// the word. A single semicolon matters: "plot.hpgl" leaves pen 1 blue from HOME, while
// "plot.hpgl;" leaves it red. An empty third field falls back to the font chosen by size, even
// when a fourth follows. The row names become test names, so they must be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Fields, Split,
    ::testing::Values(
        SplitCase{"OneWord", "plot.hpgl", "plot.hpgl", kFont12, Colors::Home},
        SplitCase{"OneWordInBlanks", " \t\nplot.hpgl \t\n", "plot.hpgl", kFont12, Colors::Home},
        SplitCase{"BlankCutsField1", "plot.hpgl more words", "plot.hpgl", kFont12, Colors::Home},
        SplitCase{"TabCutsField1", "plot\tx", "plot", kFont12, Colors::Home},
        SplitCase{"NewlineCutsField1", "plot\nx", "plot", kFont12, Colors::Home},
        SplitCase{"CarriageReturnIsNoBlank", "plot\r", "plot\r", kFont12, Colors::Home},
        SplitCase{"EmptyField2", "plot.hpgl;", "plot.hpgl", kFont12, Colors::Default},
        SplitCase{"BlankField2", "plot.hpgl; \t\n ", "plot.hpgl", kFont12, Colors::Default},
        SplitCase{"EmptyField2AndFont", "plot.hpgl;;fixed", "plot.hpgl", kNamed, Colors::Default},
        SplitCase{"Field2", "plot.hpgl;%C", "plot.hpgl", kFont12, Colors::Named},
        SplitCase{"Field2InBlanks", "plot.hpgl ;  %C  ", "plot.hpgl", kFont12, Colors::Named},
        SplitCase{"Field2WordCut", "plot.hpgl;%C nothing", "plot.hpgl", kFont12, Colors::Named},
        SplitCase{"AllThree", " plot.hpgl ; %C ; fixed ", "plot.hpgl", kNamed, Colors::Named},
        SplitCase{"Field3WordCut", "plot.hpgl;%C;fixed 7x13", "plot.hpgl", kNamed, Colors::Named},
        SplitCase{"EmptyField3", "plot.hpgl;%C;", "plot.hpgl", kFont12, Colors::Named},
        SplitCase{"BlankField3", "plot.hpgl;%C; \t\n", "plot.hpgl", kFont12, Colors::Named},
        SplitCase{"FourthFieldIgnored", "plot.hpgl;%C;fixed;7x13", "plot.hpgl", kNamed, Colors::Named},
        SplitCase{"FourthFieldAfterEmptyThird", "plot.hpgl;%C;;fixed", "plot.hpgl", kFont12, Colors::Named},
        SplitCase{"EmptyField1", ";%C", "", kFont12, Colors::Named},
        SplitCase{"BangAlone", "!", "!", kFont12, Colors::Home, "Could not open baggage file \"\" for read access.\n"},
        SplitCase{"Baggage", "!plots/a.hpgl;%C", "!plots/a.hpgl", kFont12, Colors::Named,
                  "Could not open baggage file \"plots/a.hpgl\" for read access.\n"},
        SplitCase{"Empty", "", "", kFont12, Colors::Home},
        SplitCase{"NullAuthorData", std::nullopt, "", kFont12, Colors::Home}),
    [](const auto &info) { return std::string(info.param.name); });

// Of 300 characters, indexes 0 to 254 are kept and index 255 holds the terminator. The empty
// middle field puts the long font name third, so both limits are tested in one creation.
TEST_F(AuthorData, LongNamesKeepTheirFirst255Characters)
{
    const std::string file_name(300, 'f');
    const std::string font_name(300, 'n');
    EmbeddedPlot p(deferred, file_name + ";;" + font_name);
    p.create();
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(std::string(pi->file_name), file_name.substr(0, 255));
    EXPECT_EQ(std::string(pi->font_name), font_name.substr(0, 255));
    EXPECT_EQ(pi->file_name[255], '\0');
    EXPECT_EQ(pi->font_name[255], '\0');
}

// The longest name that fits: one character less room would cut it here, while the 300-character
// case alone wouldn't tell where the limit is meant to lie for a name that fits exactly.
TEST_F(AuthorData, A255CharacterNameIsKeptWhole)
{
    const std::string file_name(255, 'g');
    EmbeddedPlot p(deferred, file_name);
    p.create();
    ASSERT_NE(p.record(), nullptr);
    EXPECT_EQ(std::string(p.record()->file_name), file_name);
}

// A named font is loaded as it stands at every pass; the size plays no
// part.
TEST_F(AuthorData, NamedFontIsLoadedAtEveryPass)
{
    const std::string plot = xenv::write_file("SP1;PA0,0;PD100,100;");
    // At 900 by 900 the size would choose kFont18, so "fixed" can't have come from the size.
    EmbeddedPlot p(deferred, plot + ";;fixed", 900, 900);
    p.create();
    ASSERT_NE(p.record(), nullptr);
    EXPECT_STREQ(p.record()->font_name, "fixed");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(p.render(), "");
        const auto loads = recording::calls_of(PdCall::LoadFont);
        // One load is expected on the second pass too, so the recorded calls must be those of the
        // latest pass and not a running total.
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].text, "fixed");
    }
}

// A font name the server doesn't know is still what the pass asks for.
TEST_F(AuthorData, UnknownNamedFontIsAskedForAsItStands)
{
    const std::string plot = xenv::write_file("PA0,0;PD100,100;");
    // 150 by 150 would choose kFont10, so a fallback to the size's font would show in the recorded
    // name.
    EmbeddedPlot p(deferred, plot + ";;-no-such-font-*", 150, 150);
    p.create();
    ASSERT_NE(p.record(), nullptr);
    EXPECT_EQ(p.render(), "Could not load font -no-such-font-*\n");
    const auto loads = recording::calls_of(PdCall::LoadFont);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, "-no-such-font-*");
}

struct SizeCase {
    int width, height;
    const char *font_name;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height;
}

class FontSize : public ::testing::TestWithParam<SizeCase> {};

// Checks the choice twice: in the record after creation, and in the one load of the pass. What
// render returns is not compared, so a message about the font doesn't fail the row.
TEST_P(FontSize, SmallerSideChoosesTheFont)
{
    const SizeCase &c = GetParam();
    const std::string plot = xenv::write_file("PA0,0;");
    EmbeddedPlot p(deferred, plot, c.width, c.height);
    p.create();
    ASSERT_NE(p.record(), nullptr);
    EXPECT_STREQ(p.record()->font_name, c.font_name);
    p.render();
    const auto loads = recording::calls_of(PdCall::LoadFont);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, c.font_name);
}

// The rows sit on both sides of each limit: a smaller side below 200 gives 10, 200 to 699 gives
// 12, 700 to 799 gives 14, and 800 or more gives 18. So 700x699 is still 12 and 799x800 is 14.
// Pairs with the sides swapped show that either side can decide; zero and negative sizes count as
// small.
INSTANTIATE_TEST_SUITE_P(Thresholds, FontSize,
                         ::testing::Values(SizeCase{199, 1000, kFont10}, SizeCase{1000, 199, kFont10},
                                           SizeCase{200, 200, kFont12}, SizeCase{700, 699, kFont12},
                                           SizeCase{699, 5000, kFont12}, SizeCase{799, 800, kFont14},
                                           SizeCase{700, 700, kFont14}, SizeCase{800, 800, kFont18},
                                           SizeCase{5000, 800, kFont18}, SizeCase{0, 0, kFont10},
                                           SizeCase{-1, 900, kFont10}, SizeCase{900, -300, kFont10},
                                           SizeCase{-900, -900, kFont10}),
                         [](const auto &info) {
                             // A test name can't hold a minus sign, so -1 by 900 becomes
                             // "minus1x900".
                             auto n = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
                             return n(info.param.width) + "x" + n(info.param.height);
                         });

}  // namespace
