// The HP-GL / HP-GL/2 tokenizer: two-letter mnemonics in either case, with
// any separators or none, numeric parameter lists, label and comment text,
// one-character parameters (DT, SM) and encoded polyline data (PE).

#include "reader.h"

#include <cmath>
#include <cstring>
#include <string>

#include "byte_input.h"
#include "pcl.h"
#include "pe_decoder.h"

namespace prep {

namespace {

constexpr int kEnd = PclFilter::kEnd;
constexpr int kEvent = PclFilter::kEvent;
constexpr int kEtx = 0x03;

bool is_letter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}
int upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// Bytes that may stand between commands without meaning anything.
bool is_separator(int c)
{
    return c == ';' || c == ',' || (c >= 0 && c <= ' ') || c == 127;
}

// Bytes between numbers of a parameter list.
bool is_blank(int c)
{
    return c == ',' || (c >= 0 && c <= ' ') || c == 127;
}

bool named(const Command &c, const char *name)
{
    return std::strcmp(c.name, name) == 0;
}

// Parameter lists that may be handed on in parts: each part is a whole
// number of points (or of curves) and means the same as the whole.
bool splits(const Command &c)
{
    return named(c, "PA") || named(c, "PR") || named(c, "PU") || named(c, "PD") || named(c, "BZ") || named(c, "BR");
}

}  // namespace

struct Reader::State {
    State(std::FILE *in, Diagnostics &d) : input(in), filter(input, d), diagnostics(d) {}

    ByteInput input;
    PclFilter filter;
    Diagnostics &diagnostics;
    PeDecoder pe;

    int terminator = kEtx;          // the label terminator (DT)
    bool printed = false;           // DT mode 0: the terminator is part of the label
    bool lines_end_labels = false;  // set once a label runs to the end of the input

    enum class Resume : std::uint8_t { None, Parameters, Encoded };
    Resume resume = Resume::None;  // a long command handed on in parts
    char resume_name[3] = {};
    std::uint64_t resume_offset = 0;

    bool in_junk = false;  // inside a run of bytes that are no command (reported once)

    void report(std::uint64_t at, const std::string &what) { diagnostics.malformed(at, what); }
    void default_terminator()
    {
        terminator = kEtx;
        printed = false;
    }
    void suspend(const Command &c, Resume how)
    {
        resume = how;
        std::memcpy(resume_name, c.name, sizeof resume_name);
        resume_offset = c.offset;
    }

    bool number(double &value);
    void quoted(Command &c);
    void append(Command &c, int byte, bool &overflow);
    void cut(const Command &c, bool overflow);
    void parameters(Command &c);
    void label(Command &c);
    void terminator_command(Command &c);
    void symbol(Command &c);
    void comment(Command &c);
    void encoded(Command &c);
    void command(Command &c);
    void event(Command &c);
};

// A decimal number: sign, digits, point, digits (".5" and "5." too). False
// for a sign or point with no digit, which is dropped.
bool Reader::State::number(double &value)
{
    const std::uint64_t at = filter.offset();
    bool negative = false;
    int b = filter.peek();
    if (b == '+' || b == '-') {
        negative = b == '-';
        filter.get();
    }
    constexpr std::int64_t kDigitsKept = 100000000000000;  // 10^14
    std::int64_t whole = 0, fraction = 0, scale = 1;
    int dropped = 0;  // whole digits beyond those kept
    bool any = false;
    while (is_digit(b = filter.peek())) {
        filter.get();
        any = true;
        if (whole < kDigitsKept)
            whole = whole * 10 + (b - '0');
        else if (dropped < 1000)
            ++dropped;
    }
    if (b == '.') {
        filter.get();
        while (is_digit(b = filter.peek())) {
            filter.get();
            any = true;
            if (scale < kDigitsKept) {
                fraction = fraction * 10 + (b - '0');
                scale *= 10;
            }
        }
    }
    if (!any)
        return false;
    int exponent = dropped;
    // An exponent ("4.48966e-09", as some producers write reals) is no
    // HP-GL, but what it means is plain: it is read, and said.
    if (b == 'e' || b == 'E') {
        const int s = filter.peek_ahead(1);
        const bool sign = s == '+' || s == '-';
        if (is_digit(s) || (sign && is_digit(filter.peek_ahead(2)))) {
            filter.get();
            if (sign)
                filter.get();
            int e = 0;
            while (is_digit(b = filter.peek())) {
                filter.get();
                if (e < 100000)
                    e = e * 10 + (b - '0');
            }
            exponent += s == '-' ? -e : e;
            report(at, "a number with an exponent: read as its value");
        }
    }
    if (dropped)
        fraction = 0;  // far below the digits dropped
    value = static_cast<double>(whole) + static_cast<double>(fraction) / static_cast<double>(scale);
    if (value != 0 && exponent != 0)
        value *= std::pow(10.0, exponent);
    if (!(value <= kMaxNumber)) {
        value = kMaxNumber;
        report(at, "number out of range");
    }
    if (negative)
        value = -value;
    return true;
}

void Reader::State::append(Command &c, int byte, bool &overflow)
{
    if (c.text.size() < kMaxText)
        c.text.push_back(static_cast<char>(byte));
    else
        overflow = true;
}

// Once a text has ended: says so if it was cut.
void Reader::State::cut(const Command &c, bool overflow)
{
    if (overflow)
        report(c.offset, "text longer than " + std::to_string(kMaxText) + " bytes: the rest dropped");
}

// "text" inside a parameter list (CO, BP, MG).
void Reader::State::quoted(Command &c)
{
    filter.get();
    c.has_text = true;
    bool overflow = false;
    for (;;) {
        const int b = filter.peek();
        if (b == kEnd || b == kEvent) {
            cut(c, overflow);
            report(c.offset, "quoted text not closed");
            return;
        }
        filter.get();
        if (b == '"')
            return cut(c, overflow);
        append(c, b, overflow);
    }
}

// Numbers up to ';', the next mnemonic, or a byte that ends the command.
void Reader::State::parameters(Command &c)
{
    const std::size_t most = named(c, "RF") ? kMaxRasterParameters : kMaxParameters;
    bool too_many = false;
    for (;;) {
        const std::uint64_t at = filter.offset();
        const int b = filter.peek();
        if (b == kEnd || b == kEvent || is_letter(b))
            return;
        if (b == ';') {
            filter.get();
            return;
        }
        if (is_digit(b) || b == '+' || b == '-' || b == '.') {
            if (c.params.size() >= kMaxParameters && splits(c)) {
                suspend(c, Resume::Parameters);
                return;
            }
            double v;
            if (!number(v))
                continue;
            if (c.params.size() < most) {
                c.params.push_back(v);
            } else if (!too_many) {
                too_many = true;
                report(at, "more than " + std::to_string(most) + " parameters: the rest dropped");
            }
            continue;
        }
        if (b == '"') {
            quoted(c);
            continue;
        }
        filter.get();
        if (is_blank(b))
            continue;
        if (b >= 128)
            report(at, "unexpected byte in parameters");
        return;  // any other byte ends the command
    }
}

// LB, BL, WD: every byte up to the label terminator.
void Reader::State::label(Command &c)
{
    c.has_text = true;
    const std::uint64_t start = filter.offset();
    bool overflow = false;
    for (;;) {
        const int b = filter.peek();
        if (b == kEnd && !lines_end_labels && c.text.find('\n') != std::string::npos && filter.rewind(start)) {
            // The label runs over several lines to the end: the file ends its
            // labels at line ends and not with the terminator.
            lines_end_labels = true;
            report(c.offset, "label not terminated: labels read as ended by line ends");
            c.text.clear();
            overflow = false;
            continue;
        }
        if (b == kEnd || b == kEvent) {
            cut(c, overflow);
            report(c.offset, "label not terminated");
            return;
        }
        filter.get();
        if (b == terminator && !(b == '\n' && !printed)) {
            if (printed && b != kEtx)
                append(c, b, overflow);
            return cut(c, overflow);
        }
        if (b == '\n' && (lines_end_labels || terminator == '\n')) {
            if (!c.text.empty() && c.text.back() == '\r')
                c.text.pop_back();
            return cut(c, overflow);
        }
        append(c, b, overflow);
    }
}

// DT t[,mode]: the byte right after DT is the new terminator. HP lists LF
// among the bytes that can't be one, but files write "DT" and a line end to
// end their labels at line ends, and are read so.
void Reader::State::terminator_command(Command &c)
{
    const int b = filter.peek();
    if (b == kEnd || b == kEvent) {
        default_terminator();
        return;
    }
    filter.get();
    if (b == ';' || b == 0) {
        default_terminator();
        return;
    }
    c.has_text = true;
    c.text.assign(1, static_cast<char>(b));
    parameters(c);
    terminator = b;
    printed = !c.params.empty() && c.params[0] == 0;
}

// SM c: one printing byte is the symbol; ';' or a byte that does not print
// turns symbols off.
void Reader::State::symbol(Command &c)
{
    const int b = filter.peek();
    if (b == kEnd || b == kEvent)
        return;
    filter.get();
    if (b == ';')
        return;
    if ((b >= 33 && b <= 126) || (b >= 161 && b <= 254)) {
        c.has_text = true;
        c.text.assign(1, static_cast<char>(b));
        parameters(c);
    }
}

// CO "text"; an unquoted comment runs to ';' or the end of the line.
void Reader::State::comment(Command &c)
{
    int b;
    while ((b = filter.peek()) == ' ' || b == '\t')
        filter.get();
    if (b == '"' || b == ';') {
        parameters(c);
        return;
    }
    c.has_text = true;
    bool overflow = false;
    while ((b = filter.peek()) != kEnd && b != kEvent && b != '\r' && b != '\n') {
        filter.get();
        if (b == ';')
            break;
        append(c, b, overflow);
    }
    cut(c, overflow);
}

// PE: encoded data up to ';'.
void Reader::State::encoded(Command &c)
{
    if (!c.continued)
        pe.start();
    bool reported = false;
    for (;;) {
        const std::uint64_t at = filter.offset();
        const int b = filter.peek();
        if (b == kEnd || b == kEvent) {
            report(c.offset, "PE data not ended by ';'");
            return;
        }
        if (c.steps.size() >= kMaxSteps && pe.at_step_boundary()) {
            suspend(c, Resume::Encoded);
            return;
        }
        filter.get();
        if (pe.ends(b)) {
            if (!pe.at_step_boundary())
                report(at, "PE data cut short");
            return;
        }
        if (!pe.feed(b, c.steps) && !reported) {
            reported = true;
            report(at, "PE data malformed");
        }
    }
}

void Reader::State::command(Command &c)
{
    if (named(c, "LB") || named(c, "BL") || named(c, "WD"))
        label(c);
    else if (named(c, "DT"))
        terminator_command(c);
    else if (named(c, "SM"))
        symbol(c);
    else if (named(c, "CO"))
        comment(c);
    else if (named(c, "PE"))
        encoded(c);
    else
        parameters(c);
    if (named(c, "IN") || named(c, "DF"))
        default_terminator();
}

void Reader::State::event(Command &c)
{
    const PclFilter::Event &e = filter.event();
    c.kind = e.kind;
    c.offset = e.offset;
    c.params.push_back(e.param);
    if (e.kind == Command::PclSetting)
        c.params.push_back(e.relative ? 1 : 0);
    if (e.kind == Command::PclSetting || e.kind == Command::PclText || e.kind == Command::PclRasterRow) {
        c.has_text = true;
        c.text = e.text;
    }
    if (e.kind == Command::PclReset)
        default_terminator();
    filter.get();
}

Reader::Reader(std::FILE *in, Diagnostics &diagnostics) : s_(new State(in, diagnostics)) {}

Reader::~Reader() = default;

bool Reader::failed() const
{
    return s_->filter.failed();
}

bool Reader::next(Command &c)
{
    State &s = *s_;
    c.kind = Command::Instruction;
    std::memset(c.name, 0, sizeof c.name);
    c.params.clear();
    c.has_text = false;
    c.text.clear();
    c.steps.clear();
    c.offset = 0;
    c.continued = false;

    if (s.resume != State::Resume::None) {
        std::memcpy(c.name, s.resume_name, sizeof c.name);
        c.offset = s.resume_offset;
        c.continued = true;
        const State::Resume how = s.resume;
        s.resume = State::Resume::None;
        if (how == State::Resume::Encoded)
            s.encoded(c);
        else
            s.parameters(c);
        return true;
    }
    for (;;) {
        const std::uint64_t at = s.filter.offset();
        const int b = s.filter.peek();
        if (b == kEnd)
            return false;
        if (b == kEvent) {
            s.in_junk = false;
            s.event(c);
            return true;
        }
        s.filter.get();
        if (is_letter(b) && is_letter(s.filter.peek())) {
            c.name[0] = static_cast<char>(upper(b));
            c.name[1] = static_cast<char>(upper(s.filter.get()));
            c.offset = at;
            s.in_junk = false;
            s.command(c);
            return true;
        }
        if (!is_separator(b) && !s.in_junk) {
            s.in_junk = true;
            s.report(at, "unexpected bytes");
        }
    }
}

}  // namespace prep
