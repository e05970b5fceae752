// PNG pages at high resolutions in bounded memory: a page is drawn in
// bands, so that a print at 1,200 dpi, whose image alone is 417 MB, runs
// within a data limit of 256 MB. (That the bands put every pixel where a
// page drawn at once has it, the pixel comparisons with the screen at 288
// dpi show: that page is drawn in two bands.)

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run.h"

namespace {

const char kCross[] = "IN;SP1;PU3300,5362;PD29700,5362;SP3;PU8250,2000;PD8250,19000;LBHello\n";

// The width and height in a PNG file's header, 0 when it has none.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string &bytes)
{
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

TEST(PngPage, AtTwelveHundredDpiFitsInAQuarterGigabyte)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more memory at start than the limit leaves";
#endif
    const std::string plot = write_file("bands.hpgl", kCross);
    const std::string png = scratch_path("bands.png");
    const Outcome r = run_program(
        {"sh", "-c", "ulimit -d 262144 && exec \"$0\" --dpi 1200 --print \"$1\" \"$2\"", HPGLVIEW_PATH, png, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    // A4 at 1,200 dpi.
    EXPECT_EQ(png_size(slurp(png)), (std::pair<std::uint32_t, std::uint32_t>{9921, 14032}));
}

}  // namespace
