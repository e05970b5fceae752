// The rows of PCL raster graphics as the printer decodes them: the bytes of
// each ESC*b#W in the compression ESC*b#M selects, and the seed row the
// delta-row method changes.
#ifndef HPGL_PREP_READ_RASTER_ROWS_H
#define HPGL_PREP_READ_RASTER_ROWS_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace prep {

class RasterRows {
public:
    // The longest row kept, bytes: 65535 of them (524,280 dots), the most one
    // unencoded ESC*b#W can send; bytes beyond are dropped.
    static constexpr std::size_t kMaxRow = 65535;

    // Whether the compression method is decoded here: 0 unencoded, 1 run
    // length, 2 TIFF PackBits, 3 delta row.
    static bool known(int method) { return method >= 0 && method <= 3; }

    // Decodes the next row, sent in `method` (one `known` decodes); the row
    // is then row(), most significant bit first, 1 for ink.
    void decode(int method, std::string_view data);
    // Zeroes the seed row, as a new image or skipped rows do.
    void clear() { row_.clear(); }

    const std::vector<std::uint8_t> &row() const { return row_; }

private:
    std::vector<std::uint8_t> row_;  // also the seed row of delta-row compression
};

}  // namespace prep

#endif
