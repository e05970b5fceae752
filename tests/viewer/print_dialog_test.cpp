// The Print dialog driven through the toolkit: the file, the format, the
// paper and the orientation; the question before a file is replaced; the
// files it names; the failure that keeps it open.

#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "hpglview_print_dialog.h"
#include "run.h"
#include "running_viewer.h"
#include "xenv.h"

namespace {

// The viewer with its Print dialog open.
struct Printing {
    RunningViewer r;
    viewer::PrintDialog *d = nullptr;

    explicit Printing(const std::vector<std::string> &args) : r(args)
    {
        r.show();
        r.activate("*file_menu.print");
        d = r.v.print_dialog;
    }
    // Picks a choice of one of the option menus by its name.
    void pick(Widget option_menu, const char *choice)
    {
        Widget submenu = nullptr;
        XtVaGetValues(option_menu, XmNsubMenuId, &submenu, nullptr);
        Widget button = XtNameToWidget(submenu, choice);
        ASSERT_NE(button, nullptr) << choice;
        XtVaSetValues(option_menu, XmNmenuHistory, button, nullptr);
    }
    // Types the name and presses Print (the OK button); returns what was
    // said on standard error.
    std::string print_to(const std::string &path)
    {
        XmTextFieldSetString(XmFileSelectionBoxGetChild(d->box, XmDIALOG_TEXT), const_cast<char *>(path.c_str()));
        return xenv::capture_stderr([&] { r.click(XmFileSelectionBoxGetChild(d->box, XmDIALOG_OK_BUTTON)); });
    }
    void answer(bool replace)
    {
        ASSERT_NE(d->question, nullptr);
        r.click(XmMessageBoxGetChild(d->question, replace ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON));
    }
    bool open() const { return XtIsManaged(d->box); }
    Widget box(const char *name) const { return find_managed(r.v.shell, name); }
};

// The page size pdfinfo reads, "W x H" in points.
std::string page_size(const std::string &pdf)
{
    const Outcome info = run_program({"pdfinfo", pdf});
    const std::size_t at = info.out.find("Page size:");
    if (at == std::string::npos)
        return "";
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

    p.print_to(out);
    p.answer(true);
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
    Printing p({"--size", "200x130", a, a, a});
    p.print_to(out);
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
    const std::string second = xenv::write_file("pd-again-2.svg", "old\n");
    Printing p({"--size", "200x130", a, a});
    p.print_to(out);
    ASSERT_NE(p.d->question, nullptr) << "the second page's file is there";
    EXPECT_EQ(message_of(p.d->question), second + " already exists. Replace it?");
    p.answer(false);
    EXPECT_FALSE(exists(out)) << "nothing is written";
    EXPECT_EQ(slurp(second), "old\n");
}

TEST(PrintDialog, PagesOfANameWithoutAnExtensionAreNumberedAtItsEnd)
{
    const std::string a = xenv::write_file("pd-h.hpgl", kCross);
    const std::string dir = xenv::temp_dir() + "/pd-h.d";
    mkdir(dir.c_str(), 0755);
    const std::string out = dir + "/p2", second = dir + "/p2-2";
    Printing p({"--size", "200x130", a, a});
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
    const std::string unknown = xenv::temp_dir() + "/pd-plot.out";
    const std::string err = p.print_to(unknown);
    EXPECT_NE(err.find("Name a .pdf, .ps"), std::string::npos) << err;
    EXPECT_NE(p.box("print_error"), nullptr);
    EXPECT_TRUE(p.open());
    EXPECT_FALSE(exists(unknown));

    p.pick(p.d->format, "svg");
    p.print_to(unknown);
    EXPECT_NE(slurp(unknown).find("<svg"), std::string::npos) << "the chosen format, whatever the name";
}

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
    const std::string out = xenv::temp_dir() + "/pd-" + c.paper + "-" + c.orientation + ".pdf";
    p.print_to(out);
    EXPECT_EQ(page_size(out), c.size);
    EXPECT_FALSE(any_ink_box(rasterise_pdf(out, 1, 48)).empty()) << "the plot is on the page";
}

INSTANTIATE_TEST_SUITE_P(Papers, PrintDialogPaper,
                         ::testing::Values(PaperCase{"a4", "portrait", "595.276 x 841.89"},
                                           PaperCase{"letter", "portrait", "612 x 792"},
                                           PaperCase{"a3", "portrait", "841.89 x 1190.55"},
                                           PaperCase{"legal", "landscape", "1008 x 612"},
                                           PaperCase{"a4", "landscape", "841.89 x 595.276"}),
                         [](const ::testing::TestParamInfo<PaperCase> &info) {
                             return std::string(info.param.paper) + "_" + info.param.orientation;
                         });

TEST(PrintDialog, StartsOnThePaperTheOptionsGive)
{
    const std::string a = xenv::write_file("pd-g.hpgl", kCross);
    Printing p({"--size", "200x130", "--paper", "letter", a});
    Widget chosen = nullptr;
    XtVaGetValues(p.d->paper, XmNmenuHistory, &chosen, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(XtName(chosen), "letter");
}

}  // namespace
