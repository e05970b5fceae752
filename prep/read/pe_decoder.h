// The data of an encoded polyline (PE): flags and base-64 or base-32
// numbers, least significant digit first, decoded byte by byte into steps.
#ifndef HPGL_PREP_READ_PE_DECODER_H
#define HPGL_PREP_READ_PE_DECODER_H

#include <cstdint>
#include <vector>

#include "command.h"

namespace prep {

class PeDecoder {
public:
    // Largest coordinate, pen number or fraction count kept; larger ones are
    // clamped (and reported as malformed). A coordinate beyond the range,
    // 2^30 - 1, is clamped to just beyond it, so that a move by it still
    // leaves the range.
    static constexpr double kMaxCoordinate = 1073741824.0;  // 2^30
    static constexpr int kMaxFractionBits = 26;

    // A new PE: 8-bit data, no fractional bits, nothing pending.
    void start();

    // True when `byte` ends the data (';', in 7-bit mode also with its 8th bit set).
    bool ends(int byte) const { return (seven_bit_ ? (byte & 0x7F) : byte) == ';'; }

    // Takes one data byte; appends the steps it completes. False when the byte
    // was out of place or a number out of range (the data goes on being read).
    bool feed(int byte, std::vector<PolylineStep> &steps);

    // Nothing half read: no number, no lone X, no flag waiting for its pair.
    bool at_step_boundary() const { return field_ == Field::X && !reading_ && !pen_up_ && !absolute_; }

private:
    enum class Field : std::uint8_t { X, Y, Pen, Fraction };

    bool flag(int c);
    bool finish(std::uint64_t u, std::vector<PolylineStep> &steps);
    double coordinate(std::int64_t v, bool &ok) const;

    bool seven_bit_ = false;
    int fraction_bits_ = 0;
    Field field_ = Field::X;
    bool pen_up_ = false, absolute_ = false;  // '<' / '=' for the next pair
    double x_ = 0;                            // X of the pair being read
    std::uint64_t value_ = 0;                 // the number being read
    int shift_ = 0;                           // bits of it read so far
    bool reading_ = false, overflow_ = false;
};

}  // namespace prep

#endif
