// The preparer's reader: the bytes of a plot file (HP-GL, HP-GL/2, either
// inside PCL 5 or PJL, with device-control sequences anywhere) turned into
// one Command per instruction.
#ifndef HPGL_PREP_READ_READER_H
#define HPGL_PREP_READ_READER_H

#include <cstddef>
#include <cstdio>
#include <memory>

#include "command.h"

namespace prep {

class Reader {
public:
    // Bounds on one Command. A longer PA/PR/PU/PD/BZ/BR list or PE is handed
    // on in parts (Command::continued); any other command keeps this many
    // parameters (RF its largest pattern's), a text this many bytes, and the
    // rest is reported.
    static constexpr std::size_t kMaxParameters = 8190;  // a multiple of 2 and of 6
    static constexpr int kMaxRasterSide = 255;           // an RF pattern's width and height
    static constexpr std::size_t kMaxRasterParameters = 3 + kMaxRasterSide * kMaxRasterSide;
    static constexpr std::size_t kMaxSteps = 8192;
    static constexpr std::size_t kMaxText = 32768;
    // Numbers beyond the format's range, 2^30 - 1, are clamped to just
    // beyond it (and reported), so that a move by one still leaves the range.
    static constexpr double kMaxNumber = 1073741824.0;  // 2^30

    // Reads `in` from its current position; places that can't be read go to
    // `diagnostics`, by byte offset from that position.
    Reader(std::FILE *in, Diagnostics &diagnostics);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The next instruction or PCL event into `c` (its vectors and text are
    // reused); false at the end of the input.
    bool next(Command &c);

    // A read error ended the input early.
    bool failed() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace prep

#endif
