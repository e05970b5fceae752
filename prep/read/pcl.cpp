// The PCL 5 / PJL / device-control filter in front of the HP-GL reader.

#include "pcl.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace prep {

namespace {

constexpr int kEsc = 0x1B;
constexpr int kFormFeed = 0x0C;

// Parameterized PCL commands whose value is the count of binary bytes that
// follow the command letter.
struct BinaryCommand {
    char kind, group, letter;
};
constexpr BinaryCommand kBinaryCommands[] = {
    {'*', 'b', 'W'},  // raster row
    {'*', 'b', 'V'},  // raster plane
    {'(', 's', 'W'},  // character descriptor and data
    {')', 's', 'W'},  // font header
    {'*', 'c', 'W'},  // user-defined pattern
    {'&', 'p', 'X'},  // transparent print data
    {'*', 'v', 'W'},  // configure image data
    {'*', 'l', 'W'},  // colour lookup tables
    {'*', 'm', 'W'},  // dither matrix
    {'*', 'o', 'W'},  // driver configuration
    {'&', 'n', 'W'},  // alphanumeric ID
    {'&', 'b', 'W'},  // AppleTalk configuration
    {'(', 'f', 'W'},  // symbol set definition
    {'*', 'i', 'W'},  // viewing illuminant
};

bool carries_data(int kind, int group, int letter)
{
    for (const BinaryCommand &b : kBinaryCommands)
        if (b.kind == kind && b.group == group && b.letter == letter)
            return true;
    return false;
}

// Device-control letters that take no parameter list.
bool takes_no_parameters(int letter)
{
    switch (letter) {
    case '(':
    case ')':
    case 'Y':
    case 'Z':
    case 'B':
    case 'E':
    case 'J':
    case 'K':
    case 'L':
    case 'O':
    case 'R':
        return true;
    default:
        return false;
    }
}

// Mnemonics a plot begins with.
constexpr char kPlotStarts[][3] = {"IN", "DF", "BP", "PS", "RO", "IP", "IR", "SC",
                                   "IW", "SP", "PU", "PD", "PA", "PR", "LT"};

bool starts_plot(int a, int b)
{
    a = std::toupper(a);
    b = std::toupper(b);
    for (const char *m : kPlotStarts)
        if (m[0] == a && m[1] == b)
            return true;
    return false;
}

// The PCL commands handed on as settings: those that move the cursor or set
// the page, the picture frame, the margins, the line spacing or the font
// that text is set in, and those that begin, end or carry raster images
// (which the report names).
struct Setting {
    char kind, group, letter;
};
constexpr Setting kSettings[] = {
    {'&', 'l', 'A'}, {'&', 'l', 'O'}, {'&', 'l', 'P'}, {'&', 'l', 'H'},  // page size, orientation, length, source
    {'&', 'l', 'E'}, {'&', 'l', 'C'}, {'&', 'l', 'D'},                   // top margin, line spacing
    {'&', 'u', 'D'},                                                     // PCL units an inch
    {'*', 'p', 'X'}, {'*', 'p', 'Y'},                                    // cursor, PCL units
    {'&', 'a', 'H'}, {'&', 'a', 'V'},                                    // cursor, decipoints
    {'&', 'a', 'C'}, {'&', 'a', 'R'}, {'&', 'a', 'L'},                   // columns, rows, left margin
    {'&', 'k', 'H'},                                                     // character spacing
    {'*', 'c', 'X'}, {'*', 'c', 'Y'}, {'*', 'c', 'T'},                   // picture frame size, anchor
    {'*', 'c', 'K'}, {'*', 'c', 'L'},                                    // HP-GL/2 plot size
    {'&', 'f', 'S'},                                                     // cursor pushed, popped
    {'(', 's', 'H'}, {'(', 's', 'V'}, {'(', 's', 'P'}, {'(', 's', 'S'},  // font pitch, height, spacing, style
    {'*', 'c', 'A'}, {'*', 'c', 'B'}, {'*', 'c', 'H'}, {'*', 'c', 'V'},  // rule size, PCL units, decipoints
    {'*', 'c', 'G'}, {'*', 'c', 'P'}, {'*', 'v', 'T'},                   // area fill: its pattern, print; pattern
    {'*', 't', 'R'}, {'*', 'r', 'S'}, {'*', 'b', 'M'}, {'*', 'b', 'Y'},  // raster resolution, width, compression, skip
    {'*', 'r', 'A'}, {'*', 'r', 'B'}, {'*', 'r', 'C'},                   // raster image start, end
    {'*', 'b', 'V'},                                                     // raster plane
};

bool is_setting(int kind, int group, int letter)
{
    if (kind == '(' && group == 0)
        return true;  // a symbol set (ESC(8U, ESC(19U, ...), a font by its ID or the default font
    for (const Setting &s : kSettings)
        if (s.kind == kind && s.group == group && s.letter == letter)
            return true;
    return false;
}

// Bytes of PCL text that move the cursor: printing bytes, and the blank,
// CR, LF, BS and HT.
bool is_text(int c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\b' || c == '\t' || (c > ' ' && c != 0x7f);
}

constexpr char kUel[] = "\x1B%-12345X";
constexpr std::size_t kLongestJobLine = 256;  // kept of a PJL line (the rest is skipped)
constexpr int kLongestDeviceControl = 256;    // bytes of one device-control parameter list

}  // namespace

PclFilter::PclFilter(ByteInput &in, Diagnostics &diagnostics) : in_(in), diagnostics_(diagnostics) {}

void PclFilter::raise(Command::Kind kind, double param, std::uint64_t at)
{
    Event e;
    e.kind = kind;
    e.param = param;
    e.offset = at;
    queue_.push_back(std::move(e));
}

void PclFilter::setting(int kind, int group, int letter, double value, bool relative, std::uint64_t at)
{
    Event e;
    e.kind = Command::PclSetting;
    e.param = value;
    e.relative = relative;
    e.text = {static_cast<char>(kind), static_cast<char>(group ? group : ' '), static_cast<char>(letter)};
    e.offset = at;
    queue_.push_back(std::move(e));
}

// A run of PCL text from the byte `first` (already read) up to the next
// byte that is not text, or kTextPiece bytes.
void PclFilter::text(int first, std::uint64_t at)
{
    Event e;
    e.kind = Command::PclText;
    e.offset = at;
    e.text.push_back(static_cast<char>(first));
    for (int c; e.text.size() < kTextPiece && is_text(c = in_.peek());) {
        if (after_reset_ && plot_follows())
            break;  // the reset's heuristic decides on the next turn
        in_.get();
        if (c > ' ')
            after_reset_ = false;
        e.text.push_back(static_cast<char>(c));
    }
    queue_.push_back(std::move(e));
}

// The bytes of one raster row, handed on whole (a row holds 65535 at most).
void PclFilter::raster_row(double count, std::uint64_t at)
{
    Event e;
    e.kind = Command::PclRasterRow;
    e.offset = at;
    const auto n = count > 0 ? static_cast<std::size_t>(count) : 0;
    e.text.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int c = in_.get();
        if (c == ByteInput::kEnd) {
            diagnostics_.malformed(at, "PCL binary data cut short");
            break;
        }
        e.text.push_back(static_cast<char>(c));
    }
    e.param = static_cast<double>(e.text.size());
    queue_.push_back(std::move(e));
}

void PclFilter::produce()
{
    have_ = true;
    for (;;) {
        if (!queue_.empty()) {
            event_ = std::move(queue_.front());
            queue_.pop_front();
            next_ = kEvent;
            next_offset_ = event_.offset;
            return;
        }
        const std::uint64_t at = in_.offset();
        switch (mode_) {
        case Mode::HpGl: {
            const int c = in_.get();
            if (c == kEsc) {
                escape(at);
                continue;
            }
            next_ = c;
            next_offset_ = at;
            return;
        }
        case Mode::Pcl: {
            if (after_reset_ && plot_follows()) {
                // Plotters take ESC E as a reset and go on in HP-GL: so
                // does this reader when the text after it is plainly HP-GL.
                diagnostics_.malformed(at, "HP-GL after a PCL reset without ESC%B: read as HP-GL");
                mode_ = Mode::HpGl;
                after_reset_ = false;
                continue;
            }
            const int c = in_.get();
            if (c > ' ' && c != kEsc)
                after_reset_ = false;
            if (c == ByteInput::kEnd) {
                next_ = kEnd;
                next_offset_ = at;
                return;
            }
            if (c == kEsc)
                escape(at);
            else if (c == kFormFeed)
                raise(Command::PclPageEject, 0, at);
            else if (is_text(c))
                text(c, at);
            continue;
        }
        case Mode::Pjl:
            if (!job_line())
                mode_ = Mode::HpGl;  // no language entered: take it as HP-GL
            continue;
        case Mode::Foreign:
            if (!skip_foreign()) {
                next_ = kEnd;
                next_offset_ = in_.offset();
                return;
            }
            continue;
        }
    }
}

// After an ESC: true when the sequence is an event.
bool PclFilter::escape(std::uint64_t at)
{
    const int c = in_.peek();
    if (c == '.') {
        in_.get();
        device_control();
        return false;
    }
    if (c >= 48 && c <= 126) {  // two-character escape
        in_.get();
        if (c != 'E')
            return false;
        raise(Command::PclReset, 0, at);
        mode_ = Mode::Pcl;
        after_reset_ = true;
        return true;
    }
    if (c >= 33 && c <= 47) {
        in_.get();
        return parameterized(c, at);
    }
    diagnostics_.malformed(at, c == ByteInput::kEnd ? "escape at the end of the input"
                                                    : "escape not followed by a command");
    return false;
}

// ESC . letter [numbers separated by ';'] [':'], stripped wherever it is.
void PclFilter::device_control()
{
    const std::uint64_t at = in_.offset() - 2;
    const int letter = in_.get();
    if (letter == ByteInput::kEnd) {
        diagnostics_.malformed(at, "device-control sequence cut short");
        return;
    }
    if (takes_no_parameters(letter))
        return;
    for (int n = 0;; ++n) {
        const int c = in_.peek();
        if (c == ':') {
            in_.get();
            return;
        }
        if (!(std::isdigit(c) || c == ';' || c == ' ' || c == '+' || c == '-' || c == '.'))
            return;  // ended without ':'
        if (n == kLongestDeviceControl) {
            diagnostics_.malformed(at, "device-control sequence too long");
            return;
        }
        in_.get();
    }
}

// ESC X [group] (value letter)... : one or more PCL commands of one family.
bool PclFilter::parameterized(int kind, std::uint64_t at)
{
    int group = 0;
    int c = in_.peek();
    if (c >= 96 && c <= 126) {
        group = c;
        in_.get();
    }
    bool raised = false;
    for (;;) {
        bool negative = false, has_value = false, has_sign = false;
        double value = 0;
        c = in_.peek();
        if (c == '+' || c == '-') {
            negative = c == '-';
            has_sign = true;
            in_.get();
        }
        while (std::isdigit(c = in_.peek())) {
            in_.get();
            if (value < 1e9)
                value = value * 10 + (c - '0');
            has_value = true;
        }
        if (c == '.') {
            in_.get();
            double scale = 0.1;
            while (std::isdigit(c = in_.peek())) {
                in_.get();
                value += (c - '0') * scale;
                scale /= 10;
            }
        }
        // PCL values run from -32767 to 65535.
        value = negative ? -std::min(value, 32767.0) : std::min(value, 65535.0);
        c = in_.peek();
        const bool more = c >= 96 && c <= 126;
        if (!more && !(c >= 64 && c <= 94)) {
            diagnostics_.malformed(at, "PCL escape sequence cut short");
            return raised;
        }
        in_.get();
        const int letter = more ? c - 32 : c;
        if (kind == '%' && group == 0 && (letter == 'X' || letter == 'A' || letter == 'B')) {
            if (letter == 'X') {  // UEL: a reset, then PJL
                raise(Command::PclReset, 1, at);
                mode_ = Mode::Pjl;
            } else {
                raise(letter == 'B' ? Command::EnterGl : Command::LeaveGl, has_value ? value : 0, at);
                mode_ = letter == 'B' ? Mode::HpGl : Mode::Pcl;
                after_reset_ = false;
            }
            return true;
        }
        if (mode_ == Mode::Pcl && kind == '*' && group == 'b' && letter == 'W') {
            raster_row(value, at);
            raised = true;
        } else if (carries_data(kind, group, letter) && value > 0) {
            const auto count = static_cast<std::uint64_t>(value);
            if (in_.skip(count) < count)
                diagnostics_.malformed(at, "PCL binary data cut short");
        }
        if (mode_ == Mode::Pcl && is_setting(kind, group, letter)) {
            setting(kind, group, letter, value, has_sign, at);
            raised = true;
        }
        if (!more)
            return raised;
    }
}

// True when the text ahead is plainly HP-GL: a mnemonic a plot begins with,
// then ';', a number, a line end or another such mnemonic.
bool PclFilter::plot_follows() const
{
    const int a = in_.peek(0), b = in_.peek(1), c = in_.peek(2);
    if (a == ByteInput::kEnd || !starts_plot(a, b))
        return false;
    return c == ';' || c == '\r' || c == '\n' || c == '-' || std::isdigit(c) || starts_plot(c, in_.peek(3));
}

// One line of a PJL job header; false when the next line is not one.
bool PclFilter::job_line()
{
    std::size_t blanks = 0;  // blank lines and blanks before a job line are part of the header
    for (int c;
         blanks < ByteInput::kLookahead - 4 && ((c = in_.peek(blanks)) == '\r' || c == '\n' || c == ' ' || c == '\t');)
        ++blanks;
    if (in_.peek(blanks) == '@')
        in_.skip(blanks);
    if (!(in_.peek(0) == '@' && in_.peek(1) == 'P' && in_.peek(2) == 'J' && in_.peek(3) == 'L'))
        return false;
    const std::uint64_t at = in_.offset();
    std::string line;
    for (int c; (c = in_.get()) != ByteInput::kEnd && c != '\n';)
        if (line.size() < kLongestJobLine)
            line.push_back(static_cast<char>(std::toupper(c)));
    // @PJL ENTER LANGUAGE = name
    std::string words[4];
    int n = 0;
    std::size_t i = 4;
    while (n < 4 && i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '=' || line[i] == '\r'))
            ++i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '=' || line[i] == '\r'))
            words[n].push_back(line[i++]);
        if (!words[n].empty())
            ++n;
    }
    if (n < 3 || words[0] != "ENTER" || words[1] != "LANGUAGE")
        return true;
    std::string name;
    for (char ch : words[2])
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name.push_back(ch);
    if (name.find("HPGL") != std::string::npos) {
        mode_ = Mode::HpGl;
    } else if (name == "PCL") {
        mode_ = Mode::Pcl;
    } else {
        mode_ = Mode::Foreign;
        diagnostics_.malformed(at, "a job in the printer language " + words[2] + " skipped");
    }
    return true;
}

// Skips a job in a language not read here, up to the next UEL; true when
// one ends it.
bool PclFilter::skip_foreign()
{
    for (;;) {
        const std::uint64_t at = in_.offset();
        const int c = in_.get();
        if (c == ByteInput::kEnd)
            return false;
        if (c != kEsc)
            continue;
        std::size_t k = 1;
        while (kUel[k] != '\0' && in_.peek(k - 1) == static_cast<unsigned char>(kUel[k]))
            ++k;
        if (kUel[k] != '\0')
            continue;
        in_.skip(k - 1);
        raise(Command::PclReset, 1, at);
        mode_ = Mode::Pjl;
        return true;
    }
}

bool PclFilter::rewind(std::uint64_t offset)
{
    if (!in_.seek(offset))
        return false;
    mode_ = Mode::HpGl;
    have_ = false;
    queue_.clear();
    return true;
}

}  // namespace prep
