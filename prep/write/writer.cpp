#include "writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "files/spool.h"
#include "prep/geometry/geometry.h"

namespace prep {

namespace {

constexpr int kPairsPerCommand = 16;
constexpr std::size_t kFlushAt = 1 << 16;

}  // namespace

Fit fit_box(const Box &box, int width, int height)
{
    Fit f;
    f.width = width;
    f.height = height;
    if (box.empty())
        return f;
    const double margin = std::max(2, std::min(width, height) / 40);
    const double w = std::max(1.0, width - 2 * margin), h = std::max(1.0, height - 2 * margin);
    const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    double s = 1;
    if (bw > 0 && bh > 0)
        s = std::min(w / bw, h / bh);
    else if (bw > 0)
        s = w / bw;
    else if (bh > 0)
        s = h / bh;
    if (!std::isfinite(s) || s <= 0)
        s = 1;
    f.scale = s;
    f.centre = {box.x0 + bw / 2, box.y0 + bh / 2};
    return f;
}

Writer::Writer(std::FILE *out, const Fit &fit, Tally &tally, bool spool)
    : file_(out), fit_(fit), tally_(tally), font_(screen_font(fit.width, fit.height)), spool_(spool)
{}

Writer::Point Writer::units(Vec pixel) const
{
    auto one = [](double v) {
        const double u = std::round(v * kUnitsPerPixel);
        if (!(u > -2e9))
            return -2000000000;
        if (!(u < 2e9))
            return 2000000000;
        return static_cast<int>(u);
    };
    return {one(pixel.x), one(pixel.y)};
}

void Writer::put(const char *s)
{
    out_ += s;
}

void Writer::put_point(Point p)
{
    char buf[32];
    // An int takes at most 11 characters.
    char *end = std::to_chars(buf, buf + 12, p.x).ptr;
    *end++ = ',';
    end = std::to_chars(end, buf + sizeof buf, p.y).ptr;
    out_.append(buf, static_cast<std::size_t>(end - buf));
}

void Writer::flush()
{
    if (out_.empty() || failed_) {
        out_.clear();
        return;
    }
    if (spool_) {
        // Past the stream's buffer, straight to the file, each write held to
        // the spool's limit.
        if (std::fflush(file_) != 0 || !files::spool_write(fileno(file_), out_.data(), out_.size(), why_))
            failed_ = true;
    } else if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) {
        failed_ = true;
    }
    out_.clear();
}

void Writer::begin()
{
    const int half = kUnitsPerPixel / 2;
    put("IN;\nSC");
    put(std::to_string(-half) + "," + std::to_string(fit_.width * kUnitsPerPixel - half) + "," + std::to_string(-half) +
        "," + std::to_string(fit_.height * kUnitsPerPixel - half) + ";\n");
}

void Writer::end_list()
{
    if (in_list_)
        put(";\n");
    in_list_ = false;
    pairs_ = 0;
}

void Writer::settle_pen()
{
    if (want_pen_ != pen_) {
        write_solid_rows();
        end_list();
        put("SP" + std::to_string(want_pen_) + ";\n");
        pen_ = want_pen_;
    }
    if (!solid_) {
        end_list();
        put("LT;\n");
        solid_ = true;
    }
}

void Writer::segment(Vec from, Vec to)
{
    settle_pen();
    stroke(units(fit_.pixel(from)), units(fit_.pixel(to)));
}

void Writer::stroke(Point a, Point b)
{
    bool moved = false;
    if (!known_ || !(a == at_)) {
        end_list();
        put("PU");
        put_point(a);
        put(";\n");
        at_ = a;
        known_ = true;
        moved = true;
    }
    if (b == at_ && !moved)
        return;
    if (!in_list_) {
        put("PD");
        in_list_ = true;
    } else {
        put(",");
    }
    put_point(b);
    at_ = b;
    if (++pairs_ >= kPairsPerCommand)
        end_list();
    if (out_.size() >= kFlushAt)
        flush();
}

// The rows kept are merged when they have doubled since the last merge,
// and written out beyond this many once merged, so that what is held stays
// in proportion to what the fills cover.
constexpr std::size_t kSolidRowsMerged = 1 << 14;
constexpr std::size_t kSolidRowsHeld = 1 << 20;

void Writer::solid_row(Vec a, Vec b)
{
    const Point ua = units(a), ub = units(b);
    solid_rows_.push_back({ua.y, std::min(ua.x, ub.x), std::max(ua.x, ub.x)});
    if (solid_rows_.size() >= 2 * solid_rows_merged_ + kSolidRowsMerged) {
        merge_solid_rows();
        if (solid_rows_.size() >= kSolidRowsHeld)
            write_solid_rows();
    }
}

void Writer::merge_solid_rows()
{
    std::vector<RowSpan> &r = solid_rows_;
    std::sort(r.begin(), r.end(),
              [](const RowSpan &x, const RowSpan &y) { return x.row != y.row ? x.row < y.row : x.from < y.from; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        // Less than a pixel apart, the gap would not show: one stroke, as
        // within one fill.
        if (kept > 0 && r[kept - 1].row == r[i].row && r[i].from < r[kept - 1].to + kUnitsPerPixel)
            r[kept - 1].to = std::max(r[kept - 1].to, r[i].to);
        else
            r[kept++] = r[i];
    }
    r.resize(kept);
    solid_rows_merged_ = kept;
}

void Writer::write_solid_rows()
{
    if (solid_rows_.empty())
        return;
    merge_solid_rows();
    // Between two rows, over the stretch both cover, a line half a pixel
    // from each (see with_half_lines).
    spans_.clear();
    for (const RowSpan &s : solid_rows_)
        spans_.push_back({s.row / kUnitsPerPixel, s.from, s.to});
    with_half_lines(spans_, halves_);
    for (const Span &s : halves_)
        stroke({s.from, s.line * (kUnitsPerPixel / 2)}, {s.to, s.line * (kUnitsPerPixel / 2)});
    solid_rows_.clear();
    solid_rows_merged_ = 0;
    flush_if_full();
}

void Writer::fill_family(const FillArea &area, const LineFamily &lines)
{
    // Clipped to the window: what lies beyond it is never shown.
    const Box window{-0.5, -0.5, fit_.width - 0.5, fit_.height - 0.5};
    // Nor does a gap of less than a pixel between stretches of a line show:
    // however many edges a line crosses, it is at most a stroke a pixel.
    LineFamily joined = lines;
    joined.join = 1;
    const FillStyle &st = area.style;
    if (st.kind == FillStyle::Kind::Hatch && st.dash != FillStyle::Dash::Solid) {
        const Vec u = lines.along * (1 / length(lines.along)), origin = fit_.pixel(st.anchor);
        // Stretches of a dashed line are dashed each on its own.
        joined.join = 0;
        fill_lines(rings_, area.nonzero, joined, window, [&](Vec a, Vec b) { dashed(a, b, u, origin, st); });
        return;
    }
    fill_lines(rings_, area.nonzero, joined, window, [this](Vec a, Vec b) { stroke(units(a), units(b)); });
}

void Writer::fill_solid(const FillArea &area)
{
    const Box window{-0.5, -0.5, fit_.width - 0.5, fit_.height - 0.5};
    // One line on every row of pixels, its stretches less than a pixel apart
    // one; they wait to be merged with those of the pen's other solid fills.
    LineFamily rows;
    rows.join = 1;
    fill_lines(rings_, area.nonzero, rows, window, [this](Vec a, Vec b) { solid_row(a, b); });
}

void Writer::dashed(Vec a, Vec b, Vec u, Vec origin, const FillStyle &st)
{
    if (st.dash == FillStyle::Dash::EndDots) {
        stroke(units(a), units(a));
        stroke(units(b), units(b));
        return;
    }
    double period = 0;
    for (const double d : st.dashes)
        period += d * fit_.scale;
    const double len = dot(b - a, u);
    // A pattern finer than two pixels would run together anyway.
    if (!(period >= 2) || !std::isfinite(period) || !(len > 0)) {
        stroke(units(a), units(b));
        return;
    }
    double scale = fit_.scale, start = 0;  // where along the stretch a pattern starts
    if (st.dash == FillStyle::Dash::Adaptive) {
        const double n = std::fmax(1.0, std::round(len / period));
        scale *= len / n / period;
        period = len / n;
        start = -st.dashes[0] * scale / 2;
    } else {
        const double t0 = dot(a - origin, u);
        start = std::floor(t0 / period) * period - t0;
    }
    // A gap narrower than a pixel does not part the dashes either side.
    bool pending = false;
    double from = 0, to = 0;
    auto flush_dash = [&] {
        if (pending)
            stroke(units(a + u * from), units(a + u * to));
        pending = false;
    };
    for (double at = start; at <= len; at += period) {
        double e = at;
        for (std::size_t i = 0; i < st.dashes.size(); ++i) {
            const double next = e + st.dashes[i] * scale;
            if (i % 2 == 0 && next >= 0 && e <= len) {
                const double d0 = std::fmax(e, 0.0), d1 = std::fmin(next, len);
                if (pending && d0 - to < 1) {
                    to = std::fmax(to, d1);
                } else {
                    flush_dash();
                    pending = true;
                    from = d0;
                    to = d1;
                }
            }
            e = next;
        }
    }
    flush_dash();
}

// A solid fill is one line on every row of pixels, so that it is solid in
// the window; hatching is its lines, each as wide as the plot draws it
// (parallel lines at most a pixel apart when that is wider than a pixel and
// a half); shading is lines one pixel wide, as far apart as its share of
// ink says.
void Writer::fill(const FillArea &area)
{
    settle_pen();
    // The rings' room is kept from one area to the next.
    rings_.resize(area.rings.size());
    for (std::size_t i = 0; i < area.rings.size(); ++i) {
        rings_[i].clear();
        for (const Vec &v : area.rings[i])
            rings_[i].push_back(fit_.pixel(v));
    }
    if (area.line != FillArea::Line::None)
        return fill_line(area.line == FillArea::Line::Rows);
    const FillStyle &st = area.style;
    switch (st.kind) {
    case FillStyle::Kind::Solid:
        fill_solid(area);
        break;
    case FillStyle::Kind::Hatch: {
        const bool dashed = st.dash != FillStyle::Dash::Solid;
        double spacing = st.spacing * fit_.scale;
        const double width = st.width * fit_.scale;
        if (!finite(st.along) || (!dashed && (!(spacing > 1) || !(width < spacing - 1)))) {
            fill_solid(area);
            break;
        }
        // Dashed lines closer than a pixel are drawn a pixel apart: their
        // dashes still show.
        if (!(spacing >= 1))
            spacing = 1;
        LineFamily lines;
        lines.spacing = spacing;
        // A band's lines close enough that no row or column of pixels
        // between them is missed, whatever the angle.
        const double gap = std::max(std::fabs(st.along.x), std::fabs(st.along.y));
        if (width >= 1.5) {
            lines.strokes = std::ceil(width / gap) + 1;
            lines.step = width / (lines.strokes - 1);
        }
        for (int turn = 0; turn < (st.cross ? 2 : 1); ++turn) {
            lines.along = turn ? perpendicular(st.along) : st.along;
            // The band of a wide line is centred on it.
            lines.through = fit_.pixel(st.anchor) - perpendicular(lines.along) * (width >= 1.5 ? width / 2 : 0);
            fill_family(area, lines);
        }
        break;
    }
    case FillStyle::Kind::Shade: {
        if (!(st.ink > 0))
            break;
        if (!(st.ink < 1)) {
            fill_solid(area);
            break;
        }
        LineFamily lines;
        lines.spacing = 1 / st.ink;
        lines.through = fit_.pixel(st.anchor);
        fill_family(area, lines);
        break;
    }
    }
    if (out_.size() >= kFlushAt)
        flush();
}

// A wide line is inked on exactly the pixels whose centres lie inside its
// outline: on each row (or column) of pixel centres, a stroke for each
// stretch of centres inside. A stroke that begins or ends within a pixel of
// where the one on the line before ended goes on from it with the pen down:
// the step between them inks only the two end pixels, which both strokes
// ink anyway. Between two lines, over the stretch inside on both, a stroke
// half a pixel from each (see with_half_lines).
void Writer::fill_line(bool rows)
{
    const Box window{-0.5, -0.5, fit_.width - 0.5, fit_.height - 0.5};
    union_spans(rings_, rows, window, union_scratch_, spans_);
    with_half_lines(spans_, halves_);
    bool going = false;  // the last stroke ended at (`end`, `row`), rows in half pixels
    int row = 0, end = 0;
    for (const Span &sp : halves_) {
        int lo = sp.from, hi = sp.to;
        auto at = [&](int along) {
            const int across = sp.line * (kUnitsPerPixel / 2);
            return rows ? Point{along * kUnitsPerPixel, across} : Point{across, along * kUnitsPerPixel};
        };
        const bool next_row = going && std::abs(sp.line - row) == 1;
        if (next_row && std::abs(hi - end) <= 1)
            std::swap(lo, hi);
        if (next_row && std::abs(lo - end) <= 1)
            stroke(at_, at(lo));
        stroke(at(lo), at(hi));
        going = true;
        row = sp.line;
        end = hi;
    }
    flush_if_full();
}

void with_half_lines(const std::vector<Span> &spans, std::vector<Span> &out)
{
    out.clear();
    // The spans of each line in turn: [begin, mid) the line before, [mid, end) this one.
    std::size_t begin = 0, mid = 0;
    while (mid < spans.size()) {
        std::size_t end = mid;
        while (end < spans.size() && spans[end].line == spans[mid].line)
            ++end;
        if (mid > begin && spans[begin].line + 1 == spans[mid].line) {
            for (std::size_t i = begin, j = mid; i < mid && j < end;) {
                const int lo = std::max(spans[i].from, spans[j].from), hi = std::min(spans[i].to, spans[j].to);
                if (lo <= hi)
                    out.push_back({2 * spans[i].line + 1, lo, hi});
                (spans[i].to < spans[j].to ? i : j)++;
            }
        }
        for (std::size_t k = mid; k < end; ++k)
            out.push_back({2 * spans[k].line, spans[k].from, spans[k].to});
        begin = mid;
        mid = end;
    }
}

void Writer::flush_if_full()
{
    if (out_.size() >= kFlushAt)
        flush();
}

void Writer::finish()
{
    write_solid_rows();
    end_list();
    flush();
}

}  // namespace prep
