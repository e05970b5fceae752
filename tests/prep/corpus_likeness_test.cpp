// The real plots: every corpus file that hp2xx draws, prepared by hpglprep
// and shown by the module (hpglview --snapshot of the prepared file), looks
// like hp2xx's picture of the original, with labels drawn as strokes and
// with labels kept as text. The pictures are kept side by side in the build
// tree (corpus-likeness/NAME-MODE.png: hp2xx, the module, their overlay).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "likeness.h"

namespace fs = std::filesystem;

namespace {

// Runs a program with no input, its standard output and error into `log`;
// returns its exit status (-1 when it did not exit by itself).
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
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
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
    return n + (info.param.strokes ? "_strokes" : "_labels");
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

// Tolerances of the measure: at most 400 pixels along the longer side, ink
// within 2 pixels of the other picture's ink, and this much of each
// picture's ink so covered.
constexpr int picture_size = 400;
constexpr int tolerance_px = 2;
constexpr double strokes_covered = 0.90;
constexpr double labels_covered = 0.80;
constexpr double aspect_tolerance = 0.06;

class CorpusLikeness : public testing::TestWithParam<Case> {};

TEST_P(CorpusLikeness, PreparedPlotLooksLikeHp2xxPicture)
{
    const Case &c = GetParam();
    const std::string original = std::string(HPGL_CORPUS_DIR) + "/" + c.file;
    const std::string stem = work_dir() + "/" + case_name({c, 0});
    const std::string reference = work_dir() + "/" + c.file + ".hp2xx.png";

    // hp2xx's picture of the original (made once for both modes).
    if (run({HP2XX, "-q", "-m", "png", "-d", "100", "-f", reference, original}, reference + ".log") != 0)
        GTEST_SKIP() << "hp2xx does not draw " << c.file << ": " << contents(reference + ".log");
    likeness::Mask ref;
    std::string error;
    ASSERT_TRUE(likeness::load(reference, ref, error)) << error;
    if (ref.count() == 0)
        GTEST_SKIP() << "hp2xx draws nothing of " << c.file;

    const std::string prepared = stem + ".hpgl", shown = stem + ".png";
    std::vector<std::string> prep = {HPGLPREP, "-o", prepared};
    if (c.strokes)
        prep.insert(prep.end(), {"--text", "strokes"});
    prep.push_back(original);
    ASSERT_EQ(run(prep, stem + ".prep.log"), 0) << contents(stem + ".prep.log");
    ASSERT_EQ(run({HPGLVIEW, "--snapshot", shown, prepared}, stem + ".view.log"), 0)
        << contents(stem + ".view.log");
    EXPECT_EQ(module_messages(contents(stem + ".view.log")), "")
        << "the module reported on the prepared plot " << prepared;

    likeness::Mask got;
    ASSERT_TRUE(likeness::load(shown, got, error)) << error;
    const likeness::Result r = likeness::compare(ref, got, picture_size, tolerance_px);
    const std::string side_by_side = stem + ".side-by-side.png";
    ASSERT_TRUE(likeness::write_side_by_side(r, side_by_side));
    const double need = c.strokes ? strokes_covered : labels_covered;
    RecordProperty("reference_covered", std::to_string(r.reference_covered));
    RecordProperty("candidate_covered", std::to_string(r.candidate_covered));
    std::printf("%s: aspect %.3f / %.3f, covered %.3f / %.3f (%s)\n", case_name({c, 0}).c_str(),
                r.aspect_reference, r.aspect_candidate, r.reference_covered, r.candidate_covered,
                side_by_side.c_str());
    EXPECT_NEAR(r.aspect_candidate / r.aspect_reference, 1.0, aspect_tolerance) << side_by_side;
    EXPECT_GE(r.reference_covered, need) << "hp2xx's ink missing from the module's picture: " << side_by_side;
    EXPECT_GE(r.candidate_covered, need) << "ink the module drew that hp2xx does not: " << side_by_side;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusLikeness, testing::ValuesIn(cases()), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusLikeness);

}  // namespace
