// One HP-GL instruction as the preparer's reader hands it on: the mnemonic,
// its numbers, its text and, for an encoded polyline, its decoded steps.
#ifndef HPGL_PREP_READ_COMMAND_H
#define HPGL_PREP_READ_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

namespace prep {

// One step of an encoded polyline (PE), in the order the data gives them.
struct PolylineStep {
    enum Kind : std::uint8_t {
        SelectPen,  // ':' and a pen number
        PenUp,      // '<': the next point is moved to with the pen up
        Point,      // a coordinate pair
    };
    Kind kind = Point;
    bool absolute = false;  // Point: preceded by '=' (else relative to the last point)
    int pen = 0;            // SelectPen
    double x = 0, y = 0;    // Point: plotter units, fractional bits applied
};

struct Command {
    enum Kind : std::uint8_t {
        Instruction,   // an HP-GL / HP-GL/2 instruction: name, params, text, steps
        PclReset,      // PCL ESC E (printer reset; params[0] = 0), or a UEL, which resets
                       // the same way and ends the job (params[0] = 1)
        EnterGl,       // PCL ESC % # B: HP-GL/2 starts (params[0] = #)
        LeaveGl,       // PCL ESC % # A: back to PCL (params[0] = #)
        PclPageEject,  // a form feed or a page eject while in PCL
        PclSetting,    // a PCL command that moves the cursor or sets the page, the frame,
                       // the margins or the font: text = its family, group (or ' ') and
                       // upper-case letter ("*pX"); params[0] = the value, params[1] = 1
                       // when the value was signed (a relative move)
        PclText,       // text printed in PCL: text = its bytes, control bytes included
        PclRasterRow,  // one row of PCL raster graphics (ESC*b#W): text = its bytes as sent,
                       // compressed as the last ESC*b#M says; params[0] = their count
    };
    Kind kind = Instruction;
    char name[3] = {};                // upper-case mnemonic, NUL-terminated ("PA")
    std::vector<double> params;       // numeric parameters in order
    bool has_text = false;            // a text parameter was given (LB, BL, SM, DT, CO, WD, ...)
    std::string text;                 // LB/BL: the label without its terminator (kept when
                                      // the DT mode prints it); SM: the symbol character;
                                      // DT: the terminator character
                                      // Labels keep every byte as read: CR, LF, BS, other
                                      // control bytes, 8-bit bytes. "DT;" and "SM;" (or SM
                                      // and a byte that does not print) come without text.
                                      // CO, and quoted text in a list (BP, MG): the text.
    std::vector<PolylineStep> steps;  // PE
    std::uint64_t offset = 0;         // byte offset in the input of the mnemonic's first byte
    bool continued = false;           // the parameters (PA PR PU PD BZ BR) or steps (PE) go on
                                      // from the previous Command: a long list is handed on in
                                      // parts of bounded size, each part a whole number of points
};

// Where the reader reports a place it could not read.
class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    virtual void malformed(std::uint64_t offset, const std::string &what) = 0;
};

}  // namespace prep

#endif
