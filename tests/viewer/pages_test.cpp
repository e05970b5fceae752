// The pages of a plot of several: the window shows one at a time and says
// which ("page 2 of 3") in the title and on the message line; n and p,
// Page Down at a page's end and Page Up at its top, and the View menu
// turn them; --page N chooses one; --print prints them all, one page each.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <Xm/Xm.h>

#include <memory>
#include <string>

#include "run.h"
#include "running_viewer.h"
#include "xenv.h"

namespace {

// Three pages, each a line across in a pen of its own: red, green, blue
// (pens 2, 3 and 5 of the default palette).
constexpr char kThreePages[] = "IN;SP2;PU3300,5362;PD29700,5362;PG;\n"
                               "SP3;PU3300,5362;PD29700,5362;PG;\n"
                               "SP5;PU3300,5362;PD29700,5362;\n";
// The pens' pixels on the 24-bit server.
constexpr unsigned long kPagePixel[] = {0xff0000, 0x00ff00, 0x0000ff};

// The page the plot's window shows, by its pen; 0 when it shows none of
// them.
int page_shown(RunningViewer &r)
{
    const Pixels p = r.capture(0);
    for (int page = 1; page <= 3; ++page)
        if (p.count(kPagePixel[page - 1]) > 100)
            return page;
    return 0;
}

std::string title_of(RunningViewer &r)
{
    char *name = nullptr;
    std::string title;
    if (XFetchName(r.v.dpy, XtWindow(r.v.shell), &name) && name)
        title = name;
    if (name)
        XFree(name);
    return title;
}

std::string page_line(int page)
{
    return "pages.hpgl: page " + std::to_string(page) +
           " of 3; prepared: 2 instructions the help viewer's module "
           "does not read";
}

TEST(Pages, TheWindowShowsOnePageAtATimeAndTheKeysAndMenuTurnThem)
{
    const std::string plot = put_file(fresh_dir("pages") + "/pages.hpgl", kThreePages);
    std::unique_ptr<RunningViewer> r;
    xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", plot});
        r->show();
    });
    ASSERT_EQ(r->v.plots.size(), 1u);
    EXPECT_EQ(page_shown(*r), 1);
    EXPECT_EQ(r->message_line(), page_line(1));
    EXPECT_EQ(title_of(*r), "hpglview: pages.hpgl (page 1 of 3)");

    // Each step: what is done, and the page it shows then.
    struct Step {
        const char *what;
        unsigned long key;  // 0: the menu item
        const char *item;
        int page;
    } steps[] = {
        {"n", XK_n, nullptr, 2},
        {"Page Down at the end", XK_Page_Down, nullptr, 3},
        {"n on the last page", XK_n, nullptr, 3},
        {"p", XK_p, nullptr, 2},
        {"Page Up at the top", XK_Page_Up, nullptr, 1},
        {"p on the first page", XK_p, nullptr, 1},
        {"View > Next page", 0, "*view_menu.next_page", 2},
        {"View > Previous page", 0, "*view_menu.previous_page", 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        xenv::capture_stderr([&] {
            if (s.key)
                r->press(s.key);
            else
                r->activate(s.item);
            ASSERT_TRUE(r->wait_drawn());
        });
        EXPECT_EQ(page_shown(*r), s.page);
        EXPECT_EQ(r->v.plots[0]->page, s.page);
        EXPECT_EQ(r->message_line(), page_line(s.page));
        EXPECT_EQ(title_of(*r), "hpglview: pages.hpgl (page " + std::to_string(s.page) + " of 3)");
    }
}

TEST(Pages, TheCaptionOfAPlotInAStackSaysItsPage)
{
    const std::string plot = put_file(fresh_dir("pages-stack") + "/pages.hpgl", kThreePages);
    std::unique_ptr<RunningViewer> r;
    xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", "--page", "3", plot, plot});
        r->show();
    });
    ASSERT_EQ(r->v.plots.size(), 2u);
    EXPECT_EQ(page_shown(*r), 3) << "--page 3";
    XmString label = nullptr;
    XtVaGetValues(r->v.plots[0]->caption, XmNlabelString, &label, nullptr);
    char *text =
        static_cast<char *>(XmStringUnparse(label, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    EXPECT_STREQ(text, "pages.hpgl (page 3 of 3)");
    XtFree(text);
    XmStringFree(label);
}

TEST(Pages, PrintPrintsEveryPageOrThePageGiven)
{
    const std::string plot = put_file(fresh_dir("pages-print") + "/pages.hpgl", kThreePages);
    const std::string pdf = scratch_path("pages.pdf");
    Outcome out = hpglview({"--print", pdf, plot});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "hpglview: printed 3 pages to " + pdf + "\n");
    const Rgb pens[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const Image image = rasterise_pdf(pdf, page, 72);
        ASSERT_GT(image.width, 0);
        for (int pen = 0; pen < 3; ++pen)
            EXPECT_EQ(ink_box(image, ink_class(pens[pen])).count > 20, pen == page - 1) << "pen " << pen + 1;
    }

    out = hpglview({"--page", "2", "--print", pdf, plot});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "hpglview: printed 1 page to " + pdf + "\n");
    const Image image = rasterise_pdf(pdf, 1, 72);
    EXPECT_GT(ink_box(image, ink_class(pens[1])).count, 20);
    EXPECT_EQ(ink_box(image, ink_class(pens[0])).count, 0);

    out = hpglview({"--page", "4", "--print", pdf, plot});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("has 3 pages, not 4"), std::string::npos) << out.err;
    out = hpglview({"--page", "2", "--raw", "--print", pdf, plot});
    EXPECT_EQ(out.status, 2) << "only a prepared plot has pages";
}

}  // namespace
