// What wraps the HP-GL in a plot file: PCL 5 (escape sequences, with
// raster rows handed on and other binary data skipped by their byte counts, the
// ESC%#B / ESC%#A switches), PJL job lines after a UEL, and the RS-232
// device-control sequences (ESC . letter ... :) a plotter takes anywhere.
// The filter hands on the HP-GL bytes alone, and the PCL events that
// matter to a plot as events of their own: resets, page ejects, the mode
// switches, the commands that move the PCL cursor or set the page, the PCL
// text (which moves the cursor too), rules and area fills, and the rows of
// raster graphics with their data.
#ifndef HPGL_PREP_READ_PCL_H
#define HPGL_PREP_READ_PCL_H

#include <cstdint>
#include <deque>
#include <string>

#include "byte_input.h"
#include "command.h"

namespace prep {

class PclFilter {
public:
    static constexpr int kEnd = -1;    // the input ends
    static constexpr int kEvent = -2;  // a PCL event: see event()

    struct Event {
        Command::Kind kind = Command::PclReset;  // any but Instruction
        double param = 0;                        // PclReset: 1 for a UEL; EnterGl, LeaveGl, PclSetting: the number
        bool relative = false;                   // PclSetting: the number was signed
        std::string text;                        // PclSetting: family, group, letter; PclText: the text;
                                                 // PclRasterRow: the row's bytes
        std::uint64_t offset = 0;                // of its ESC (or first byte)
    };

    // Bytes of PCL text handed on in one event at most.
    static constexpr std::size_t kTextPiece = 256;

    PclFilter(ByteInput &in, Diagnostics &diagnostics);

    // The next HP-GL byte, kEnd or kEvent. peek() leaves it in place.
    int peek()
    {
        if (!have_)
            produce();
        return next_;
    }
    int get()
    {
        const int c = peek();
        have_ = false;
        return c;
    }
    // Offset of the byte (or event) peek() returns.
    std::uint64_t offset()
    {
        peek();
        return next_offset_;
    }
    const Event &event() const { return event_; }
    // The HP-GL byte `ahead` places after the one peek() returns (1: the
    // next), while every byte up to it is plain HP-GL; kEnd otherwise.
    // Enough to tell a number's exponent ("1E-3") from a mnemonic ("1EA").
    int peek_ahead(std::size_t ahead)
    {
        if (peek() < 0 || mode_ != Mode::HpGl || ahead == 0 || ahead > ByteInput::kLookahead)
            return kEnd;
        for (std::size_t i = 0; i < ahead; ++i)
            if (in_.peek(i) == 0x1b)
                return kEnd;
        return in_.peek(ahead - 1);
    }

    // Reads HP-GL again from an offset already read, in HP-GL mode (false if
    // the input can't seek).
    bool rewind(std::uint64_t offset);

    bool failed() const { return in_.failed(); }

private:
    enum class Mode { HpGl, Pcl, Pjl, Foreign };

    void produce();
    bool escape(std::uint64_t at);
    void device_control();
    bool parameterized(int group_class, std::uint64_t at);
    bool job_line();
    bool skip_foreign();
    void raise(Command::Kind kind, double param, std::uint64_t at);
    void setting(int kind, int group, int letter, double value, bool relative, std::uint64_t at);
    void text(int first, std::uint64_t at);
    void raster_row(double count, std::uint64_t at);
    bool plot_follows() const;

    ByteInput &in_;
    Diagnostics &diagnostics_;
    Mode mode_ = Mode::HpGl;
    bool after_reset_ = false;  // in PCL since ESC E or a UEL, with no text yet
    bool have_ = false;
    int next_ = kEnd;
    std::uint64_t next_offset_ = 0;
    Event event_;              // the one peek() returned
    std::deque<Event> queue_;  // raised and not yet handed on (one escape may hold several)
};

}  // namespace prep

#endif
