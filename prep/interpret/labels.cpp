// Labels, symbols and user characters: LB BL PB LO SD AD SA SS SI SR DI DR DV SL ES CP SM UC.
#include <cmath>
#include <string>
#include <string_view>

#include "commands.h"
#include "drawing.h"
#include "prep/module/screen_font.h"
#include "roman8.h"
#include "stroke_text.h"
#include "tally.h"

namespace prep {

namespace {

// The character cells in plotter units.
struct Cells {
    Vec advance;          // from one character to the next
    Vec width;            // the character's width
    Vec height;           // its cap height, slant included
    Vec line;             // one line feed: down, away from the text
    Vec along, up;        // unit vectors: the label's direction, and a quarter turn from it
    double w = 0, h = 0;  // the character's width and cap height
};

Cells cells(const Plotter &p)
{
    const LabelSettings &s = p.label;
    const Vec span = p.p2 - p.p1;
    double w = s.width * 400, h = s.height * 400;  // centimetres to plotter units
    const LabelSettings::Font &font = s.font();
    if (s.font_size && (font.points > 0 || font.pitch > 0)) {
        // A stick font's cap height is two thirds of its point size, its
        // character a cell of 1/pitch inch less the space between.
        constexpr double kPlotterUnitsPerPoint = 1016.0 / 72;
        if (font.points > 0)
            h = font.points * 2 / 3 * kPlotterUnitsPerPoint;
        w = font.pitch > 0 ? 1016 / (1.5 * font.pitch) : h * (0.187 / 0.269);
    } else if (s.relative_size) {
        w = s.width * std::fabs(span.x) / 100;
        h = s.height * std::fabs(span.y) / 100;
    }
    Vec d{s.run, s.rise};
    if (s.relative_direction)
        d = {s.run * span.x / 100, s.rise * span.y / 100};
    const double n = length(d);
    d = n > 0 && std::isfinite(n) ? d * (1 / n) : Vec{1, 0};
    const Vec up = perpendicular(d);
    Cells c;
    c.width = d * w;
    c.height = (up + d * s.slant) * h;
    // Along a level path each character is a cell's width on and a line feed
    // goes down; stacked down or up, each is a line on and a line feed goes
    // to the left or to the right (each a quarter turn clockwise from the path).
    const double cell = 1.5 * w, line = 2 * h;
    switch (s.path) {
    case 1:
        c.advance = up * (-line * (1 + s.extra_space));
        c.line = d * (-cell * (1 + s.extra_line));
        break;
    case 2:
        c.advance = d * (-cell * (1 + s.extra_space));
        c.line = up * (line * (1 + s.extra_line));
        break;
    case 3:
        c.advance = up * (line * (1 + s.extra_space));
        c.line = d * (cell * (1 + s.extra_line));
        break;
    default:
        c.advance = d * (cell * (1 + s.extra_space));
        c.line = up * (-line * (1 + s.extra_line));
        break;
    }
    if (s.lines_reversed)
        c.line = c.line * -1;
    c.along = d;
    c.up = up;
    c.w = w;
    c.h = h;
    return c;
}

// Where the origin of a label lies in its block: columns left, centre,
// right; rows bottom, middle, top.
struct Origin {
    double fx = 0, fy = 0;
    bool pushed = false;  // 11 to 19: moved away from the point
    bool concatenates = true;
};

// Which origins leave the pen after the label's last character, for each
// path: those at the end of the block where the text starts.
bool concatenates(int base, int path)
{
    switch (path) {
    case 1:
        return base % 3 == 0;  // top
    case 2:
        return base >= 7;  // right end
    case 3:
        return base % 3 == 1;  // bottom
    default:
        return base <= 3;  // left end
    }
}

Origin label_origin(int code, int path)
{
    Origin o;
    int base = code;
    if (code == 21) {
        base = 1;
    } else if (code >= 11 && code <= 19) {
        base = code - 10;
        o.pushed = true;
    }
    if (base < 1 || base > 9)
        base = 1;
    o.fx = (base - 1) / 3 * 0.5;
    o.fy = (base - 1) % 3 * 0.5;
    o.concatenates = concatenates(base, path);
    return o;
}

CharFrame page_frame(const Plotter &p, const Cells &c, Vec origin)
{
    CharFrame f;
    f.origin = to_page(p, origin);
    f.advance = p.page.linear(c.advance);
    f.width = p.page.linear(c.width);
    f.height = p.page.linear(c.height);
    return f;
}

void stroke(Plotter &p, std::string_view text, const CharFrame &frame)
{
    stroke_text(text, frame, [&p](const std::vector<Vec> &pts) { draw_page_polyline(p, pts); });
}

// One line of a label being laid out.
struct Line {
    Vec anchor;     // plotter units: where the plotter puts the reference point
    int first = 0;  // the column of its first cell
    LabelLine out;

    void put(int column, char ch)
    {
        const int rel = column - first;
        if (rel == static_cast<int>(out.text.size())) {
            out.text += ch;
            return;
        }
        std::vector<TextRun> &over = out.over;
        if (!over.empty() && over.back().column + static_cast<int>(over.back().text.size()) == rel)
            over.back().text += ch;
        else
            over.push_back({rel, std::string(1, ch)});
    }
};

void finish_line(Plotter &p, const Cells &c, const Origin &o, Line &line)
{
    LabelLine &out = line.out;
    if (out.text.empty() && out.over.empty())
        return;
    const std::size_t n = out.text.empty() ? 1 : out.text.size();
    const Vec block = c.advance * static_cast<double>(n - 1) + c.width;
    Vec anchor = line.anchor;
    if (o.pushed) {
        anchor = anchor +
                 c.width * (o.fx == 0   ? 0.5
                            : o.fx == 1 ? -0.5
                                        : 0) +
                 c.height * (o.fy == 0   ? 0.5
                             : o.fy == 1 ? -0.5
                                         : 0);
    }
    Vec origin = anchor - block * o.fx - c.height * o.fy;
    if (p.label.path != 0) {
        // Stacked: the characters stay upright, and the origin's place is taken
        // in the box of all their cells, left to right and bottom to top.
        const Vec run = c.advance * static_cast<double>(n - 1);
        const double rx = dot(run, c.along), ry = dot(run, c.up);
        const double x0 = std::fmin(0.0, rx), y0 = std::fmin(0.0, ry);
        const double wide = std::fabs(rx) + c.w, high = std::fabs(ry) + c.h;
        origin = anchor - c.along * (x0 + wide * o.fx) - c.up * (y0 + high * o.fy);
    }
    out.frame = page_frame(p, c, origin);
    out.fx = o.fx;
    out.fy = o.fy;
    out.anchor = to_page(p, anchor);
    if (label_as_text(p, out.frame)) {
        draw_label(p, out);
    } else {
        stroke(p, out.text, out.frame);
        for (const TextRun &r : out.over) {
            CharFrame f = out.frame;
            f.origin = f.origin + f.advance * r.column;
            stroke(p, r.text, f);
        }
    }
}

}  // namespace

bool label_as_text(const Plotter &p, const CharFrame &f)
{
    if (p.text_mode != TextMode::Auto)
        return p.text_mode == TextMode::Labels;
    if (p.text_scale <= 0 || p.screen_cap <= 0)
        return true;
    const double run = length(f.advance);
    const bool level = run > 0 && f.advance.x / run > 0.985 && f.height.y > 0;
    const double cap = length(f.height) * p.text_scale;
    return level && cap >= p.screen_cap * kTextSizeLow && cap <= p.screen_cap * kTextSizeHigh;
}

void put_label(Plotter &p, std::string_view text, bool drawn)
{
    const Cells c = cells(p);
    const Origin o = label_origin(p.label.origin, p.label.path);
    const Vec start = p.pos;
    Vec line_origin = p.pos;
    int column = 0;
    Line line{line_origin, 0, {}};
    auto begin = [&](Vec origin, int col) {
        if (drawn)
            finish_line(p, c, o, line);
        line = Line{origin + c.advance * col, col, {}};
    };
    for (const char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b == '\r') {
            line_origin = p.label.cr_point;
            column = 0;
            begin(line_origin, column);
        } else if (b == '\n') {
            line_origin = line_origin + c.line;
            p.label.cr_point = p.label.cr_point + c.line;
            begin(line_origin, column);
        } else if (b == '\b') {
            if (column > -1000)
                --column;
        } else if (b < 0x20 || b == 0x7f || (b >= 0x80 && b < 0xa0)) {
            if (b == '\t') {
                line.put(column++, ' ');
            }
        } else {
            line.put(column++, ch);
        }
    }
    if (drawn)
        finish_line(p, c, o, line);
    place_pen(p, o.concatenates ? line_origin + c.advance * column : start);
}

void draw_symbol(Plotter &p, Vec at)
{
    if (!p.label.symbol || p.polygon_mode)
        return;
    const Cells c = cells(p);
    const char ch = static_cast<char>(p.label.symbol);
    stroke(p, std::string_view(&ch, 1), page_frame(p, c, at - c.width * 0.5 - c.height * 0.5));
}

void default_labels(Plotter &p)
{
    const std::string buffer = std::move(p.label.buffer);
    const int prints = p.label.buffer_prints;
    p.label = LabelSettings{};
    p.label.cr_point = p.pos;
    p.label.buffer = buffer;
    p.label.buffer_prints = prints;
}

namespace {

constexpr int kRoman8 = 277;

// PB prints a buffer of more than kShortBuffer characters at most
// kBufferPrints times, as EP and FP draw one polygon buffer: beyond that a
// few bytes of PB would write a long label again and again, out of all
// proportion to the plot. A short one (a mark printed at many places) is
// printed every time.
constexpr int kBufferPrints = 8;
constexpr std::size_t kShortBuffer = 64;

// A label's text in ISO 8859-1, from the symbol set of the font selected.
std::string latin1(const Plotter &p, std::string_view text)
{
    return p.label.font().symbol_set == kRoman8 ? roman8_to_latin1(std::string(text)) : std::string(text);
}

constexpr char kShiftOut = 0x0e, kShiftIn = 0x0f;

// A label whose SO and SI select the alternate and the standard font,
// from there on: each piece in its font, one after the other where the
// label's origin leaves the pen after its text; elsewhere all in the font
// of its first character.
void label_in_fonts(Plotter &p, std::string_view text, bool drawn = true)
{
    LabelSettings &s = p.label;
    if (text.find_first_of("\x0e\x0f") == std::string_view::npos) {
        put_label(p, latin1(p, text), drawn);
        return;
    }
    std::vector<std::pair<bool, std::string>> pieces;  // alternate, text
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool shift = i < text.size() && (text[i] == kShiftOut || text[i] == kShiftIn);
        if (i < text.size() && !shift)
            continue;
        if (i > from)
            pieces.emplace_back(s.alternate_selected, latin1(p, text.substr(from, i - from)));
        if (shift)
            s.alternate_selected = text[i] == kShiftOut;
        from = i + 1;
    }
    const bool after = s.alternate_selected;
    if (label_origin(s.origin, s.path).concatenates) {
        for (const auto &[alternate, piece] : pieces) {
            s.alternate_selected = alternate;
            put_label(p, piece, drawn);
        }
    } else {
        std::string whole;
        for (const auto &piece : pieces)
            whole += piece.second;
        s.alternate_selected = pieces.empty() ? after : pieces.front().first;
        put_label(p, whole, drawn);
    }
    s.alternate_selected = after;
}

void run_lb(Plotter &p, const Command &c)
{
    label_in_fonts(p, c.text);
}

void run_bl(Plotter &p, const Command &c)
{
    p.label.buffer = c.text;
    p.label.buffer_prints = 0;
}

void run_pb(Plotter &p, const Command &)
{
    LabelSettings &s = p.label;
    const bool drawn = s.buffer.size() <= kShortBuffer || s.buffer_prints < kBufferPrints;
    if (drawn)
        ++s.buffer_prints;
    else if (on_written_page(p))
        p.tally->drop("buffered labels printed more than 8 times");
    // The pen moves on as the label would, printed or not.
    label_in_fonts(p, s.buffer, drawn);
}

void run_lo(Plotter &p, const Command &c)
{
    const double v = param(c, 0, 1);
    p.label.origin = std::isfinite(v) && v >= 1 && v <= 21 ? static_cast<int>(v) : 1;
    p.label.cr_point = p.pos;
}

// SD or AD: pairs of a kind and a value, of which 1 the symbol set, 3 the
// pitch, 4 the height in points are kept; the others leave the font's
// cells as they are.
void define_font(LabelSettings::Font &font, const Command &c)
{
    for (std::size_t i = 0; i + 1 < c.params.size(); i += 2) {
        const double v = c.params[i + 1];
        if (!std::isfinite(v) || v <= 0 || v > 10000)
            continue;
        if (c.params[i] == 1)
            font.symbol_set = static_cast<int>(v);
        else if (c.params[i] == 3)
            font.pitch = v;
        else if (c.params[i] == 4)
            font.points = v;
    }
}

void run_sd(Plotter &p, const Command &c)
{
    define_font(p.label.standard, c);
}

void run_ad(Plotter &p, const Command &c)
{
    define_font(p.label.alternate, c);
}

void run_sa(Plotter &p, const Command &)
{
    p.label.alternate_selected = true;
}

void run_ss(Plotter &p, const Command &)
{
    p.label.alternate_selected = false;
}

void run_si(Plotter &p, const Command &c)
{
    p.label.font_size = c.params.size() < 2;
    p.label.relative_size = false;
    p.label.width = c.params.size() >= 2 ? c.params[0] : 0.187;
    p.label.height = c.params.size() >= 2 ? c.params[1] : 0.269;
}

void run_sr(Plotter &p, const Command &c)
{
    p.label.font_size = false;
    p.label.relative_size = true;
    p.label.width = c.params.size() >= 2 ? c.params[0] : 0.75;
    p.label.height = c.params.size() >= 2 ? c.params[1] : 1.5;
}

void direction(Plotter &p, const Command &c, bool relative)
{
    double run = 1, rise = 0;
    if (c.params.size() >= 2) {
        run = c.params[0];
        rise = c.params[1];
        if ((run == 0 && rise == 0) || !std::isfinite(run) || !std::isfinite(rise))
            return;
    }
    p.label.relative_direction = relative;
    p.label.run = run;
    p.label.rise = rise;
    p.label.cr_point = p.pos;
}

void run_di(Plotter &p, const Command &c)
{
    direction(p, c, false);
}
void run_dr(Plotter &p, const Command &c)
{
    direction(p, c, true);
}

void run_dv(Plotter &p, const Command &c)
{
    const double path = param(c, 0), lines = param(c, 1);
    if (path == 0 || path == 1 || path == 2 || path == 3)
        p.label.path = static_cast<int>(path);
    else
        malformed(p, c, "DV takes a path of 0 to 3");
    p.label.lines_reversed = lines == 1;
    p.label.cr_point = p.pos;
}

void run_sl(Plotter &p, const Command &c)
{
    const double t = param(c, 0);
    p.label.slant = std::isfinite(t) ? t : 0;
}

void run_es(Plotter &p, const Command &c)
{
    p.label.extra_space = param(c, 0);
    p.label.extra_line = param(c, 1);
}

void run_cp(Plotter &p, const Command &c)
{
    const Cells k = cells(p);
    if (c.params.empty()) {
        place_pen(p, p.label.cr_point + k.line);
        p.label.cr_point = p.pos;
        return;
    }
    const double spaces = param(c, 0), lines = param(c, 1);
    place_pen(p, p.pos + k.advance * spaces - k.line * lines);
    p.label.cr_point = p.label.cr_point - k.line * lines;
}

void run_sm(Plotter &p, const Command &c)
{
    const unsigned char b = c.text.empty() ? 0 : static_cast<unsigned char>(c.text[0]);
    p.label.symbol = b > 0x20 && b != ';' && b != 0x7f ? b : 0;
}

void run_uc(Plotter &p, const Command &c)
{
    const Cells k = cells(p);
    const Vec ux = k.width * 0.25, uy = k.height * 0.125;
    const Vec start = p.pos;
    Vec at = start;
    bool down = false;
    const std::vector<double> &v = c.params;
    for (std::size_t i = 0; i < v.size();) {
        if (v[i] >= 99) {
            down = true;
            ++i;
        } else if (v[i] <= -99) {
            down = false;
            ++i;
        } else if (i + 1 < v.size()) {
            const Vec to = at + ux * v[i] + uy * v[i + 1];
            if (down)
                draw_segment(p, at, to);
            at = to;
            i += 2;
        } else {
            malformed(p, c, "UC ends with a lone number");
            break;
        }
    }
    place_pen(p, start + k.advance);
}

constexpr CommandEntry kTable[] = {
    {"LB", run_lb}, {"BL", run_bl}, {"PB", run_pb}, {"LO", run_lo}, {"SI", run_si}, {"SR", run_sr},
    {"DI", run_di}, {"DR", run_dr}, {"DV", run_dv}, {"SL", run_sl}, {"ES", run_es}, {"CP", run_cp},
    {"SM", run_sm}, {"UC", run_uc}, {"SD", run_sd}, {"AD", run_ad}, {"SA", run_sa}, {"SS", run_ss},
};

}  // namespace

std::span<const CommandEntry> label_commands()
{
    return kTable;
}

}  // namespace prep
