// Running hpglview and other programs as a user would, and reading back the
// pictures they write.
#ifndef HPGL_TESTS_VIEWER_RUN_H
#define HPGL_TESTS_VIEWER_RUN_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "run_limit.h"
#include "scratch_files.h"

int count_lines(const std::string &text);

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Waits for a state the program brings about in its own time, looking
// again every 20 ms; the limit only keeps a broken program from hanging the
// suite. False when the limit passed first.
template <class Fn>
bool eventually(Fn fn, int limit_seconds = kRunLimitSeconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    while (!fn()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Runs the program with the arguments; unset_display runs it without
// DISPLAY, and a non-empty display runs it on that one. A run that goes
// on beyond the limit is stopped and fails the test.
Outcome run_program(const std::vector<std::string> &argv, bool unset_display = false, const std::string &display = "",
                    int limit_seconds = kRunLimitSeconds);
Outcome hpglview(const std::vector<std::string> &args, bool unset_display = false, const std::string &display = "");

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An empty image when the file is no readable PNG.
Image read_png(const std::string &path);
// Page `page` (1-based) of a PDF, rasterised at the resolution.
Image rasterise_pdf(const std::string &path, int page, int dpi);

// The pen colour a pixel shows, ignoring how strongly antialiasing has
// blended it with the white paper: each channel is on or off, giving one of
// the eight corners of the colour cube; white paper gives 7 (all on).
int ink_class(Rgb c);
constexpr int kPaper = 7;

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
    void add(int x, int y);
    bool empty() const { return count == 0; }
};
// The pixels of an image in the given ink class.
Box ink_box(const Image &image, int ink);
// Every pixel that is not paper.
Box any_ink_box(const Image &image);

#endif
