// The rows of PCL raster graphics decoded from each compression method.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/read/raster_rows.h"

namespace {

// A raster row's bytes as sent.
std::string row(const char *pcl_bytes, std::size_t n)
{
    // The length is given because a row may hold zero bytes: "\x02\xff\x00\x81" would otherwise
    // end after two.
    return std::string(pcl_bytes, n);
}

std::vector<unsigned> zeros_then(std::size_t zeros, unsigned last)
{
    std::vector<unsigned> v(zeros, 0);
    v.push_back(last);
    return v;
}

struct DecodeCase {
    const char *what;
    int method;
    std::vector<std::string> rows;  // sent in turn
    std::vector<unsigned> last;     // the last row decoded
};

TEST(PclRaster, RowsDecodeInEachCompressionMethod)
{
    // Run length sends a count less one, then the byte: 02 ff is three ff, 00 81 one 81. In
    // PackBits 01 takes two literal bytes, fe (-2) repeats the next byte three times, and 80 does
    // nothing.
    const DecodeCase cases[] = {
        {"unencoded", 0, {row("\xf0\x0f\x81", 3)}, {0xf0, 0x0f, 0x81}},
        {"run length", 1, {row("\x02\xff\x00\x81", 4)}, {0xff, 0xff, 0xff, 0x81}},
        {"PackBits literal and repeat", 2, {row("\x01\xaa\xbb\xfe\x11\x80", 6)}, {0xaa, 0xbb, 0x11, 0x11, 0x11}},
        {"delta row over its seed", 3, {row("\x40\x01\x02\x03", 4), row("\x21\x09", 2)}, {0x01, 0x09, 0x03}},
        {"delta row, an empty row repeats the seed", 3, {row("\x20\x05\x06", 3), ""}, {0x05, 0x06}},
        {"delta row offset past 31: 31 and 2 more", 3, {row("\x1f\x02\x07", 3)}, zeros_then(33, 0x07)},
    };
    for (const DecodeCase &k : cases) {
        SCOPED_TRACE(k.what);
        // Made anew for each case, so no seed row carries over, but shared by the rows of one
        // case, as a delta row changes the row before it.
        prep::RasterRows rows;
        for (const std::string &r : k.rows)
            rows.decode(k.method, r);
        std::vector<unsigned> got(rows.row().begin(), rows.row().end());
        EXPECT_EQ(got, k.last);
    }
}

}  // namespace
