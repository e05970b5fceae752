/*
 * Starts child programs with their output caught in files, and turns the pictures they write into
 * RGB pixels that a test can classify and measure. hpglview() and rasterise_pdf() both go through
 * run_program(), which numbers its capture files so that one run does not overwrite the last
 * one's. read_png() stores the pixels row by row from the top, ink_class() sorts a pixel into one
 * of eight colours, and the two box functions gather matching pixels into a bounding box with a
 * count.
 */
#include "run.h"

#include <gtest/gtest.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "xenv.h"

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int count_lines(const std::string &text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

Outcome run_program(const std::vector<std::string> &argv, bool unset_display, const std::string &display,
                    int limit_seconds)
{
    static int serial = 0;
    const std::string base = xenv::temp_dir() + "/run" + std::to_string(++serial);
    const std::string out = base + ".out", err = base + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (unset_display)
            unsetenv("DISPLAY");
        else if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        // No colour file of the user's own.
        setenv("HOME", xenv::temp_dir().c_str(), 1);
        // The sanitizer build's toolkit libraries keep memory to the end.
        if (!std::getenv("ASAN_OPTIONS"))
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // execvp() wants mutable pointers and a null at the end. They point into argv's strings,
        // which stay alive until the new program replaces this process.
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp() fails. _exit() skips the exit handlers and stdio buffers
        // inherited from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    Outcome r;
    wait_for_exit(pid, command_line(argv), &r.status, limit_seconds);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

Outcome hpglview(const std::vector<std::string> &args, bool unset_display, const std::string &display)
{
    std::vector<std::string> argv{HPGLVIEW_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, unset_display, display);
}

Image read_png(const std::string &path)
{
    Image image;
    cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t *rgb = s;
        const cairo_format_t f = cairo_image_surface_get_format(s);
        // Only the two formats with 32-bit pixels can be read by the loop below; any other leaves
        // the image empty, as an unreadable file does.
        if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) {
            rgb = nullptr;
        }
        if (rgb) {
            cairo_surface_flush(rgb);
            image.width = cairo_image_surface_get_width(rgb);
            image.height = cairo_image_surface_get_height(rgb);
            const int stride = cairo_image_surface_get_stride(rgb);
            const unsigned char *data = cairo_image_surface_get_data(rgb);
            image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
            for (int y = 0; y < image.height; ++y) {
                // Rows are found by the stride, because cairo may pad them beyond width * 4 bytes.
                const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::size_t>(y) * stride);
                for (int x = 0; x < image.width; ++x) {
                    const std::uint32_t p = row[x];
                    // The top byte of an RGB24 pixel is undefined, so it is taken as opaque.
                    // ARGB32 channels are premultiplied, so adding 255 - a puts them on white: red
                    // at half strength (a 128, r 128, g 0) becomes r 255, g 127.
                    const int a = f == CAIRO_FORMAT_ARGB32 ? static_cast<int>(p >> 24) : 255;
                    // Transparent parts show the white paper.
                    auto ch = [&](int v) { return a == 255 ? v : std::min(255, v + (255 - a)); };
                    image.pixels.push_back({ch((p >> 16) & 255), ch((p >> 8) & 255), ch(p & 255)});
                }
            }
        }
    }
    cairo_surface_destroy(s);
    return image;
}

Image rasterise_pdf(const std::string &path, int page, int dpi)
{
    static int serial = 0;
    const std::string out = xenv::temp_dir() + "/page" + std::to_string(++serial);
    // With -singlefile the output name gets no page number, just ".png", which is the name read
    // back below.
    const Outcome r = run_program({"pdftoppm", "-r", std::to_string(dpi), "-png", "-f", std::to_string(page), "-l",
                                   std::to_string(page), "-singlefile", path, out});
    if (r.status != 0)
        return {};
    return read_png(out + ".png");
}

int ink_class(Rgb c)
{
    // Works on how far each channel falls short of white. A channel counts as on when it lost less
    // than half of what the weakest channel lost: pink (255, 128, 128) gives 0, 127, 127, so only
    // red is on and the class is 4. Grey (200, 200, 200) loses 55 in each, so none is on and it is
    // black, 0. The weakest channel is never on, so ink cannot come out as kPaper here.
    const int d[3] = {255 - c.r, 255 - c.g, 255 - c.b};
    const int most = std::max({d[0], d[1], d[2]});
    if (most < 48)
        return kPaper;
    int ink = 0;
    for (int i = 0; i < 3; ++i)
        if (d[i] * 2 < most)
            ink |= 4 >> i;
    return ink;
}

void Box::add(int x, int y)
{
    // The bounds are inclusive, so a width is x1 - x0 + 1. The inverted starting values make the
    // first pixel set all four.
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    ++count;
}

Box ink_box(const Image &image, int ink)
{
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ink_class(image.at(x, y)) == ink)
                b.add(x, y);
    return b;
}

Box any_ink_box(const Image &image)
{
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ink_class(image.at(x, y)) != kPaper)
                b.add(x, y);
    return b;
}
