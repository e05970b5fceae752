// The pen colour table: default colours, the colour file and its
// diagnostics, where the file is looked for, and the colours allocated on
// a TrueColor screen and on a monochrome one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <map>

#include "colours.h"
#include "frame_support.h"

namespace {

using colours::named;
using colours::Rgb;
using colours::truecolor_pixel;

const Rgb kBlack = named("black"), kBlue = named("blue"), kWhite = named("white"), kGold = named("gold"),
          kViolet = named("violet");

// Only the three colour channels are copied, not pixel or flags. The result equals what the colour
// file asked for only while nothing is allocated, because an allocation on a colour screen writes
// the shown colour back into the pen.
std::array<Rgb, 10> rgb_of(const PlotInstance *pi)
{
    std::array<Rgb, 10> out{};
    for (int i = 0; i < 10; ++i)
        out[i] = {pi->pens[i].red, pi->pens[i].green, pi->pens[i].blue};
    return out;
}

// The pens as a file leaves them: the defaults with some pens changed.
std::array<Rgb, 10> pens_with(std::map<int, Rgb> changes)
{
    // The array starts out uninitialised and the copy below is what fills it, so kDefaultPens has
    // to supply exactly ten entries, one for each pen from 0 to 9.
    std::array<Rgb, 10> out;
    std::copy(std::begin(colours::kDefaultPens), std::end(colours::kDefaultPens), out.begin());
    // The pen number is used as an index without a check, so the keys of a test's change list must
    // stay within 0 to 9.
    for (const auto &[pen, rgb] : changes)
        out[pen] = rgb;
    return out;
}

// On a display whose default visual reports two colormap entries nothing
// is allocated, so the pens hold exactly the colours the file gave them.
class Monochrome : public ::testing::Test {
protected:
    // The guard is a member, so the visual is already altered when a derived fixture's SetUp and
    // the test body run. It is restored only after the plots local to the body are gone.
    Monochrome() : entries_(xenv::display(), 2) {}
    frame::MapEntriesGuard entries_;
};

// ---------------------------------------------------------------------
// The fifteen names

using NameCase = colours::Named;

class ColorName : public Monochrome, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ColorName, GivesItsColourToThePen)
{
    const NameCase &c = GetParam();
    // Pen 8 is white by default and pen 1 red, so every name changes at
    // least one of them.
    EmbeddedPlot p(deferred, "plot;" + xenv::write_file(std::string("1 ") + c.name + "\n8 " + c.name + "\n"));
    EXPECT_EQ(p.create(), "");
    ASSERT_NE(p.record(), nullptr);
    EXPECT_EQ(rgb_of(p.record()), pens_with({{1, c.rgb}, {8, c.rgb}}));
    for (const XColor &pen : p.record()->pens) {
        // On this two-entry visual the pens keep a zero pixel for every name, black and white
        // included, which shows that reading the colour file alone never fills in a pixel.
        EXPECT_EQ(pen.pixel, 0u);
        EXPECT_EQ(pen.flags, 0);
    }
}

// The name becomes the end of the test's name, so the table's names have to be unique and made of
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, ColorName, ::testing::ValuesIn(colours::kNames),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------
// The file's content

struct FileCase {
    const char *name;
    std::string content;
    // Holds just the pens that end up different from the defaults; pens_with fills in the others.
    // An entry that the reader ignores must not appear here, as with pen 9 in "9 red".
    std::map<int, Rgb> changes;
    // The exact text that create() returns, with the messages in the order of the entries that
    // cause them. Empty means that the file is read without a word.
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's short name with a
// failure, not the raw contents of the struct, which for LongName would include a thousand
// characters.
void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.name;
}

class ColorFile : public Monochrome, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ColorFile, Reads)
{
    const FileCase &c = GetParam();
    EmbeddedPlot p(deferred, "plot;" + xenv::write_file(c.content));
    EXPECT_EQ(p.create(), c.err);
    // The record must exist even where a diagnostic is expected: a bad entry in the colour file is
    // reported but does not end the creation.
    ASSERT_NE(p.record(), nullptr);
    EXPECT_EQ(rgb_of(p.record()), pens_with(c.changes));
}

// Holds no blank, so it counts as a single word. The diagnostic has to repeat all 1000 characters,
// and the entry after it must still be read from the right place.
const std::string kLongName(1000, 'q');

// The cases treat the file as pairs of a number and a word, with any white space between them. In
// "0x10 3 gold" the number is 0 and the word x10: the pen is reported, the word is not looked up,
// and 3 gold follows. In "red 3 gold" the first word stands where a number belongs and is dropped.
// In "3 gold 9" no word follows the 9, so there is no entry and no report, although 9 is out of
// range.
INSTANTIATE_TEST_SUITE_P(
    Entries, ColorFile,
    ::testing::Values(
        FileCase{"Empty", "", {}, ""}, FileCase{"Gold", "3 gold\n", {{3, kGold}}, ""},
        FileCase{"NoLineEnd", "3 gold", {{3, kGold}}, ""},
        FileCase{"CaseMatters", "3 Gold\n", {{3, kWhite}}, "Color Gold not supported, using white.\n"},
        FileCase{"UnknownName", "2 goldfish\n", {{2, kWhite}}, "Color goldfish not supported, using white.\n"},
        FileCase{"LaterEntryWins", "2 red\n2 blue\n", {{2, kBlue}}, ""},
        FileCase{"TwoEntriesOnOneLine", "1 gold 2 violet\n", {{1, kGold}, {2, kViolet}}, ""},
        FileCase{"LinesCarryNoMeaning", "1\ngold\t2\n\n  violet", {{1, kGold}, {2, kViolet}}, ""},
        FileCase{"CrLf", "1 gold\r\n2 violet\r\n", {{1, kGold}, {2, kViolet}}, ""},
        FileCase{
            "AllEightPens",
            "1 black 2 black 3 black 4 black 5 black 6 black 7 black 8 black",
            {{1, kBlack}, {2, kBlack}, {3, kBlack}, {4, kBlack}, {5, kBlack}, {6, kBlack}, {7, kBlack}, {8, kBlack}},
            ""},
        FileCase{"SignedPen", "+3 gold -0 red\n", {{3, kGold}}, "pen numbers must be 1 to 8.\n"},
        // A pen outside 1 to 8 is reported, its entry ignored, and reading goes on.
        FileCase{"Pen0", "0 red\n3 gold\n", {{3, kGold}}, "pen numbers must be 1 to 8.\n"},
        FileCase{"Pen9", "9 red\n4 gold\n", {{4, kGold}}, "pen numbers must be 1 to 8.\n"},
        FileCase{"NegativePen", "-1 red 1 violet", {{1, kViolet}}, "pen numbers must be 1 to 8.\n"},
        FileCase{"HugePen", "99999999999 red 1 violet", {{1, kViolet}}, "pen numbers must be 1 to 8.\n"},
        FileCase{"BadPenAndBadName",
                 "0 Gold 2 Gold",
                 {{2, kWhite}},
                 "pen numbers must be 1 to 8.\nColor Gold not supported, using white.\n"},
        // A word where a pen number belongs is dropped silently.
        FileCase{"WordForPen", "red 3 gold\n", {{3, kGold}}, ""},
        FileCase{"WordsForPens", "x y 3 gold z\n", {{3, kGold}}, ""},
        FileCase{"LoneSign", "- 3 gold", {{3, kGold}}, ""}, FileCase{"SignThenWord", "-x 3 gold", {{3, kGold}}, ""},
        FileCase{"HexIsAPenAndAName", "0x10 3 gold", {{3, kGold}}, "pen numbers must be 1 to 8.\n"},
        FileCase{"TrailingNumber", "3 gold 4\n", {{3, kGold}}, ""},
        FileCase{"TrailingNumberAfterBlanks", "3 gold\n4 \n\n", {{3, kGold}}, ""}, FileCase{"OnlyANumber", "5", {}, ""},
        FileCase{"TrailingPen9IsDroppedUnreported", "3 gold 9", {{3, kGold}}, ""},
        FileCase{"NumberGluedToName", "5x\n", {{5, kWhite}}, "Color x not supported, using white.\n"},
        FileCase{"NumberGluedToKnownName", "5gold\n", {{5, kGold}}, ""},
        // A long name is read whole.
        FileCase{"LongName",
                 "1 " + kLongName + " 2 gold\n",
                 {{1, kWhite}, {2, kGold}},
                 "Color " + kLongName + " not supported, using white.\n"},
        FileCase{"TwelveCharacters",
                 "1 goldgoldgold 2 violet",
                 {{1, kWhite}, {2, kViolet}},
                 "Color goldgoldgold not supported, using white.\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------
// Where the file is looked for

class ColorPath : public Monochrome {
protected:
    void SetUp() override
    {
        // Each test gets a directory named after itself, so a .hpcolors written by one test is not
        // found by another that expects none.
        dir_ = xenv::temp_dir() + "/path_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
    }
    std::string write(const std::string &dir, const std::string &name, const std::string &content)
    {
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/" + name;
        std::FILE *f = std::fopen(path.c_str(), "w");
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and can't be used
        // in a function that returns a string. The check on f below therefore has to guard the
        // writing itself.
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fputs(content.c_str(), f);
            std::fclose(f);
        }
        return path;
    }
    // A directory of about `length` characters, in 200-character steps.
    std::string long_dir(std::size_t length)
    {
        std::string dir = dir_;
        // Builds only the name; write() creates the directories. Each step adds a slash and 199
        // letters, which keeps a single component below the usual limit of 255. The result can
        // overshoot by up to 199: from 60 characters, a length of 1000 takes five steps and gives
        // 1060.
        while (dir.size() < length)
            dir += "/" + std::string(199, 'd');
        return dir;
    }
    std::string dir_;
};

TEST_F(ColorPath, HomeColourFileIsRead)
{
    write(dir_, ".hpcolors", "1 gold\n");
    // HOME has to be changed before create(), which is when the colour file is looked up; the
    // deferred plot has read nothing until then.
    frame::EnvGuard home("HOME", dir_.c_str());
    EmbeddedPlot p(deferred, "plot");
    EXPECT_EQ(p.create(), "");
    EXPECT_EQ(rgb_of(p.record()), pens_with({{1, kGold}}));
}

TEST_F(ColorPath, NoColourFileLeavesDefaultsSilently)
{
    frame::EnvGuard home("HOME", dir_.c_str());
    EmbeddedPlot p(deferred, "plot");
    EXPECT_EQ(p.create(), "");
    EXPECT_EQ(rgb_of(p.record()), pens_with({}));
}

TEST_F(ColorPath, WithoutHomeTheWorkingDirectoryIsUsed)
{
    write(dir_, ".hpcolors", "2 gold\n");
    // A null value removes HOME from the environment, which is not the same as setting it to an
    // empty string. The file is then found by its bare name in the directory that the next guard
    // enters.
    frame::EnvGuard home("HOME", nullptr);
    frame::CwdGuard cwd(dir_);
    EmbeddedPlot p(deferred, "plot");
    EXPECT_EQ(p.create(), "");
    EXPECT_EQ(rgb_of(p.record()), pens_with({{2, kGold}}));
}

TEST_F(ColorPath, NamedFileReplacesTheHomeFile)
{
    write(dir_, ".hpcolors", "1 gold\n");
    const std::string named = write(dir_ + "/other", "colors", "2 violet\n");
    frame::EnvGuard home("HOME", dir_.c_str());
    EmbeddedPlot p(deferred, "plot;" + named);
    EXPECT_EQ(p.create(), "");
    // Pen 1 keeps its default although the home file recolours it: the named file is read in place
    // of the home file, not on top of it.
    EXPECT_EQ(rgb_of(p.record()), pens_with({{2, kViolet}}));
}

TEST_F(ColorPath, EmptyFieldReadsNoFile)
{
    write(dir_, ".hpcolors", "1 gold\n");
    frame::EnvGuard home("HOME", dir_.c_str());
    frame::CwdGuard cwd(dir_);  // not even ".hpcolors" of the working directory
    // The second field is present but blank, which turns the colour file off. This differs from
    // plain "plot", where the field is absent and the home file is read. The third field shows
    // that a blank one still keeps its place.
    EmbeddedPlot p(deferred, "plot; ;fixed");
    EXPECT_EQ(p.create(), "");
    EXPECT_EQ(rgb_of(p.record()), pens_with({}));
}

TEST_F(ColorPath, MissingOrUnreadableNamedFileIsSkippedSilently)
{
    // The second path is the test's own directory. It exists, so it gets past a mere check for
    // existence, yet it can't be read as a file.
    for (const std::string &path : {dir_ + "/missing", dir_}) {
        EmbeddedPlot p(deferred, "plot;" + path);
        EXPECT_EQ(p.create(), "") << path;
        EXPECT_EQ(rgb_of(p.record()), pens_with({})) << path;
    }
}

// Only a regular file is read: a device that never ends and a pipe with
// no writer would otherwise keep the creation from ever finishing.
TEST_F(ColorPath, DevicesAndPipesAreSkipped)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo}) {
        EmbeddedPlot p(deferred, "plot;" + path);
        EXPECT_EQ(p.create(), "") << path;
        EXPECT_EQ(rgb_of(p.record()), pens_with({})) << path;
    }
}

// The path has no length limit, whether it comes from HOME or from the
// author data.
TEST_F(ColorPath, LongHomeIsUsedWhole)
{
    const std::string home = long_dir(1000);
    write(home, ".hpcolors", "4 gold\n");
    frame::EnvGuard guard("HOME", home.c_str());
    EmbeddedPlot p(deferred, "plot");
    EXPECT_EQ(p.create(), "");
    EXPECT_EQ(rgb_of(p.record()), pens_with({{4, kGold}}));
}

TEST_F(ColorPath, LongNamedPathIsUsedWhole)
{
    const std::string path = write(long_dir(1400), "colors", "5 gold\n");
    // Confirms that the path really is as long as the test claims: long_dir stops at 1400
    // characters or more, and the file name adds seven.
    ASSERT_GT(path.size(), 1400u);
    EmbeddedPlot p(deferred, "plot;" + path + ";fixed");
    EXPECT_EQ(p.create(), "");
    EXPECT_EQ(rgb_of(p.record()), pens_with({{5, kGold}}));
    // The font comes after the long path in the author data, so finding it intact shows that the
    // path was split off at the right semicolon.
    EXPECT_STREQ(p.record()->font_name, "fixed");
}

// ---------------------------------------------------------------------
// Allocation on the TrueColor screen, and pen selection

std::string all_pens_plot()
{
    // Selects the pens in rising order, so that the foreground call at index i belongs to pen i.
    // The file is written once and shared by the tests that use it.
    static const std::string path = xenv::write_file("SP0;SP1;SP2;SP3;SP4;SP5;SP6;SP7;SP8;SP9;");
    return path;
}

TEST(Allocation, DefaultPensGetTheirScreenPixels)
{
    EmbeddedPlot p(deferred, all_pens_plot() + ";");
    ASSERT_EQ(p.create(), "");
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    ASSERT_EQ(pi->is_color, 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pi->pens[i].pixel, truecolor_pixel(colours::kDefaultPens[i])) << "pen " << i;
    }

    p.render();
    const auto fg = recording::calls_of(PdCall::SetForeground);
    // One call for each SP, with pens 0 and 9 among them. The size is asserted first because the
    // loop below indexes the list up to 9.
    ASSERT_EQ(fg.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fg[i].value, pi->pens[i].pixel) << "SP" << i;
        EXPECT_EQ(fg[i].gc, DefaultGC(xenv::display(), DefaultScreen(xenv::display())));
    }
    // The record remembers the pixel of the last pen selected, which is pen 9 at the end of this
    // plot.
    EXPECT_EQ(pi->current_pixel, pi->pens[9].pixel);
}

// Every name of the table, allocated: the pixel the server gives its
// colour, and the colour the screen shows written back into the pen.
TEST(Allocation, FileColoursGetTheirScreenPixels)
{
    Display *dpy = xenv::display();
    const Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
    // A file can set only pens 1 to 8, so the names are allocated eight at a time with a new plot
    // for each group. The name at index 8 opens the second group and lands on pen 8 - 8 + 1 = 1.
    for (std::size_t first = 0; first < std::size(colours::kNames); first += 8) {
        std::string content;
        for (std::size_t i = first; i < first + 8 && i < std::size(colours::kNames); ++i)
            content += std::to_string(i - first + 1) + " " + colours::kNames[i].name + "\n";
        EmbeddedPlot p(deferred, "plot;" + xenv::write_file(content));
        ASSERT_EQ(p.create(), "");
        PlotInstance *pi = p.record();
        ASSERT_NE(pi, nullptr);
        for (std::size_t i = first; i < first + 8 && i < std::size(colours::kNames); ++i) {
            const XColor &pen = pi->pens[i - first + 1];
            const Rgb &c = colours::kNames[i].rgb;
            EXPECT_EQ(pen.pixel, truecolor_pixel(c)) << colours::kNames[i].name;
            // The server is asked what the pixel really shows, since a screen may round a
            // requested colour to what its channels can hold. The pen must carry the rounded
            // values, so it is compared with these and not with the table.
            XColor shown{};
            shown.pixel = pen.pixel;
            XQueryColor(dpy, cmap, &shown);
            EXPECT_EQ((Rgb{pen.red, pen.green, pen.blue}), (Rgb{shown.red, shown.green, shown.blue}))
                << colours::kNames[i].name;
        }
    }
}

// Pens 0 and 9 can't be recoloured: SP0 is black and SP9 white whatever
// the file says.
TEST(Allocation, Pens0And9KeepBlackAndWhite)
{
    EmbeddedPlot p(deferred, all_pens_plot() + ";" + xenv::write_file("0 red 9 red 1 gold"));
    // One message for each refused entry, so the same text appears twice. Pen 1 turning gold below
    // shows that reading went on after both.
    EXPECT_EQ(p.create(), "pen numbers must be 1 to 8.\npen numbers must be 1 to 8.\n");
    ASSERT_NE(p.record(), nullptr);
    p.render();
    const auto fg = recording::calls_of(PdCall::SetForeground);
    ASSERT_EQ(fg.size(), 10u);
    EXPECT_EQ(fg[0].value, truecolor_pixel(kBlack));
    EXPECT_EQ(fg[1].value, truecolor_pixel(kGold));
    EXPECT_EQ(fg[9].value, truecolor_pixel(kWhite));
}

// A printer pass sets the screen pixel of the pen on the printer's GC.
TEST(Allocation, PrinterPassGetsTheScreenPixels)
{
    EmbeddedPlot p(deferred, xenv::write_file("SP3;SP0;") + ";" + xenv::write_file("3 gold"));
    ASSERT_EQ(p.create(), "");
    ASSERT_NE(p.record(), nullptr);
    Display *printer = xenv::open_display("DISPLAY");
    GC printer_gc = XCreateGC(printer, DefaultRootWindow(printer), 0, nullptr);
    // A second connection to the same server plays the printer; the recording library is told to
    // report it as one for the length of the pass.
    recording::set_printer(printer, true);
    // Only the display and the GC differ from the data used at creation, so whatever changes in
    // the pass comes from drawing to the printer.
    EmbedData job = p.data;
    job.display = printer;
    job.gc = printer_gc;
    p.render(&job);
    // Cleared before the connection is closed, so that no mark is left on a Display pointer that
    // is no longer valid.
    recording::set_printer(printer, false);
    const auto fg = recording::calls_of(PdCall::SetForeground);
    ASSERT_EQ(fg.size(), 2u);
    EXPECT_EQ(fg[0].dpy, printer);
    EXPECT_EQ(fg[0].gc, printer_gc);
    EXPECT_EQ(fg[0].value, truecolor_pixel(kGold));
    EXPECT_EQ(fg[1].gc, printer_gc);
    EXPECT_EQ(fg[1].value, truecolor_pixel(kBlack));
    XFreeGC(printer, printer_gc);
    XtCloseDisplay(printer);
}

// A screen with two colormap entries: no colour is allocated, creation
// completes, and SP leaves the GC alone.
TEST(Allocation, MonochromeAllocatesNothingAndSpChangesNothing)
{
    Display *dpy = xenv::display();
    const int scr = DefaultScreen(dpy);
    frame::MapEntriesGuard entries(dpy, 2);
    // Any value other than white will do: finding white further down then proves that creation set
    // the foreground itself.
    XSetForeground(dpy, DefaultGC(dpy, scr), 0x123456);
    EmbeddedPlot p(deferred, all_pens_plot() + ";" + xenv::write_file("1 gold"));
    ASSERT_EQ(p.create(), "");
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->is_color, 0);
    for (const XColor &pen : pi->pens)
        EXPECT_EQ(pen.pixel, 0u);
    EXPECT_EQ(rgb_of(pi), pens_with({{1, kGold}}));
    ASSERT_NE(p.canvas(), nullptr);
    EXPECT_TRUE(XtIsManaged(p.canvas()));
    XGCValues v;
    ASSERT_TRUE(XGetGCValues(dpy, DefaultGC(dpy, scr), GCForeground | GCBackground, &v));
    EXPECT_EQ(v.foreground, WhitePixel(dpy, scr));
    EXPECT_EQ(v.background, BlackPixel(dpy, scr));

    // With forwarding on, a foreground change made by an SP would reach the real GC, so the GC can
    // be checked as well as the list of recorded calls.
    recording::set_forward_to_x(true);
    EXPECT_EQ(p.render(), "");
    recording::set_forward_to_x(false);
    EXPECT_TRUE(recording::calls_of(PdCall::SetForeground).empty());
    // Shows that a pass did run, so that the empty list of foreground calls isn't simply the
    // result of nothing having been drawn.
    EXPECT_EQ(recording::calls_of(PdCall::IsPrinter).size(), 1u);
    ASSERT_TRUE(XGetGCValues(dpy, DefaultGC(dpy, scr), GCForeground, &v));
    EXPECT_EQ(v.foreground, WhitePixel(dpy, scr));
    EXPECT_EQ(pi->current_pixel, 0u);
}

// A visual of exactly three entries counts as colour.
TEST(Allocation, ThreeEntriesIsColour)
{
    // Together with the two-entry case above this fixes the limit: 2 is monochrome, 3 is colour.
    // The guard alters only the client's record of the visual, so the server still allocates true
    // TrueColor pixels.
    frame::MapEntriesGuard entries(xenv::display(), 3);
    EmbeddedPlot p(deferred, all_pens_plot() + ";");
    ASSERT_EQ(p.create(), "");
    ASSERT_NE(p.record(), nullptr);
    EXPECT_EQ(p.record()->is_color, 1);
    EXPECT_EQ(p.record()->pens[1].pixel, truecolor_pixel(named("red")));
}

}  // namespace
