// The Print dialog driven through the toolkit: the file, the format, the
// paper and the orientation; the question before a file is replaced; the
// files it names; the failure that keeps it open.

#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/temporaries.h"
#include "run.h"
#include "running_viewer.h"
#include "viewer/hpglview/hpglview_print_dialog.h"
#include "xenv.h"

namespace {

// The viewer with its Print dialog open.
struct Printing {
    // The viewer owns the dialog; d is only a borrowed pointer into it. r is declared first so
    // that it is built before the constructor body reads d out of it.
    RunningViewer r;
    viewer::PrintDialog *d = nullptr;

    // The window is shown before the menu item is activated, and d is read only after that. Tests
    // that open the dialog a second time go on using this d, so the viewer has to reuse one dialog
    // object and not make a new one at each opening.
    explicit Printing(const std::vector<std::string> &args) : r(args)
    {
        r.show();
        r.activate("*file_menu.print");
        d = r.v.print_dialog;
    }
    // Picks a choice of one of the option menus by its name, as choosing
    // it in the menu does.
    void pick(Widget option_menu, const char *choice)
    {
        // The choices are children of the option menu's pulldown, not of the option menu itself,
        // so the name is looked up from the submenu.
        Widget submenu = nullptr;
        XtVaGetValues(option_menu, XmNsubMenuId, &submenu, nullptr);
        Widget button = XtNameToWidget(submenu, choice);
        // A fatal assertion returns only from this helper, which has to be void for that; the
        // calling test carries on.
        ASSERT_NE(button, nullptr) << choice;
        // Setting the menu history changes which choice the option menu shows but calls no
        // callback. Activating the button afterwards is what lets the dialog act on the choice.
        XtVaSetValues(option_menu, XmNmenuHistory, button, nullptr);
        r.activate(button);
    }
    // The name in the dialog's file name field.
    std::string name() const
    {
        // The text field hands out a copy that the caller must release with XtFree, which accepts
        // null.
        char *text = XmTextFieldGetString(XmFileSelectionBoxGetChild(d->box, XmDIALOG_TEXT));
        std::string n = text ? text : "";
        XtFree(text);
        return n;
    }
    // Replaces the whole name without printing, so a test can look at how the dialog treats a
    // typed name before anything is pressed.
    void type(const std::string &path)
    {
        XmTextFieldSetString(XmFileSelectionBoxGetChild(d->box, XmDIALOG_TEXT), const_cast<char *>(path.c_str()));
    }
    // Types the name and presses Print (the OK button); returns what was
    // said on standard error.
    std::string print_to(const std::string &path)
    {
        type(path);
        return press_print();
    }
    // Prints under whatever name the field holds. Called without type(), it tries the name the
    // dialog itself proposed.
    std::string press_print()
    {
        return xenv::capture_stderr([&] { r.click(XmFileSelectionBoxGetChild(d->box, XmDIALOG_OK_BUTTON)); });
    }
    void answer(bool replace)
    {
        // The question must already be up. OK means replace and Cancel means keep the file.
        ASSERT_NE(d->question, nullptr);
        r.click(XmMessageBoxGetChild(d->question, replace ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON));
    }
    // A closed dialog is only unmanaged: its widgets remain and can be managed again, so d->box
    // may be asked at any time.
    bool open() const { return XtIsManaged(d->box); }
    // Gives null when no box of that name is up, which the tests use to check that a message did
    // not appear.
    Widget box(const char *name) const { return find_managed(r.v.shell, name); }
};

// The page size pdfinfo reads, "W x H" in points.
std::string page_size(const std::string &pdf)
{
    const Outcome info = run_program({"pdfinfo", pdf});
    const std::size_t at = info.out.find("Page size:");
    if (at == std::string::npos)
        return "";
    // The 10 skipped characters are the length of "Page size:". Reading by words drops the padding
    // and leaves the unit unread, so "Page size:   612 x 792 pts" gives "612 x 792".
    std::istringstream line(info.out.substr(at + 10));
    std::string w, x, h;
    line >> w >> x >> h;
    return w + " x " + h;
}

TEST(PrintDialog, AsksBeforeReplacingAFile)
{
    const std::string plot = xenv::write_file("pd-a.hpgl", kCross);
    const std::string out = xenv::write_file("pd-existing.pdf", "old contents\n");
    Printing p({"--size", "300x195", plot});
    ASSERT_NE(p.d, nullptr);
    ASSERT_TRUE(p.open());

    p.print_to(out);
    ASSERT_NE(p.d->question, nullptr) << "it asks";
    EXPECT_EQ(message_of(p.d->question), out + " already exists. Replace it?");
    p.answer(false);
    EXPECT_EQ(slurp(out), "old contents\n") << "no: the file is kept";
    EXPECT_TRUE(p.open()) << "and the dialog stays for another name";
    EXPECT_EQ(p.box("print_done"), nullptr);

    // The same name is given again to show that the earlier refusal is not remembered: answer()
    // fails unless the question comes up once more.
    p.print_to(out);
    p.answer(true);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // file begins; a match further in gives npos.
    EXPECT_EQ(slurp(out).rfind("%PDF-", 0), 0u) << "yes: the print replaces it";
    EXPECT_FALSE(p.open());
    Widget done = p.box("print_done");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(message_of(done), "Printed 1 page to " + out);
}

TEST(PrintDialog, AFailureGivesTheSystemsReasonAndTheDialogStaysOpen)
{
    const std::string plot = xenv::write_file("pd-b.hpgl", kCross);
    const std::string bad = xenv::temp_dir() + "/no-such-folder/out.pdf";
    Printing p({"--size", "300x195", plot});
    const std::string err = p.print_to(bad);
    // Standard error carries the same sentence as the box below, with the program's name before it
    // and a newline after it.
    EXPECT_EQ(err, "hpglview: cannot write " + bad + ": No such file or directory\n");
    Widget box = p.box("print_error");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(message_of(box), "cannot write " + bad + ": No such file or directory");
    EXPECT_TRUE(p.open()) << "the name can be corrected";
    EXPECT_FALSE(exists(bad));

    // The name corrected, it prints.
    const std::string good = xenv::temp_dir() + "/pd-corrected.pdf";
    p.print_to(good);
    EXPECT_EQ(slurp(good).rfind("%PDF-", 0), 0u);
    EXPECT_FALSE(p.open());
}

TEST(PrintDialog, NamesEveryFileOfAPrintOfOnePagePerFile)
{
    const std::string a = xenv::write_file("pd-c1.hpgl", kCross);
    const std::string out = xenv::temp_dir() + "/pd-pages.png";
    const std::string second = xenv::temp_dir() + "/pd-pages-2.png", third = xenv::temp_dir() + "/pd-pages-3.png";
    // One plot given three times makes three pages, and a PNG file holds one page. The first page
    // keeps the typed name; the later ones get -2 and -3 before the extension.
    Printing p({"--size", "200x130", a, a, a});
    p.print_to(out);
    // A4 is 595.276 points wide, and 595.276 / 72 * 96 = 793.7, which rounds to 794 pixels.
    for (const std::string &f : {out, second, third})
        EXPECT_EQ(read_png(f).width, 794) << f << ": an A4 page at 96 pixels per inch";
    Widget done = p.box("print_done");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(message_of(done), "Printed 3 pages to " + out + ", " + second + ", " + third);
}

TEST(PrintDialog, AsksAboutEveryPageFileItWouldReplace)
{
    const std::string a = xenv::write_file("pd-d.hpgl", kCross);
    const std::string out = xenv::temp_dir() + "/pd-again.svg";
    // Only the second page's file exists beforehand. The typed name itself is free, so a check of
    // that name alone would ask nothing.
    const std::string second = xenv::write_file("pd-again-2.svg", "old\n");
    Printing p({"--size", "200x130", a, a});
    p.print_to(out);
    ASSERT_NE(p.d->question, nullptr) << "the second page's file is there";
    EXPECT_EQ(message_of(p.d->question), second + " already exists. Replace it?");
    p.answer(false);
    // The first page's file must be missing too: every name has to be checked before the first
    // page is written, or a refusal would leave half a print behind.
    EXPECT_FALSE(exists(out)) << "nothing is written";
    EXPECT_EQ(slurp(second), "old\n");
}

TEST(PrintDialog, PagesOfANameWithoutAnExtensionAreNumberedAtItsEnd)
{
    const std::string a = xenv::write_file("pd-h.hpgl", kCross);
    // The folder's name has a dot in it on purpose. The last dot of the whole path is then in the
    // folder, and a search for the extension that ignored the slash would put the page number
    // there instead of after "p2".
    const std::string dir = xenv::temp_dir() + "/pd-h.d";
    mkdir(dir.c_str(), 0755);
    const std::string out = dir + "/p2", second = dir + "/p2-2";
    Printing p({"--size", "200x130", a, a});
    // The name has no extension to tell the format from, so the format is chosen in the menu. EPS
    // takes a file for each page, which brings in the numbering.
    p.pick(p.d->format, "eps");
    p.print_to(out);
    EXPECT_FALSE(p.open());
    for (const std::string &f : {out, second})
        EXPECT_EQ(slurp(f).rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u) << f;
    Widget done = p.box("print_done");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(message_of(done), "Printed 2 pages to " + out + ", " + second);
}

TEST(PrintDialog, TheFormatMenuOverridesTheExtensionAndAnUnknownOneIsRefused)
{
    const std::string a = xenv::write_file("pd-e.hpgl", kCross);
    Printing p({"--size", "200x130", a});
    // With the format left to the extension, ".out" names none that the viewer prints, so the
    // print is refused before a file is made.
    const std::string unknown = xenv::temp_dir() + "/pd-plot.out";
    const std::string err = p.print_to(unknown);
    EXPECT_NE(err.find("Name a .pdf, .ps"), std::string::npos) << err;
    EXPECT_NE(p.box("print_error"), nullptr);
    EXPECT_TRUE(p.open());
    EXPECT_FALSE(exists(unknown));

    p.pick(p.d->format, "svg");
    // Choosing a format can change the extension in the name field, so the name is typed again
    // after the choice; ".out" is then what Print sees.
    p.print_to(unknown);
    EXPECT_NE(slurp(unknown).find("<svg"), std::string::npos) << "the chosen format, whatever the name";
}

// The paper and orientation are the names of buttons in the dialog's option menus, as pick() looks
// them up. They also go into the name of the PDF and of the test.
struct PaperCase {
    const char *paper;
    const char *orientation;
    const char *size;  // as pdfinfo gives it
};

class PrintDialogPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PrintDialogPaper, IsThePagesSize)
{
    const PaperCase &c = GetParam();
    const std::string a = xenv::write_file("pd-f.hpgl", kCross);
    Printing p({"--size", "200x130", a});
    p.pick(p.d->paper, c.paper);
    p.pick(p.d->orientation, c.orientation);
    // Each case prints to a name of its own, so that no case meets another's file and is stopped
    // by the question about replacing it.
    const std::string out = xenv::temp_dir() + "/pd-" + c.paper + "-" + c.orientation + ".pdf";
    p.print_to(out);
    EXPECT_EQ(page_size(out), c.size);
    EXPECT_FALSE(any_ink_box(rasterise_pdf(out, 1, 48)).empty()) << "the plot is on the page";
}

// Landscape swaps the two sides: legal paper is 8.5 by 14 inches, 612 x 1008 points upright, and
// so 1008 x 612 here.
INSTANTIATE_TEST_SUITE_P(Papers, PrintDialogPaper,
                         ::testing::Values(PaperCase{"a4", "portrait", "595.276 x 841.89"},
                                           PaperCase{"letter", "portrait", "612 x 792"},
                                           PaperCase{"a3", "portrait", "841.89 x 1190.55"},
                                           PaperCase{"legal", "landscape", "1008 x 612"},
                                           PaperCase{"a4", "landscape", "841.89 x 595.276"}),
                         [](const ::testing::TestParamInfo<PaperCase> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // two words are joined as in "a4_portrait".
                             return std::string(info.param.paper) + "_" + info.param.orientation;
                         });

// The number of pages pdfinfo reads.
int page_count(const std::string &pdf)
{
    const Outcome info = run_program({"pdfinfo", pdf});
    const std::size_t at = info.out.find("Pages:");
    // The 6 skips "Pages:"; atoi passes over the blanks and stops after the digits. The -1 for a
    // missing line cannot be mistaken for a real count.
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
}

constexpr int kRedInk = 4, kGreenInk = 2;  // ink classes of pens 1 and 2
// Prints in green and leaves no red ink, so a test can tell its page from one of kCross.
constexpr char kDiagonal[] = "IN;\nSP2;\nPU0,0;\nPD33000,21450;\n";

std::string base_name(const std::string &path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
    return path.substr(path.rfind('/') + 1);
}

TEST(PrintDialog, ProposesThePlotsNameWithTheFormatsExtension)
{
    const std::string a = xenv::write_file("pd-name.hpgl", kCross);
    const std::string b = xenv::write_file("pd-other.plt", kDiagonal);
    // The first and last plots have different names, so the proposed name shows which plot the
    // dialog took it from.
    Printing p({"--size", "300x700", a, a, b});
    const std::string proposed = p.name();
    EXPECT_EQ(base_name(proposed), "pd-name.pdf");
    struct stat st;
    const std::string folder = proposed.substr(0, proposed.rfind('/'));
    EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "in the dialog's folder: " << proposed;
    p.pick(p.d->format, "svg");
    EXPECT_EQ(base_name(p.name()), "pd-name.svg");
    // Back on the choice by extension, the proposal returns to .pdf, as at the start, and does not
    // keep .svg.
    p.pick(p.d->format, "by_extension");
    EXPECT_EQ(base_name(p.name()), "pd-name.pdf");

    // Only the plot in view, once the view is at the end of the stack.
    p.r.scroll_to_end();
    p.pick(p.d->plots, "in_view");
    EXPECT_EQ(base_name(p.name()), "pd-other.pdf");

    // A name of the user's own keeps its stem and takes the format's
    // extension.
    p.type(folder + "/mine.pdf");
    p.pick(p.d->format, "ps");
    EXPECT_EQ(p.name(), folder + "/mine.ps");
    // Changing which plots are printed renames the dialog's own proposal, as above with pd-other.
    // Once a name has been typed, the same change must leave it alone.
    p.pick(p.d->plots, "all");
    EXPECT_EQ(p.name(), folder + "/mine.ps") << "it stays the user's";
}

TEST(PrintDialog, PrintsAllPlotsOrOnlyTheOneInView)
{
    const std::string red = xenv::write_file("pd-red.hpgl", kCross);
    const std::string green = xenv::write_file("pd-green.hpgl", kDiagonal);
    Printing p({"--size", "300x700", red, red, green});
    const std::string all = xenv::temp_dir() + "/pd-all.pdf";
    p.print_to(all);
    EXPECT_EQ(page_count(all), 3);
    // The first message is dismissed so that the print_done box read at the end is the second
    // print's.
    p.r.click(XmMessageBoxGetChild(p.box("print_done"), XmDIALOG_OK_BUTTON));

    // The view is moved before the dialog opens again, so that the green plot, last in the stack,
    // is the one in view when it prints.
    p.r.scroll_to_end();
    p.r.activate("*file_menu.print");
    p.pick(p.d->plots, "in_view");
    const std::string one = xenv::temp_dir() + "/pd-one.pdf";
    p.print_to(one);
    EXPECT_EQ(page_count(one), 1);
    const Image page = rasterise_pdf(one, 1, 96);
    EXPECT_FALSE(ink_box(page, kGreenInk).empty()) << "the plot in view";
    EXPECT_TRUE(ink_box(page, kRedInk).empty()) << "and no other";
    EXPECT_EQ(message_of(p.box("print_done")), "Printed 1 page to " + one);
}

// The red line of the cross runs over 80 % of the window's width.
constexpr double kA4WidthPt = 595.276, kMarginPt = 36;

TEST(PrintDialog, FitsEachPlotToThePageOrKeeps96PixelsPerInch)
{
    const std::string a = xenv::write_file("pd-fit.hpgl", kCross);
    Printing p({"--size", "200x130", a});
    const std::string actual = xenv::temp_dir() + "/pd-actual.pdf";
    p.print_to(actual);
    // At its actual size a window pixel is 1/96 inch, and the page is rasterised at 96 dpi, so
    // pixels match one to one: 0.8 * 200 = 160, give or take 3.
    EXPECT_NEAR(ink_box(rasterise_pdf(actual, 1, 96), kRedInk).x1 - ink_box(rasterise_pdf(actual, 1, 96), kRedInk).x0,
                0.8 * 200, 3);

    // The successful print closed the dialog, so it is opened again before the size is chosen.
    p.r.activate("*file_menu.print");
    p.pick(p.d->size, "fit_page");
    const std::string fitted = xenv::temp_dir() + "/pd-fitted.pdf";
    p.print_to(fitted);
    // The margin is taken off both sides: (595.276 - 72) / 72 * 96 is about 697.7 pixels, so the
    // red line should be about 558 long.
    const double page_px = (kA4WidthPt - 2 * kMarginPt) / 72 * 96;  // the printable width at 96 dpi
    const Box line = ink_box(rasterise_pdf(fitted, 1, 96), kRedInk);
    EXPECT_NEAR(line.x1 - line.x0, 0.8 * page_px, 4);
    EXPECT_NEAR((line.x0 + line.x1) / 2.0, kA4WidthPt / 72 * 96 / 2, 4) << "in the middle of the page";

    // --fit-page prints the same.
    const std::string cli = xenv::temp_dir() + "/pd-fit-page.pdf";
    const Outcome r = hpglview({"--size", "200x130", "--fit-page", "--print", cli, a});
    ASSERT_EQ(r.status, 0) << r.err;
    const Box cli_line = ink_box(rasterise_pdf(cli, 1, 96), kRedInk);
    // Compared exactly, with no tolerance: both PDFs come from the same plot and size and are
    // rasterised alike.
    EXPECT_EQ(cli_line.x0, line.x0);
    EXPECT_EQ(cli_line.x1, line.x1);
}

// Stand-ins for the system's print commands, first on PATH: lpstat lists
// two destinations, lp keeps its arguments and a copy of the file it was
// given, and answers as lp does, or fails.
struct PrintCommands {
    std::string bin = xenv::temp_dir() + "/lp-bin";
    std::string kept = xenv::temp_dir() + "/lp-kept";
    // PATH is saved before the constructor body changes it. An unset PATH gives null, which a
    // std::string must not be built from.
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";

    // The destinations go into the shell printf's format, so callers write "\\n" in C++ for the \n
    // that printf turns into a line end, one destination to a line.
    explicit PrintCommands(const std::string &destinations)
    {
        mkdir(bin.c_str(), 0755);
        mkdir(kept.c_str(), 0755);
        script("lpstat", "[ \"$1\" = -e ] || exit 2\nprintf '" + destinations + "'\n");
        lp_answers("echo \"request id is lab-7 (1 file(s))\"\n");
        setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    }
    ~PrintCommands() { setenv("PATH", old_path.c_str(), 1); }
    void script(const std::string &name, const std::string &body)
    {
        const std::string path = bin + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the script is
        // wholly written before it is made executable. Writing it again replaces the old body.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    }
    void lp_answers(const std::string &answer)
    {
        // The arguments are kept one to a line. The loop leaves the last one, the file to print,
        // in $last, and it is copied before the answer runs; the copy thus exists even when the
        // answer fails or ends the caller.
        script("lp", "printf '%s\\n' \"$@\" > " + kept + "/args\nfor f; do last=$f; done\ncp \"$last\" " + kept +
                         "/job\n" + answer);
    }
};

// --printer sends every window, as PDF, through lp, and says the job lp
// made of it; lp's failure is the program's.
TEST(PrinterOption, SendsThePrintThroughLpAndNamesTheJob)
{
    PrintCommands lp("lab\\n");
    const std::string a = xenv::write_file("printer-option.hpgl", kCross);
    Outcome out = hpglview({"--size", "200x130", "--printer", "lab", a, a});
    ASSERT_EQ(out.status, 0) << out.err;
    // The job number is read from lp's reply: "request id is lab-7 (1 file(s))" gives job 7.
    EXPECT_EQ(out.out, "hpglview: sent 2 pages to lab as job 7\n");
    EXPECT_EQ(slurp(lp.kept + "/args").rfind("-d\nlab\n", 0), 0u) << slurp(lp.kept + "/args");
    EXPECT_EQ(slurp(lp.kept + "/job").rfind("%PDF-", 0), 0u);

    lp.lp_answers("echo 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    out = hpglview({"--size", "200x130", "--printer", "lab", a});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, "hpglview: cannot send the print to lab: lp: The printer or class does not exist.\n");
    // A printer and an output file together are refused with status 2, unlike the 1 of a print
    // that lp failed.
    EXPECT_EQ(hpglview({"--printer", "lab", "--print", scratch_path("both.pdf"), a}).status, 2);
}

// The dialog's title follows Send to, its filter the format, and its
// file list the folder as it is when the dialog opens again.
TEST(PrintDialog, TheTitleFollowsSendToTheFilterTheFormatAndTheListTheFolder)
{
    PrintCommands lp("office\\nlab\\n");
    const std::string a = xenv::write_file("pd-title.hpgl", kCross);
    Printing p({"--size", "200x130", a});
    // Both the compound string read from the widget and the text made from it are the caller's,
    // and each has its own call to free it.
    auto text_of = [&](const char *resource) {
        XmString s = nullptr;
        XtVaGetValues(p.d->box, resource, &s, nullptr);
        char *t =
            static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        std::string text = t ? t : "";
        XtFree(t);
        XmStringFree(s);
        return text;
    };
    // The title belongs to the dialog's shell, the parent of the box. The pointer is the shell's
    // own string, so it is copied and not freed.
    auto title = [&] {
        char *t = nullptr;
        XtVaGetValues(XtParent(p.d->box), XmNtitle, &t, nullptr);
        return std::string(t ? t : "");
    };
    // Only the end is compared, since the mask starts with whichever folder the dialog is in. The
    // length check keeps the subtraction from wrapping when the mask is the shorter one.
    auto mask_ends = [&](const std::string &pattern) {
        const std::string mask = text_of(XmNdirMask);
        return mask.size() >= pattern.size() &&
               mask.compare(mask.size() - pattern.size(), pattern.size(), pattern) == 0;
    };
    ASSERT_NE(p.d->printer, nullptr);
    EXPECT_EQ(title(), "Print to file");
    p.pick(p.d->printer, "printer_2");
    EXPECT_EQ(title(), "Print to lab");
    p.pick(p.d->printer, "to_file");
    EXPECT_EQ(title(), "Print to file");

    p.pick(p.d->format, "svg");
    EXPECT_TRUE(mask_ends("/*.svg")) << text_of(XmNdirMask);
    p.pick(p.d->format, "pdf");
    EXPECT_TRUE(mask_ends("/*.pdf")) << text_of(XmNdirMask);

    // A file that comes while the dialog is away is listed when it opens.
    const std::string folder = fresh_dir("pd-refresh");
    XmString mask = XmStringCreateLocalized(const_cast<char *>((folder + "/*.pdf").c_str()));
    // Searching with this mask moves the dialog into the empty folder, so the count starts from a
    // known 0.
    XmFileSelectionDoSearch(p.d->box, mask);
    XmStringFree(mask);
    auto listed = [&] {
        int count = 0;
        XtVaGetValues(p.d->box, XmNfileListItemCount, &count, nullptr);
        return count;
    };
    EXPECT_EQ(listed(), 0);
    // The dialog is put away without printing, and the file is made while it is away; only a new
    // search on opening can list it.
    XtUnmanageChild(p.d->box);
    put_file(folder + "/new.pdf", "%PDF-1.4\n");
    p.r.activate("*file_menu.print");
    EXPECT_EQ(listed(), 1) << "the folder read again";
}

TEST(PrintDialog, SendsThePrintToADestinationLpstatListsThroughLp)
{
    PrintCommands lp("office\\nlab\\n");
    const std::string a = xenv::write_file("pd-lp.hpgl", kCross);
    Printing p({"--size", "200x130", a, a});
    ASSERT_NE(p.d->printer, nullptr) << "the destinations are offered";
    Widget submenu = nullptr;
    XtVaGetValues(p.d->printer, XmNsubMenuId, &submenu, nullptr);
    // The buttons are numbered from 1 in the order lpstat lists the destinations, after the one
    // for a file.
    for (const auto &[name, label] : {std::pair{"to_file", "File"}, {"printer_1", "office"}, {"printer_2", "lab"}}) {
        Widget b = XtNameToWidget(submenu, name);
        ASSERT_NE(b, nullptr) << name;
        XmString s = nullptr;
        XtVaGetValues(b, XmNlabelString, &s, nullptr);
        char *text =
            static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        EXPECT_STREQ(text, label);
        XtFree(text);
        XmStringFree(s);
    }
    p.pick(p.d->printer, "printer_2");
    // No name is typed, so the file handed to lp takes the name the dialog proposed.
    p.press_print();
    const std::string args = slurp(lp.kept + "/args");
    ASSERT_EQ(args.rfind("-d\nlab\n", 0), 0u) << args;
    // The kept arguments are "-d", "lab" and the path, each with a newline. The first two take 7
    // characters and the last newline 1, so a path of 20 characters gives 28 in all and 28 - 8 =
    // 20 are taken.
    const std::string sent = args.substr(7, args.size() - 8);
    EXPECT_EQ(base_name(sent), "pd-lp.pdf") << "named as the plot";
    EXPECT_FALSE(exists(sent)) << "the temporary file goes once lp has it";
    EXPECT_EQ(page_count(lp.kept + "/job"), 2) << "a real PDF of both plots";
    EXPECT_FALSE(ink_box(rasterise_pdf(lp.kept + "/job", 2, 48), kRedInk).empty());
    EXPECT_FALSE(p.open());
    EXPECT_EQ(message_of(p.box("print_done")), "Sent 2 pages to lab as job 7") << "lp's reply, read";

    // PostScript, when chosen, and lp's own reason when it fails.
    lp.lp_answers("echo 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    // The printer is not picked again: the error below names lab, so the dialog keeps its
    // destination while it is closed.
    p.r.activate("*file_menu.print");
    p.pick(p.d->format, "ps");
    const std::string err = p.press_print();
    EXPECT_EQ(slurp(lp.kept + "/job").rfind("%!PS-Adobe", 0), 0u);
    const std::string why = "cannot send the print to lab: lp: The printer or class does not exist.";
    EXPECT_EQ(err, "hpglview: " + why + "\n");
    ASSERT_NE(p.box("print_error"), nullptr);
    EXPECT_EQ(message_of(p.box("print_error")), why);
    EXPECT_TRUE(p.open()) << "the dialog stays";
}

// Ended by a signal while lp has the print, as Ctrl+C or a kill ends it:
// the print's temporary file and its folder go with the program.
TEST(PrintDialog, ASignalWhileLpHasThePrintLeavesNoTemporaryFile)
{
    PrintCommands lp("office\\n");
    // $PPID is the process that started lp. The signal reaches the viewer only because it runs lp
    // itself, with no shell staying in between.
    lp.lp_answers("kill -TERM $PPID\n");
    const std::string tmp = fresh_dir("lp-signal");
    const std::string a = xenv::write_file("pd-lp-signal.hpgl", kCross);
    // The viewer runs in a process of its own, which the signal ends.
    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child before the viewer makes any file, so that its temporaries go into the
        // folder the parent looks through at the end.
        setenv("TMPDIR", tmp.c_str(), 1);
        files::remove_temporaries_on_signals();  // as the program does at its start
        {
            Printing p({"--size", "200x130", a});
            // The child has no way to report a failed assertion to the parent's test. It uses a
            // plain check instead, and a dialog without a printer ends in the exit status below.
            if (p.d && p.d->printer) {
                p.pick(p.d->printer, "printer_1");
                p.press_print();
            }
        }
        // _exit keeps the child from returning into the test runner and going on with the other
        // tests. An ordinary exit with 3 also fails the parent's check for a signal.
        _exit(3);  // not ended by the signal
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(wait_for_end(pid, "the viewer sending a print to lp", &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    // This shows that the signal came once the temporary file had been made and handed over;
    // without it an empty folder would prove little.
    EXPECT_EQ(page_count(lp.kept + "/job"), 1) << "lp was given the print";
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{}) << "nothing is left where the print was made";
}

TEST(PrintDialog, OffersNoPrinterWhenLpstatListsNone)
{
    // With an empty list lpstat succeeds but prints nothing, and the dialog then makes no Send to
    // menu at all, so the pointer stays null.
    PrintCommands lp("");
    const std::string a = xenv::write_file("pd-nolp.hpgl", kCross);
    Printing p({"--size", "200x130", a});
    EXPECT_EQ(p.d->printer, nullptr);
}

TEST(PrintDialog, StartsOnThePaperTheOptionsGive)
{
    const std::string a = xenv::write_file("pd-g.hpgl", kCross);
    Printing p({"--size", "200x130", "--paper", "letter", a});
    Widget chosen = nullptr;
    // The menu history holds the button the option menu shows as chosen, so its name tells the
    // starting paper without any choice being made.
    XtVaGetValues(p.d->paper, XmNmenuHistory, &chosen, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(XtName(chosen), "letter");
}

}  // namespace
