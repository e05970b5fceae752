// Decoding of encoded polylines (PE).

#include "pe_decoder.h"

#include <cmath>

namespace prep {

namespace {

// A multiple of both 5 and 6, so in either mode whole digits fill a number exactly and the shift
// stops at 60, within the 64-bit value.
constexpr int kMaxShift = 60;  // bits a number may hold before it is out of range

}  // namespace

// Assigning a fresh object also drops 7-bit mode and the fraction count, so neither carries over
// into the next PE.
void PeDecoder::start()
{
    *this = PeDecoder();
}

// A misplaced flag still takes effect; only the result is false. '7' may stand between X and Y
// because it changes how bytes are read, not which field comes next. A '<' or '=' set earlier
// survives the reset here.
bool PeDecoder::flag(int c)
{
    // A flag in the middle of a number or a pair: what was half read is lost.
    const bool in_place = !reading_ && (field_ == Field::X || c == '7');
    if (!in_place) {
        shift_ = 0;
        value_ = 0;
        reading_ = overflow_ = false;
        field_ = Field::X;
    }
    switch (c) {
    case ':':
        field_ = Field::Pen;
        break;
    case '>':
        field_ = Field::Fraction;
        break;
    case '<':
        pen_up_ = true;
        break;
    case '=':
        absolute_ = true;
        break;
    case '7':
        seven_bit_ = true;
        break;
    }
    return in_place;
}

double PeDecoder::coordinate(std::int64_t v, bool &ok) const
{
    // With 2 fraction bits, 5 becomes 1.25; a negative count multiplies instead.
    double d = std::ldexp(static_cast<double>(v), -fraction_bits_);
    if (std::fabs(d) > kMaxCoordinate) {
        d = std::copysign(kMaxCoordinate, d);
        ok = false;
    }
    return d;
}

// The lowest bit is the sign: 7 gives magnitude 3, so -3. An out-of-range number is still used and
// moves the field on, so X and Y stay paired for the numbers that follow.
bool PeDecoder::finish(std::uint64_t u, std::vector<PolylineStep> &steps)
{
    bool ok = !overflow_;
    const auto magnitude = static_cast<std::int64_t>(u >> 1);
    const std::int64_t v = (u & 1) ? -magnitude : magnitude;
    switch (field_) {
    case Field::Pen: {
        PolylineStep s;
        s.kind = PolylineStep::SelectPen;
        if (v > 1000000 || v < -1000000)
            ok = false;
        s.pen = static_cast<int>(v > 1000000 ? 1000000 : v < -1000000 ? -1000000 : v);
        steps.push_back(s);
        field_ = Field::X;
        break;
    }
    case Field::Fraction:
        if (v > kMaxFractionBits || v < -kMaxFractionBits)
            ok = false;
        fraction_bits_ = static_cast<int>(v > kMaxFractionBits    ? kMaxFractionBits
                                          : v < -kMaxFractionBits ? -kMaxFractionBits
                                                                  : v);
        field_ = Field::X;
        break;
    case Field::X:
        x_ = coordinate(v, ok);
        field_ = Field::Y;
        break;
    case Field::Y: {
        // PenUp has to come before the point it applies to. Both flags last for one pair only.
        if (pen_up_) {
            PolylineStep up;
            up.kind = PolylineStep::PenUp;
            steps.push_back(up);
        }
        PolylineStep p;
        p.kind = PolylineStep::Point;
        p.absolute = absolute_;
        p.x = x_;
        p.y = coordinate(v, ok);
        steps.push_back(p);
        pen_up_ = absolute_ = false;
        field_ = Field::X;
        break;
    }
    }
    return ok;
}

bool PeDecoder::feed(int byte, std::vector<PolylineStep> &steps)
{
    int c = seven_bit_ ? (byte & 0x7F) : byte;
    // Bytes ignored anywhere in the data.
    if (c <= 32 || c == 127 || (c >= 128 && c <= 160) || c == 255)
        return true;
    // Flags may come with the 8th bit set: 186 is read as ':'.
    const int as_flag = (c >= 161 && c <= 190) ? (c & 0x7F) : c;
    if (as_flag == ':' || as_flag == '<' || as_flag == '>' || as_flag == '=' || as_flag == '7')
        return flag(as_flag);
    int digit;
    bool last;
    if (seven_bit_) {
        if (c < 63)
            return false;
        last = c >= 95;
        digit = c - (last ? 95 : 63);
    } else if (c >= 63 && c <= 126) {
        last = false;
        digit = c - 63;
    } else if (c >= 191 && c <= 254) {
        last = true;
        digit = c - 191;
    } else {
        return false;
    }
    // In 8-bit data, bytes 79 and 222 give digits 16 and 31: 16 + 31 * 64 = 2000, hence 1000. Zero
    // digits past the limit change nothing, so only a nonzero one counts as overflow.
    if (shift_ < kMaxShift)
        value_ |= static_cast<std::uint64_t>(digit) << shift_;
    else if (digit != 0)
        overflow_ = true;
    if (shift_ < kMaxShift)
        shift_ += seven_bit_ ? 5 : 6;
    reading_ = true;
    if (!last)
        return true;
    const std::uint64_t u = value_;
    const bool ok = finish(u, steps);
    // Cleared only after finish(), which reads overflow_.
    value_ = 0;
    shift_ = 0;
    reading_ = overflow_ = false;
    return ok;
}

}  // namespace prep
