/*
 * Turns one page of a finished print into an Image by running the outside reader for its format
 * and loading the PNG that reader leaves behind; a PNG print is loaded directly. EPS, SVG and PNG
 * pages are picked by file name, while PDF and the PostScript fallback pass the page number to the
 * reader. A reader that fails or speaks up is recorded as a test failure, yet the picture is still
 * loaded afterwards.
 */
#include "page_images.h"

#include <gtest/gtest.h>

namespace {

// For n = 3, "out.svg" becomes "out-3.svg". Beyond page 1 the path must contain a dot, since
// substr throws when rfind finds none.
std::string numbered_file(const std::string &path, int n)
{
    if (n == 1)
        return path;
    const std::size_t dot = path.rfind('.');
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

// A reader's run, which must succeed without a word on standard error.
void quietly(const std::vector<std::string> &argv)
{
    const Outcome r = run_program(argv);
    EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
    EXPECT_EQ(r.err, "") << argv[0];
}

}  // namespace

Image page_image(const std::string &format, const std::string &path, int dpi, int n, double eps_width_pt,
                 double eps_height_pt)
{
    static int serial = 0;
    const std::string out = scratch_path("page-image" + std::to_string(++serial));
    const std::string r = std::to_string(dpi), page = std::to_string(n);
    if (format == "png")
        return read_png(numbered_file(path, n));
    if (format == "pdf") {
        // With -singlefile pdftoppm adds no page number to the name, only ".png", which is the
        // file loaded at the end.
        quietly({"pdftoppm", "-r", r, "-png", "-f", page, "-l", page, "-singlefile", path, out});
    } else if (format == "svg") {
        const std::string file = numbered_file(path, n);
        quietly({"xmllint", "--noout", file});
        quietly({"rsvg-convert", "-d", r, "-p", r, "-b", "white", "-o", out + ".png", file});
    } else if (format == "eps") {
        std::vector<std::string> argv{"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r" + r};
        if (eps_width_pt > 0) {
            argv.push_back("-dDEVICEWIDTHPOINTS=" + std::to_string(eps_width_pt));
            argv.push_back("-dDEVICEHEIGHTPOINTS=" + std::to_string(eps_height_pt));
            argv.push_back("-dFIXEDMEDIA");
        } else {
            argv.push_back("-dEPSCrop");
        }
        argv.push_back("-sOutputFile=" + out + ".png");
        argv.push_back(numbered_file(path, n));
        quietly(argv);
    } else {
        quietly({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r" + r, "-dFirstPage=" + page,
                 "-dLastPage=" + page, "-sOutputFile=" + out + ".png", path});
    }
    return read_png(out + ".png");
}

Image cut(const Image &page, int x, int y, int w, int h)
{
    Image out;
    out.width = w;
    out.height = h;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            // x and y may be negative: from x = -2 a cut 5 wide starts with two white columns,
            // then the page's columns 0 to 2.
            const int px = x + u, py = y + v;
            out.pixels.push_back(px >= 0 && py >= 0 && px < page.width && py < page.height ? page.at(px, py)
                                                                                           : Rgb{255, 255, 255});
        }
    return out;
}
