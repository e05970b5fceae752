#include "raster_rows.h"

#include <algorithm>

namespace prep {

namespace {

// Repeats `byte` `count` times at the row's end, within the longest row.
void repeat(std::vector<std::uint8_t> &row, std::size_t count, std::uint8_t byte)
{
    count = std::min(count, RasterRows::kMaxRow - std::min(row.size(), RasterRows::kMaxRow));
    row.insert(row.end(), count, byte);
}

void literal(std::vector<std::uint8_t> &row, std::string_view bytes)
{
    for (const char ch : bytes)
        repeat(row, 1, static_cast<std::uint8_t>(ch));
}

// Run length: pairs of a repeat count less one and the byte repeated.
void run_length(std::vector<std::uint8_t> &row, std::string_view d)
{
    for (std::size_t i = 0; i + 1 < d.size(); i += 2)
        repeat(row, static_cast<std::uint8_t>(d[i]) + 1u, static_cast<std::uint8_t>(d[i + 1]));
}

// TIFF PackBits: a control byte of 0 to 127 takes that many bytes and one
// more as they are; -1 to -127 repeats the next byte one more time than its
// magnitude; -128 does nothing.
void pack_bits(std::vector<std::uint8_t> &row, std::string_view d)
{
    for (std::size_t i = 0; i < d.size();) {
        const int n = static_cast<signed char>(d[i++]);
        if (n >= 0) {
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n) + 1, d.size() - i);
            literal(row, d.substr(i, count));
            i += count;
        } else if (n != -128 && i < d.size()) {
            repeat(row, static_cast<std::size_t>(1 - n), static_cast<std::uint8_t>(d[i++]));
        }
    }
}

// Delta row: the seed row changed in place. Each command byte says how many
// bytes follow to replace (its top three bits, plus one) and how far past
// the last byte replaced they go (its low five bits; 31 takes more offset
// bytes after it, added while each is 255).
void delta_row(std::vector<std::uint8_t> &row, std::string_view d)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < d.size();) {
        const auto command = static_cast<std::uint8_t>(d[i++]);
        const std::size_t count = (command >> 5) + 1u;
        std::size_t offset = command & 31u;
        if (offset == 31) {
            for (std::uint8_t more = 255; more == 255 && i < d.size();) {
                more = static_cast<std::uint8_t>(d[i++]);
                offset += more;
            }
        }
        at += offset;
        for (std::size_t k = 0; k < count && i < d.size(); ++k, ++at, ++i) {
            if (at >= RasterRows::kMaxRow)
                continue;
            if (at >= row.size())
                row.resize(at + 1, 0);
            row[at] = static_cast<std::uint8_t>(d[i]);
        }
        if (at >= RasterRows::kMaxRow)
            at = RasterRows::kMaxRow;
    }
}

}  // namespace

void RasterRows::decode(int method, std::string_view data)
{
    if (method == 3) {
        delta_row(row_, data);
        return;
    }
    row_.clear();
    if (method == 1)
        run_length(row_, data);
    else if (method == 2)
        pack_bits(row_, data);
    else
        literal(row_, data);
}

}  // namespace prep
