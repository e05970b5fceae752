// The byte stream of printed pages: numbers as the page writers write them,
// and compressed stretches (PDF content streams) that come back whole
// through zlib's inflate however many buffers they fill, with the offsets
// of what follows them; a failing output is told when the stretch ends.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "files/output_file.h"
#include "viewer/services/printer/page_stream.h"
#include "xenv.h"

namespace {

// What the stream writes into a file when `fill` appends to it.
std::string written(const std::string &name, const std::function<void(PageStream &)> &fill)
{
    const std::string path = xenv::temp_dir() + "/" + name;
    files::OutputFile out;
    EXPECT_TRUE(out.open(path)) << out.error();
    {
        // The stream is flushed and gone before the file is committed, so that the text read back
        // holds all that fill appended.
        PageStream s;
        s.attach(&out);
        fill(s);
        EXPECT_TRUE(s.flush());
        EXPECT_TRUE(s.ok()) << s.error();
    }
    EXPECT_TRUE(out.commit()) << out.error();
    return slurp(path);
}

// The bytes must be exactly one zlib stream. Output is taken 64 KiB at a time while inflate
// reports Z_OK. Input cut short cannot loop forever: with nothing left to read inflate returns
// Z_BUF_ERROR, which fails the status check, and bytes too many stay counted in avail_in.
std::string inflated(const std::string &bytes)
{
    z_stream zs{};
    EXPECT_EQ(inflateInit(&zs), Z_OK);
    std::string out;
    char buffer[65536];
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        status = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END) << "the compressed stretch ends where its length says";
    EXPECT_EQ(zs.avail_in, 0u) << "nothing after the end of the compressed stretch";
    inflateEnd(&zs);
    return out;
}

// Some megabytes of page text, different on every line.
std::string page_text(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::to_string(i * 7919 % 100003) + "." + std::to_string(i % 64) + " " + std::to_string(i) + " l\n";
    return text;
}

struct Number {
    double value;
    const char *grid;  // number(): the nearest 1/64
    const char *real;  // real(): six decimals
};
// On the grid 0.654095 * 64 = 41.86 goes to 42, and 42 / 64 = 0.65625. A value that rounds to zero
// loses its minus sign, 2147483648.75 lies beyond a 32-bit integer, and 1e300 is expected as 0
// from both methods.
constexpr Number kNumbers[] = {
    {0, "0", "0"},
    {3, "3", "3"},
    {854.5, "854.5", "854.5"},
    {-12.25, "-12.25", "-12.25"},
    {1.0 / 64, "0.015625", "0.015625"},
    {63.0 / 64, "0.984375", "0.984375"},
    {0.654095, "0.65625", "0.654095"},
    {-0.0001, "0", "-0.0001"},
    {-0.0000001, "0", "0"},
    {595.276, "595.28125", "595.276"},
    {2147483648.75, "2147483648.75", "2147483648.75"},
    {1e300, "0", "0"},
};

TEST(PageStream, WritesNumbersWithoutTrailingZeros)
{
    for (const Number &n : kNumbers) {
        EXPECT_EQ(written("grid", [&](PageStream &s) { s.number(n.value); }), n.grid) << n.value;
        EXPECT_EQ(written("real", [&](PageStream &s) { s.real(n.value); }), n.real) << n.value;
    }
    EXPECT_EQ(written("integers",
                      [](PageStream &s) {
                          // The smallest long long has no positive counterpart in its type, so its
                          // digits cannot be had by simply negating it.
                          s.integer(std::numeric_limits<long long>::min()).put(' ').integer(0).put(' ').integer(42);
                      }),
              "-9223372036854775808 0 42");
}

TEST(PageStream, CompressedStretchComesBackWholeWithTheOffsetsAfterIt)
{
    const std::string first = page_text(150000), second = page_text(2000);  // 2.7 MB: many buffers; one
    // offsets[0] is where the first stretch starts, offsets[2k + 1] where stretch k ends, and
    // offsets[2k + 2] where the plain text after it ends; the second stretch therefore starts at
    // offsets[2].
    std::uint64_t sizes[2] = {0, 0}, offsets[5] = {0, 0, 0, 0, 0};
    const std::string file = written("deflated", [&](PageStream &s) {
        s.put("head\n");
        offsets[0] = s.offset();
        for (int k = 0; k < 2; ++k) {
            // A failed ASSERT leaves only the lambda: the file is still flushed and committed, and
            // offsets not reached stay 0 for the checks below.
            ASSERT_TRUE(s.begin_deflate());
            s.put(k == 0 ? first : second);
            ASSERT_TRUE(s.end_deflate(&sizes[k]));
            offsets[2 * k + 1] = s.offset();
            s.put(k == 0 ? "\nmiddle\n" : "\ntail\n");
            offsets[2 * k + 2] = s.offset();
        }
    });
    ASSERT_EQ(offsets[0], 5u);
    EXPECT_EQ(offsets[1], offsets[0] + sizes[0]);
    // 8 and 6 are the lengths of "\nmiddle\n" and "\ntail\n". Offsets count bytes as they stand in
    // the file, so a stretch adds its compressed size, not that of its text.
    EXPECT_EQ(offsets[2], offsets[1] + 8);
    EXPECT_EQ(offsets[3], offsets[2] + sizes[1]);
    EXPECT_EQ(offsets[4], offsets[3] + 6);
    ASSERT_EQ(file.size(), offsets[4]);
    EXPECT_EQ(file.substr(0, 5), "head\n");
    EXPECT_EQ(inflated(file.substr(offsets[0], sizes[0])), first);
    EXPECT_EQ(file.substr(offsets[1], 8), "\nmiddle\n");
    EXPECT_EQ(inflated(file.substr(offsets[2], sizes[1])), second);
    EXPECT_EQ(file.substr(offsets[3]), "\ntail\n");
    EXPECT_LT(sizes[0], first.size() / 2) << "compressed";
}

TEST(PageStream, OutputThatFailsWhileCompressingIsToldAtTheEndOfTheStretch)
{
    files::OutputFile out;
    // Linux's /dev/full opens like any file but refuses every write with ENOSPC, so the failure
    // comes only once compressed bytes are written out.
    ASSERT_TRUE(out.open("/dev/full")) << out.error();
    PageStream s;
    s.attach(&out);
    ASSERT_TRUE(s.begin_deflate());
    // The text is large enough to fill many buffers, and the result of put is not looked at: the
    // failure has to be kept until end_deflate reports it.
    s.put(page_text(150000));
    std::uint64_t size = 0;
    EXPECT_FALSE(s.end_deflate(&size));
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("/dev/full"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("No space left on device"), std::string::npos) << s.error();
}

}  // namespace
