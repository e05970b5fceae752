// The entry procedure's five messages, unknown messages, the reply words,
// the drawing area it creates in the viewer's widget and the release at
// destroy.
#include <gtest/gtest.h>

#include <Xm/DrawingA.h>
#include <Xm/Form.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "frame_support.h"
#include "viewer/services/helpfile.h"

namespace {

// Whatever colour file the user running the tests keeps in his home
// directory plays no part: HOME is an empty directory unless a test sets
// it.
class EmptyHome : public ::testing::Environment {
public:
    // Runs once, before the first test. HOME is not put back afterwards, so this directory is also
    // what an EnvGuard in a test returns to.
    void SetUp() override
    {
        const std::string home = xenv::temp_dir() + "/empty_home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
    }
};
// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest owns the object from then on and deletes it, so nothing here may. The
// environment applies to every test linked into the same program.
const auto *const kEmptyHome = ::testing::AddGlobalTestEnvironment(new EmptyHome);

std::string plot_file()
{
    static const std::string path = xenv::write_file("PA0,0;PD33000,21450;\n");
    return path;
}

std::vector<Widget> children(Widget w)
{
    WidgetList list = nullptr;
    Cardinal n = 0;
    XtVaGetValues(w, XmNchildren, &list, XmNnumChildren, &n, nullptr);
    // The list that XtVaGetValues hands out belongs to the widget and can change with its
    // children. The copy stays valid, so a list taken earlier can be compared with a later one.
    return std::vector<Widget>(list, list + n);
}

// ---------------------------------------------------------------------
// Reply words

struct ReplyCase {
    const char *name;
    bool with_record;
    int message;
    // The test fills the reply words with 7, 8 and 9 before sending, so a word that still holds
    // its mark was not written. {321, 123, 9} means that the message wrote the first two words and
    // left the third alone.
    int expected[3];  // from {7, 8, 9}
};

void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReplyWords : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyWords, WritesOnlyItsOwnWords)
{
    const ReplyCase &c = GetParam();
    EmbeddedPlot p(deferred, plot_file(), 321, 123);
    if (c.with_record) {
        p.create();
        ASSERT_NE(p.record(), nullptr);
    }
    // The marks are set after creation and the recording is emptied with them, so that only the
    // message under test is measured.
    p.reply[0] = 7, p.reply[1] = 8, p.reply[2] = 9;
    recording::reset();
    p.send(c.message);
    EXPECT_EQ(std::vector<int>(p.reply, p.reply + 3), std::vector<int>(c.expected, c.expected + 3));
    EXPECT_TRUE(recording::calls().empty());
}

// The two queries differ without a record: MSG_QUERY_AUX still writes 0 to the third word, whereas
// MSG_QUERY_SIZE writes nothing, because the size it reports comes from the record.
INSTANTIATE_TEST_SUITE_P(Messages, ReplyWords,
                         ::testing::Values(ReplyCase{"QueryAuxWithRecord", true, MSG_QUERY_AUX, {7, 8, 0}},
                                           ReplyCase{"QueryAuxWithoutRecord", false, MSG_QUERY_AUX, {7, 8, 0}},
                                           ReplyCase{"QuerySizeWithRecord", true, MSG_QUERY_SIZE, {321, 123, 9}},
                                           ReplyCase{"QuerySizeWithoutRecord", false, MSG_QUERY_SIZE, {7, 8, 9}},
                                           ReplyCase{"Unknown5", true, 5, {7, 8, 9}},
                                           ReplyCase{"UnknownMinus1", true, -1, {7, 8, 9}},
                                           ReplyCase{"Unknown5WithoutRecord", false, 5, {7, 8, 9}},
                                           ReplyCase{"UnknownMinus1WithoutRecord", false, -1, {7, 8, 9}},
                                           ReplyCase{"UnknownLarge", true, INT_MAX, {7, 8, 9}},
                                           ReplyCase{"RenderWithoutRecord", false, MSG_RENDER, {7, 8, 9}},
                                           ReplyCase{"DestroyWithoutRecord", false, MSG_DESTROY, {7, 8, 9}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Messages, UnknownMessagesLeaveRecordAndWidgetsAlone)
{
    EmbeddedPlot p(deferred, plot_file());
    p.create();
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    std::vector<unsigned char> before(sizeof(PlotInstance));
    // A byte copy catches a change in any field without naming it. It also takes in padding, which
    // is sound here because the record is later compared with itself in place and not with another
    // object.
    std::memcpy(before.data(), pi, sizeof(PlotInstance));
    const auto kids = children(p.window.form);
    for (int message : {5, -1, 6, 100, INT_MIN}) {
        const std::string err = xenv::capture_stderr([&] { p.send(message); });
        EXPECT_EQ(err, "") << message;
    }
    EXPECT_EQ(p.record(), pi);
    EXPECT_EQ(std::memcmp(before.data(), pi, sizeof(PlotInstance)), 0);
    EXPECT_EQ(children(p.window.form), kids);
}

TEST(Messages, QueriesDoNotChangeTheRecord)
{
    EmbeddedPlot p(deferred, plot_file(), 500, 400);
    p.create();
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    std::vector<unsigned char> before(sizeof(PlotInstance));
    std::memcpy(before.data(), pi, sizeof(PlotInstance));
    p.send(MSG_QUERY_SIZE);
    p.send(MSG_QUERY_AUX);
    EXPECT_EQ(std::memcmp(before.data(), pi, sizeof(PlotInstance)), 0);
}

TEST(Messages, RenderRunsOnePassWithTheRenderCallsData)
{
    EmbeddedPlot p(deferred, plot_file());
    p.create();
    EXPECT_EQ(p.render(), "");
    EXPECT_EQ(recording::calls_of(PdCall::IsPrinter).size(), 1u);
    // The plot's 33000 by 21450 units map to 1000 by 650 pixels, 33 units to a pixel, and y is
    // turned over because X counts downwards. The start (0,0) becomes (0,650), and the end becomes
    // (1000, 650 - 21450/33) = (1000,0).
    EXPECT_EQ(recording::lines(), (std::vector<std::string>{"(0,650)-(1000,0)"}));

    // A render request with other sizes draws with the record's size: the
    // size is taken once, at creation.
    EmbedData other = p.data;
    other.width = 10;
    other.height = 10;
    p.render(&other);
    // A single line again, not two: each render() is judged on its own recording, so the pass
    // before it doesn't show up here.
    EXPECT_EQ(recording::lines(), (std::vector<std::string>{"(0,650)-(1000,0)"}));
    p.send(MSG_QUERY_SIZE);
    EXPECT_EQ(p.reply[0], 1000);
    EXPECT_EQ(p.reply[1], 650);
}

// ---------------------------------------------------------------------
// The drawing area

TEST(Widget, CreateMakesTheCanvasAsTheViewerExpects)
{
    Display *dpy = xenv::display();
    const int scr = DefaultScreen(dpy);
    GC gc = DefaultGC(dpy, scr);
    // Something other than white on black, to see creation set them.
    XSetForeground(dpy, gc, 0x123456);
    XSetBackground(dpy, gc, 0x654321);

    EmbeddedPlot p(deferred, plot_file());
    ASSERT_EQ(p.create(), "");
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);

    const auto kids = children(p.window.form);
    ASSERT_EQ(kids.size(), 1u);
    Widget canvas = kids[0];
    EXPECT_STREQ(XtName(canvas), "HPGL_Canvas");
    EXPECT_EQ(p.canvas(), canvas);
    EXPECT_EQ(pi->canvas, canvas);
    EXPECT_TRUE(XmIsDrawingArea(canvas));
    EXPECT_EQ(XtParent(canvas), p.window.form);
    EXPECT_TRUE(XtIsManaged(canvas));

    // XtVaGetValues writes as many bytes as the resource has, so each variable needs the
    // resource's own type: unsigned char for the attachments and the resize policy, Pixel for the
    // background.
    unsigned char top = 0, bottom = 0, left = 0, right = 0, policy = 0;
    Pixel background = 0;
    XtPointer canvas_user_data = nullptr;
    XtVaGetValues(canvas, XmNtopAttachment, &top, XmNbottomAttachment, &bottom, XmNleftAttachment, &left,
                  XmNrightAttachment, &right, XmNresizePolicy, &policy, XmNbackground, &background, XmNuserData,
                  &canvas_user_data, nullptr);
    EXPECT_EQ(top, XmATTACH_FORM);
    EXPECT_EQ(bottom, XmATTACH_FORM);
    EXPECT_EQ(left, XmATTACH_FORM);
    EXPECT_EQ(right, XmATTACH_FORM);
    EXPECT_EQ(policy, XmRESIZE_NONE);
    EXPECT_EQ(background, WhitePixel(dpy, scr));
    EXPECT_EQ(canvas_user_data, nullptr);  // the record hangs on the viewer's widget only

    EXPECT_EQ(pi->display, dpy);
    EXPECT_EQ(pi->default_gc, gc);
    XGCValues v;
    ASSERT_TRUE(XGetGCValues(dpy, gc, GCForeground | GCBackground, &v));
    EXPECT_EQ(v.foreground, WhitePixel(dpy, scr));
    EXPECT_EQ(v.background, BlackPixel(dpy, scr));

    EXPECT_EQ(pi->width, 1000);
    EXPECT_EQ(pi->height, 650);
    EXPECT_EQ(pi->is_color, 1);
    EXPECT_EQ(pi->sc_xmin, 0);
    EXPECT_EQ(pi->sc_xmax, 33000);
    EXPECT_EQ(pi->sc_ymin, 0);
    EXPECT_EQ(pi->sc_ymax, 21450);
    // Pixels per plot unit: 1000/33000 and 650/21450 both come to 1/33, so this plot fills the
    // area without distortion.
    EXPECT_DOUBLE_EQ(pi->xscale, 1.0 / 33);
    EXPECT_DOUBLE_EQ(pi->yscale, 1.0 / 33);
    EXPECT_EQ(xenv::take_x_errors(), 0);
}

// The expose callback reads the EmbedData given at creation, again at
// every expose; MSG_RENDER reads the one of its own call. Two help files
// with different plots under the same baggage name show which was read.
TEST(Widget, ExposeUsesTheCreateDataAndRenderItsOwn)
{
    std::string error;
    HelpFile *a = help_file_open(xenv::write_zip("expose_a.zip", {{"plot", "PA0,0;PD33000,21450;"}}).c_str(), &error);
    HelpFile *b = help_file_open(xenv::write_zip("expose_b.zip", {{"plot", "PA0,21450;PD33000,0;"}}).c_str(), &error);
    ASSERT_TRUE(a && b) << error;
    const std::vector<std::string> from_a{"(0,650)-(1000,0)"};
    const std::vector<std::string> from_b{"(0,0)-(1000,650)"};

    EmbeddedPlot p(deferred, "!plot");
    // Has to be in place before create(), since "!plot" names baggage inside a help file and not a
    // file on disk.
    p.data.help_file = a;
    p.create();
    recording::reset();
    EXPECT_EQ(p.show(), "");
    const auto passes = recording::calls_of(PdCall::IsPrinter).size();
    ASSERT_GE(passes, 1u);
    std::vector<std::string> expected;
    // The server decides how many expose events showing the window brings, so the expected lines
    // are built from the passes counted: two passes mean the same line twice.
    for (std::size_t i = 0; i < passes; ++i)
        expected.insert(expected.end(), from_a.begin(), from_a.end());
    EXPECT_EQ(recording::lines(), expected);
    for (const PdCall &c : recording::calls_of(PdCall::DrawLine))
        EXPECT_EQ(c.drawable, XtWindow(p.canvas()));

    EmbedData render = p.data;
    render.help_file = b;
    p.render(&render);
    EXPECT_EQ(recording::lines(), from_b);

    // An expose after the render still reads the create-time record, and
    // reads it anew: a change the viewer makes to it shows at the next
    // expose.
    auto expose = [&] {
        recording::reset();
        // Zero width and height reach to the window's far edges, and True asks for an expose
        // event. Nothing is drawn until drain() lets that event be handled.
        XClearArea(XtDisplay(p.canvas()), XtWindow(p.canvas()), 0, 0, 0, 0, True);
        xenv::drain();
        return recording::lines();
    };
    EXPECT_EQ(expose(), from_a);
    // The callback reads p.data itself and not a copy made at creation, so the create-time data
    // must stay valid for as long as the canvas can be exposed.
    p.data.help_file = b;
    EXPECT_EQ(expose(), from_b);

    // The plot goes first, because an expose of a live canvas would still read from the help file
    // that p.data points to.
    p.destroy();
    help_file_close(a);
    help_file_close(b);
}

// Destroy takes the drawing area down, detaches the record, and later
// messages for the widget find nothing.
TEST(Widget, DestroyDetachesAndLaterMessagesDoNothing)
{
    EmbeddedPlot p(deferred, plot_file(), 640, 480);
    p.create();
    p.show();
    ASSERT_NE(p.record(), nullptr);
    p.destroy();
    xenv::drain();
    EXPECT_EQ(p.record(), nullptr);
    EXPECT_EQ(p.canvas(), nullptr);
    EXPECT_TRUE(children(p.window.form).empty());

    p.reply[0] = 7, p.reply[1] = 8, p.reply[2] = 9;
    recording::reset();
    const std::string err = xenv::capture_stderr([&] {
        p.send(MSG_QUERY_SIZE);
        p.send(MSG_RENDER);
        p.send(MSG_DESTROY);
        // The canvas is gone, so the exposure is forced on the viewer's own window. Nothing may be
        // drawn, which shows that no callback of the plot is left behind.
        XClearArea(xenv::display(), XtWindow(p.window.form), 0, 0, 0, 0, True);
        xenv::drain();
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(std::vector<int>(p.reply, p.reply + 3), (std::vector<int>{7, 8, 9}));
    EXPECT_TRUE(recording::calls().empty());
    // Sent only after the words have been compared, because this query writes 0 to the third word
    // even without a record and would overwrite the 9 expected above.
    p.send(MSG_QUERY_AUX);
    EXPECT_EQ(p.reply[2], 0);
    EXPECT_EQ(xenv::take_x_errors(), 0);
}

// After a destroy the same widget can take a new plot.
TEST(Widget, WidgetCanBeCreatedAgainAfterDestroy)
{
    EmbeddedPlot p(deferred, plot_file(), 640, 480);
    p.create();
    p.destroy();
    p.create();
    ASSERT_NE(p.record(), nullptr);
    // One child, not two: the first canvas is gone, and the second takes its place instead of
    // joining it.
    EXPECT_EQ(children(p.window.form).size(), 1u);
    p.send(MSG_QUERY_SIZE);
    EXPECT_EQ(p.reply[0], 640);
    EXPECT_EQ(p.reply[1], 480);
}

}  // namespace
