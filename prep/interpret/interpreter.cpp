#include "interpreter.h"

#include <array>
#include <string>

#include "commands.h"
#include "drawing.h"
#include "tally.h"
#include "wide_lines.h"

namespace prep {

namespace {

// Commands read and left: output requests, device settings and fonts, none
// of which changes what the module can draw; and UF, whose user fill type
// is dropped with no word in the report.
void run_none(Plotter &, const Command &) {}

constexpr CommandEntry kIgnored[] = {
    {"BP", run_none}, {"MC", run_none}, {"TR", run_none}, {"VS", run_none}, {"FS", run_none}, {"AS", run_none},
    {"EC", run_none}, {"NR", run_none}, {"QL", run_none}, {"MT", run_none}, {"RP", run_none}, {"LM", run_none},
    {"TD", run_none}, {"IM", run_none}, {"CA", run_none}, {"CS", run_none}, {"SB", run_none}, {"FI", run_none},
    {"FN", run_none}, {"CF", run_none}, {"CO", run_none}, {"DT", run_none}, {"DL", run_none}, {"UF", run_none},
    {"KY", run_none}, {"GC", run_none}, {"GM", run_none}, {"GP", run_none}, {"SG", run_none}, {"AP", run_none},
    {"CV", run_none}, {"DC", run_none}, {"DP", run_none}, {"BF", run_none}, {"CC", run_none}, {"CM", run_none},
    {"DS", run_none}, {"IV", run_none}, {"SV", run_none}, {"WD", run_none}, {"MG", run_none}, {"OA", run_none},
    {"OC", run_none}, {"OD", run_none}, {"OE", run_none}, {"OF", run_none}, {"OG", run_none}, {"OH", run_none},
    {"OI", run_none}, {"OK", run_none}, {"OL", run_none}, {"OO", run_none}, {"OP", run_none}, {"OS", run_none},
    {"OT", run_none}, {"OW", run_none},
};

// A PCL printer ends its pages by PCL alone and takes no PG.
void run_pg(Plotter &p, const Command &)
{
    if (!p.pcl.in_job)
        new_page(p);
}

constexpr CommandEntry kPages[] = {
    {"PG", run_pg},
    {"AF", run_pg},
    {"AH", run_pg},
    {"FR", run_pg},
};

// The commands after which a fixed line type's pattern starts afresh: it
// carries on across everything else, pen-up moves included.
constexpr const char *kPatternRestarts[] = {"AC", "LA", "LT", "PW", "RF", "SP", "TR", "UL",
                                            "WU", "DF", "IN", "IP", "IR", "IW", "RO", "SC"};

bool restarts_pattern(const char *name)
{
    for (const char *r : kPatternRestarts)
        if (r[0] == name[0] && r[1] == name[1])
            return true;
    return false;
}

int slot(const char *name)
{
    if (name[0] < 'A' || name[0] > 'Z' || name[1] < 'A' || name[1] > 'Z')
        return -1;
    return (name[0] - 'A') * 26 + (name[1] - 'A');
}

using Table = std::array<Handler, 26 * 26>;

Table make_table()
{
    Table t{};
    for (auto tables : {position_commands(), shape_commands(), label_commands(), pen_commands(), fill_commands(),
                        ignored_commands(), std::span<const CommandEntry>(kPages)})
        for (const CommandEntry &e : tables)
            t[slot(e.name)] = e.run;
    return t;
}

const Table &table()
{
    static const Table t = make_table();
    return t;
}

}  // namespace

std::span<const CommandEntry> ignored_commands()
{
    return kIgnored;
}

void new_page(Plotter &p)
{
    finish_wide_line(p);  // on the page it was drawn on
    hand_on_buffer_drawings(p);
    if (!p.page_drawn)
        return;
    ++p.pages_drawn;
    ++p.page_number;
    p.page_drawn = false;
}

void malformed(Plotter &p, const Command &c, const char *what)
{
    p.tally->malformed(c.offset, std::string(c.name) + ": " + what);
}

void initialize(Plotter &p, bool full)
{
    finish_wide_line(p);  // with the ends and window it was drawn with
    if (full) {
        reset_frame(p);
        p.pos = p.p1;
        p.lost = false;
        p.widths = {};
        p.palette.clear();
        p.palette_size = 8;
        p.color_range = {0, 255, 0, 255, 0, 255};
    }
    // LA's ends, joins and miter limit; the pens' widths and WU stay.
    const LineWidths widths;
    p.widths.ends = widths.ends;
    p.widths.joins = widths.joins;
    p.widths.miter_limit = widths.miter_limit;
    p.scaling = {};
    update_user(p);
    p.down = false;
    p.absolute = true;
    p.lines = {};
    p.tick_plus = p.tick_minus = 0.5;
    p.chord_deviation = false;
    p.polygon_mode = false;
    clear_polygon(p);
    p.polygon_next_starts = false;
    p.window = {};
    p.fill = {};
    default_labels(p);
}

void start(Plotter &p)
{
    initialize(p, true);
    p.pen = 1;
}

void run(Plotter &p, const Command &c)
{
    p.offset = c.offset;
    if (!p.read_any) {
        p.read_any = true;
        p.starts_pcl_job = c.kind == Command::PclReset || c.kind == Command::EnterGl;
    }
    if (c.kind != Command::Instruction) {
        ++p.pcl_commands;
        run_pcl(p, c);
        return;
    }
    if (restarts_pattern(c.name))
        p.lines.going = false;
    const int s = slot(c.name);
    const Handler h = s < 0 ? nullptr : table()[s];
    if (h) {
        ++p.hpgl_commands;
        h(p, c);
    } else {
        malformed(p, c, "no HP-GL instruction, ignored as a plotter ignores it");
    }
}

int pages_drawn(const Plotter &p)
{
    return p.pages_drawn + (p.page_drawn ? 1 : 0);
}

}  // namespace prep
