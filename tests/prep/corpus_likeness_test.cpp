// The real plots: every corpus file that hp2xx draws, prepared by hpglprep
// and shown by the module (hpglview --snapshot of the prepared file), looks
// like hp2xx's picture of the original, with labels drawn as strokes and
// in the default mode (labels kept as text where the screen font has about
// their size, strokes elsewhere). The pictures are kept side by side in the build
// tree (corpus-likeness/NAME-MODE.png: hp2xx, the module, their overlay).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "likeness.h"
#include "run_limit.h"

namespace fs = std::filesystem;

namespace {

// Runs a program with no input, its standard output and error into `log`;
// returns its exit status (-1 when it did not exit by itself). A run that
// goes on beyond the run limit is stopped and fails the case.
int run(const std::vector<std::string> &argv, const std::string &log)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || !wait_for_end(pid, command_line(argv), &status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> corpus_files()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(HPGL_CORPUS_DIR, ec))
        if (e.is_regular_file() && e.path().filename() != "MANIFEST.md")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Case {
    std::string file;
    bool strokes;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const std::string &f : corpus_files())
        for (bool strokes : {true, false})
            all.push_back({f, strokes});
    return all;
}

std::string case_name(const testing::TestParamInfo<Case> &info)
{
    std::string n = info.param.file;
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n + (info.param.strokes ? "_strokes" : "_default");
}

const std::string &work_dir()
{
    static const std::string dir = [] {
        const std::string d = std::string(HPGL_LIKENESS_DIR);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string contents(const std::string &path)
{
    std::string s;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// What the viewer printed other than its own line about the snapshot: the
// module's messages (a syntax error, a font it could not load, ...).
std::string module_messages(const std::string &log)
{
    std::string rest;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string line = log.substr(start, end - start);
        if (line.rfind("hpglview: wrote snapshot ", 0) != 0)
            rest += line;
        start = end;
    }
    return rest;
}

// The same plot without its labels: every line the preparer wrote as a
// label (LB and its text, up to the newline) left out.
void without_labels(const std::string &from, const std::string &to)
{
    const std::string all = contents(from);
    std::string kept;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        end = end == std::string::npos ? all.size() : end + 1;
        if (all.compare(start, 2, "LB") != 0)
            kept.append(all, start, end - start);
        start = end;
    }
    FILE *f = std::fopen(to.c_str(), "wb");
    ASSERT_NE(f, nullptr) << to;
    ASSERT_EQ(std::fwrite(kept.data(), 1, kept.size(), f), kept.size());
    ASSERT_EQ(std::fclose(f), 0);
}

// The module's picture of a prepared plot, with nothing said on the way
// (but for the viewer's note that a plot drew nothing, when it may).
void show(const std::string &prepared, const std::string &png, likeness::Mask &picture, bool may_be_empty = false)
{
    const std::string log = png + ".log";
    ASSERT_EQ(run({HPGLVIEW, "--snapshot", png, prepared}, log), 0) << contents(log);
    std::string said = module_messages(contents(log));
    const std::string nothing = ": nothing drawn;";
    if (may_be_empty && said.find(nothing) != std::string::npos && said.find('\n') == said.size() - 1)
        said.clear();
    EXPECT_EQ(said, "") << "the module reported on the prepared plot " << prepared;
    std::string error;
    ASSERT_TRUE(likeness::load(png, picture, error)) << error;
}

// Tolerances. Strokes: both pictures' ink cropped and scaled to at most
// 400 pixels along the longer side, ink within 2 pixels of the other's,
// this much of each so covered, and ink boxes of the same shape.
constexpr int picture_size = 400;
constexpr int tolerance_px = 2;
constexpr double strokes_covered = 0.90;
constexpr double aspect_tolerance = 0.06;
// Default mode: the drawing without any of its labels (the plot prepared
// with every label as text, those left out) is laid onto hp2xx's picture
// (a plot of labels alone is laid on by its labels) and held to the same
// 2 pixels; the labels, as text in the screen font or
// as strokes in a stroke font other than hp2xx's, must lie within 12
// pixels of hp2xx's ink, and hp2xx's ink within 12 pixels of the module's.
constexpr int text_tolerance_px = 12;
constexpr double drawing_near = 0.90;
constexpr double text_near = 0.80;
constexpr double reference_near = 0.90;

// Where hp2xx's picture and the module's still differ, and why: each entry
// lets one measure of one file and mode go unchecked. The others still hold.
// Each is a fault of hp2xx's, or (the parentheses) a limit of the measure.
enum Relax : unsigned {
    kShape = 1,         // the ink boxes' shapes (strokes)
    kReferenceInk = 2,  // hp2xx's ink near the module's
    kOurInk = 4,        // the module's ink (strokes), or its labels (default), near hp2xx's
    kDrawing = 8,       // the drawing without its labels near hp2xx's (default)
};

struct Known {
    const char *file;
    bool strokes;
    unsigned relax;
    const char *why;
};

constexpr const char *kWidths =
    "hp2xx draws relative pen widths (WU1: PW in percent of the P1-P2 diagonal) about four times as wide as they "
    "are: PW1 on this plot's 11,495-unit diagonal is 115 plotter units, hp2xx draws some 480; so the plot's "
    "PW0.0832 to PW0.1278 (10 to 15 units, under a pixel in the window and in hp2xx's own picture) come out 5 "
    "pixels wide and more (the frame, PW0.0832: 5), more than the module's one-pixel lines cover within two "
    "pixels (with the plot's PW taken out the two cover each other, 1.000 and 1.000)";
constexpr const char *kParentheses =
    "not a fault of either, a limit of the measure: the x axis's label \"x (rad)\" lies on the ink box's lower "
    "edge, and hp2xx's stroke font keeps parentheses within the line where the preparer's (Hershey) takes them "
    "below the baseline; the module's box is so 1 % taller, and the two pictures, each scaled to its own box, "
    "drift apart towards the bottom (without the parentheses in the label they cover each other, 0.998 and 1.000)";
constexpr const char *kIpAfterSc =
    "hp2xx turns scaling off at an IP that follows SC and draws user units as plotter units (IN;SC0,100,0,100;"
    "IP1000,1000,3000,2000;PD100,0,100,50 comes out 2 to 1, not 4 to 1), where scaling stays bound to P1 and P2 "
    "and an IP with P1 alone moves P2 with it, so the user unit keeps its size: SC0,2247,0,1800 on the 10000 x "
    "7200 frame makes it 4.45 units wide and 4.0 high, and hp2xx's picture is 10 % narrower (its ink box 0.768 "
    "as wide as high, the module's 0.855)";
constexpr const char *kCp =
    "hp2xx moves down one line for the CR LF CR LF in a label, where each LF is a line feed; prints the buffered "
    "label (BL, PB) from its left end, where LO14 centres each line on the pen; and leaves the pen at the end of "
    "an LO14 label, where a label origin that does not run on along the text puts it back where it was, so the "
    "PD after the label draws a line across the text";

constexpr Known kKnown[] = {
    {"cp.hp", true, kShape | kReferenceInk | kOurInk, kCp},
    {"plotutils-graph-hpgl2.hpgl", true, kReferenceInk, kWidths},
    {"plotutils-graph-hpgl2-univers.hpgl", true, kReferenceInk,
     "plotutils-graph-hpgl2.hpgl's widths and plotutils-graph-hpgl1.hpgl's parentheses together: with the "
     "parentheses taken out of the label the widths alone leave 0.954 covered, with the PW taken out too 0.996 "
     "and 0.998"},
    {"plotutils-graph-hpgl1.hpgl", true, kReferenceInk, kParentheses},
    {"space-shuttle.hpgl", true, kShape, kIpAfterSc},

    {"cp.hp", false, kReferenceInk | kOurInk, kCp},
    {"fwedges.plt", false, kReferenceInk,
     "hp2xx spaces hatch lines their FT spacing apart along the y axis, not across the lines: at FT3,80,75 and "
     "FT4,80,75 they lie 80 cos 75 = 21 plotter units apart, four times closer than 80 (at 45 degrees 57, at 90 "
     "80 again); its wedges are so dense with ink that the module's drawing, placed by its distance to hp2xx's "
     "ink, is laid astray, and hp2xx's ink lies far from the module's"},
    {"space-shuttle.hpgl", false, kDrawing | kReferenceInk, kIpAfterSc},
};

const Known *known(const Case &c)
{
    for (const Known &k : kKnown)
        if (c.file == k.file && c.strokes == k.strokes)
            return &k;
    return nullptr;
}

class CorpusLikeness : public testing::TestWithParam<Case> {};

TEST_P(CorpusLikeness, PreparedPlotLooksLikeHp2xxPicture)
{
    const Case &c = GetParam();
    const std::string original = std::string(HPGL_CORPUS_DIR) + "/" + c.file;
    const std::string name = case_name({c, 0});
    const std::string stem = work_dir() + "/" + name;
    const std::string reference = work_dir() + "/" + c.file + ".hp2xx.png";

    // hp2xx's picture of the original. A plot that sets no P1 and P2 is
    // drawn for the plotter's own default frame; hp2xx is given the same
    // plotter as the preparer assumes (a frame of 10000 x 7200 plotter
    // units), so that relative sizes and scaling come out alike.
    if (run({HP2XX, "-q", "-m", "png", "-d", "100", "-W", "10000", "-H", "7200", "-f", reference, original},
            reference + ".log") != 0)
        GTEST_SKIP() << "hp2xx does not draw " << c.file << ": " << contents(reference + ".log");
    likeness::Mask ref;
    std::string error;
    ASSERT_TRUE(likeness::load(reference, ref, error)) << error;
    if (ref.count() == 0)
        GTEST_SKIP() << "hp2xx draws nothing of " << c.file;

    const std::string prepared = stem + ".hpgl";
    std::vector<std::string> prep = {HPGLPREP, "-o", prepared};
    if (c.strokes)
        prep.insert(prep.end(), {"--text", "strokes"});
    prep.push_back(original);
    ASSERT_EQ(run(prep, stem + ".prep.log"), 0) << contents(stem + ".prep.log");
    likeness::Mask got;
    ASSERT_NO_FATAL_FAILURE(show(prepared, stem + ".png", got));
    const std::string side_by_side = stem + ".side-by-side.png";
    const Known *k = known(c);
    const unsigned relax = k ? k->relax : 0;
    if (k)
        std::printf("%s: known difference: %s\n", name.c_str(), k->why);

    if (c.strokes) {
        const likeness::Result r = likeness::compare(ref, got, picture_size, tolerance_px);
        ASSERT_TRUE(likeness::write_side_by_side(r, side_by_side));
        std::printf("%s: aspect %.3f / %.3f, covered %.3f / %.3f (%s)\n", name.c_str(), r.aspect_reference,
                    r.aspect_candidate, r.reference_covered, r.candidate_covered, side_by_side.c_str());
        ASSERT_GT(r.candidate.count(), 0) << "the module drew nothing";
        if (!(relax & kShape)) {
            EXPECT_NEAR(r.aspect_candidate / r.aspect_reference, 1.0, aspect_tolerance) << side_by_side;
        }
        if (!(relax & kReferenceInk)) {
            EXPECT_GE(r.reference_covered, strokes_covered)
                << "hp2xx's ink missing from the module's: " << side_by_side;
        }
        if (!(relax & kOurInk)) {
            EXPECT_GE(r.candidate_covered, strokes_covered)
                << "ink the module drew that hp2xx does not: " << side_by_side;
        }
        return;
    }

    likeness::Mask drawing;
    const std::string as_text = stem + ".text.hpgl";
    ASSERT_EQ(run({HPGLPREP, "-o", as_text, "--text", "labels", original}, stem + ".text.log"), 0)
        << contents(stem + ".text.log");
    ASSERT_NO_FATAL_FAILURE(without_labels(as_text, stem + ".drawing.hpgl"));
    ASSERT_NO_FATAL_FAILURE(show(stem + ".drawing.hpgl", stem + ".drawing.png", drawing, true));
    const likeness::PlacedResult r = likeness::compare_placed(ref, drawing, got, tolerance_px, text_tolerance_px);
    ASSERT_TRUE(likeness::write_side_by_side(r, side_by_side));
    std::printf("%s: placed at %.3f (%+.0f, %+.0f), cost %.2f; drawing %ld px, %.3f near; text %ld px, %.3f near; "
                "hp2xx's %.3f near (%s)\n",
                name.c_str(), r.placement.scale, r.placement.dx, r.placement.dy, r.placement.cost, r.drawing_ink,
                r.drawing_near, r.text_ink, r.text_near, r.reference_near, side_by_side.c_str());
    ASSERT_GT(r.drawing_ink + r.text_ink, 0) << "the module drew nothing";
    if (!(relax & kDrawing)) {
        EXPECT_GE(r.drawing_near, drawing_near) << "the drawing lies off hp2xx's: " << side_by_side;
    }
    if (!(relax & kOurInk)) {
        EXPECT_GE(r.text_near, text_near) << "labels where hp2xx draws nothing: " << side_by_side;
    }
    if (!(relax & kReferenceInk)) {
        EXPECT_GE(r.reference_near, reference_near) << "hp2xx's ink far from the module's: " << side_by_side;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusLikeness, testing::ValuesIn(cases()), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusLikeness);

}  // namespace
