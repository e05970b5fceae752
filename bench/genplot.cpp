// Writes a synthetic HP-GL plot of about the requested size, the same for
// the same seed: the structure plotting programs write, restricted to what
// the module acts on. One command per line, labels ended by a newline.
//
//   hpgl_genplot bulk SIZE SEED > file        many short PD lists, pens,
//                                             line types, labels
//   hpgl_genplot instrument SIZE SEED > file  an instrument screen: frame,
//                                             grid, axis labels, traces
//   hpgl_genplot plotter SIZE SEED > file     what plotters are sent: no
//                                             separators after most commands,
//                                             circles and arcs, labels ended
//                                             by ETX, sizes and directions
//   hpgl_genplot labels SIZE SEED > file      labels at random places, a few
//                                             pen changes
//   hpgl_genplot dashed SIZE SEED > file      long dashed and dotted lines of
//                                             every line type, many points each
//   hpgl_genplot fills SIZE SEED > file       filled drawings: polygons
//                                             filled and edged, rectangles
//                                             and wedges, fill types
//   hpgl_genplot wide SIZE SEED > file        the bulk drawing in pens
//                                             5 mm wide (PW5)
//
// Bulk, instrument, labels, dashed and wide plots begin with "DT" and a newline character, which the module skips
// through its ';' and which makes other HP-GL readers end labels at a
// newline too. Both draw the frame of the full plotter range first, so that
// a reader that scales to the extent of the drawing shows the same window.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A small deterministic generator: the same numbers on every platform.
struct Rng {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
};

constexpr int kXMax = 33000;
constexpr int kYMax = 21450;

struct Out {
    std::string buf;
    std::size_t total = 0;
    void put(const char *s) { buf += s; }
    void put(const std::string &s) { buf += s; }
    void num(int v) { buf += std::to_string(v); }
    void flush()
    {
        total += buf.size();
        std::fwrite(buf.data(), 1, buf.size(), stdout);
        buf.clear();
    }
    std::size_t size() const { return total + buf.size(); }
};

const char *const kWords[] = {
    "RES",  "BW",   "VBW",   "SWP",   "MKR",       "dBm",       "MHz",     "kHz",   "REF",   "ATTEN", "CENTER",
    "SPAN", "LOG",  "dB/",   "PEAK",  "Frequency", "Amplitude", "Channel", "Trace", "A",     "B",     "Vin",
    "Vout", "Gain", "Phase", "Sheet", "Rev",       "Drawn",     "Scale",   "1:1",   "Title", "Part",  "No.",
};

std::string words(Rng &r, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += ' ';
        s += kWords[r.below(sizeof kWords / sizeof kWords[0])];
        if (r.below(3) == 0)
            s += std::to_string(r.between(0, 9999));
    }
    return s;
}

// The frame of the full plotter range from 0,0, its corners after the PD
// that `start` ends with.
void frame(Out &o, const char *start)
{
    o.put(start);
    o.num(kXMax);
    o.put(",0,");
    o.num(kXMax);
    o.put(",");
    o.num(kYMax);
    o.put(",0,");
    o.num(kYMax);
    o.put(",0,0;\n");
}

void header(Out &o)
{
    frame(o, "IN;\nDT\n;\nSP1;\nPU0,0;\nPD");
}

int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Drawings as a CAD or plotting program writes them: pen-up moves followed
// by short pen-down lists, with pen and line-type changes and labels; after
// the frame, `widths` (pen widths for every pen, or nothing).
void bulk(Out &o, std::size_t size, Rng &r, const char *widths)
{
    header(o);
    o.put(widths);
    int x = kXMax / 2, y = kYMax / 2;
    while (o.size() < size) {
        const int what = r.below(100);
        if (what < 3) {
            o.put("SP");
            o.num(r.between(1, 8));
            o.put(";\n");
        } else if (what < 5) {
            const int t = r.below(8);
            if (t == 7) {
                o.put("LT;\n");
            } else {
                o.put("LT");
                o.num(t);
                o.put(";\n");
            }
        } else if (what < 12) {
            // Labels stay clear of the right and top edges, so that the
            // extent of the drawing is the frame's.
            x = r.between(0, kXMax - 12000);
            y = r.between(200, kYMax - 1000);
            o.put("PA");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put(";\nLB");
            o.put(words(r, r.between(1, 3)));
            o.put("\n");
        } else if (what < 14) {
            o.put("PU");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put(";\nEA");
            o.num(clampi(x + r.between(-2000, 2000), 0, kXMax));
            o.put(",");
            o.num(clampi(y + r.between(-2000, 2000), 0, kYMax));
            o.put(";\n");
        } else {
            if (r.below(4) == 0) {
                x = r.between(0, kXMax);
                y = r.between(0, kYMax);
            }
            o.put("PU");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put(";\nPD");
            const int n = r.between(1, 6);
            for (int i = 0; i < n; ++i) {
                x = clampi(x + r.between(-600, 600), 0, kXMax);
                y = clampi(y + r.between(-600, 600), 0, kYMax);
                if (i)
                    o.put(",");
                o.num(x);
                o.put(",");
                o.num(y);
            }
            o.put(";\n");
        }
        if (o.buf.size() > (1 << 16))
            o.flush();
    }
}

// An instrument screen: a frame, a dotted 10 by 8 grid, annotation around
// it, and traces of 401 points each until the size is reached.
void instrument(Out &o, std::size_t size, Rng &r)
{
    header(o);
    const int x0 = 3000, y0 = 2500, x1 = 30000, y1 = 18500;
    o.put("SP1;\nPU");
    o.num(x0);
    o.put(",");
    o.num(y0);
    o.put(";\nPD");
    o.num(x1);
    o.put(",");
    o.num(y0);
    o.put(",");
    o.num(x1);
    o.put(",");
    o.num(y1);
    o.put(",");
    o.num(x0);
    o.put(",");
    o.num(y1);
    o.put(",");
    o.num(x0);
    o.put(",");
    o.num(y0);
    o.put(";\nLT1;\n");
    for (int i = 1; i < 10; ++i) {
        const int x = x0 + (x1 - x0) * i / 10;
        o.put("PU");
        o.num(x);
        o.put(",");
        o.num(y0);
        o.put(";\nPD");
        o.num(x);
        o.put(",");
        o.num(y1);
        o.put(";\n");
    }
    for (int i = 1; i < 8; ++i) {
        const int y = y0 + (y1 - y0) * i / 8;
        o.put("PU");
        o.num(x0);
        o.put(",");
        o.num(y);
        o.put(";\nPD");
        o.num(x1);
        o.put(",");
        o.num(y);
        o.put(";\n");
    }
    o.put("LT;\nSP2;\n");
    for (int i = 0; i < 12; ++i) {
        o.put("PA");
        o.num(x0 + (i % 4) * 7000);
        o.put(",");
        o.num(i < 8 ? y1 + 600 + (i / 4) * 700 : y0 - 900 - ((i - 8) / 4) * 700);
        o.put(";\nLB");
        o.put(words(r, 2));
        o.put("\n");
    }
    int trace = 0;
    while (o.size() < size) {
        o.put("SP");
        o.num(3 + trace % 4);
        o.put(";\n");
        int level = r.between(y0 + 2000, y1 - 2000);
        o.put("PU");
        o.num(x0);
        o.put(",");
        o.num(level);
        o.put(";\nPD");
        for (int i = 1; i <= 400; ++i) {
            level = clampi(level + r.between(-500, 500), y0, y1);
            if (i > 1)
                o.put(i % 8 == 1 ? ";\nPD" : ",");
            o.num(x0 + (x1 - x0) * i / 400);
            o.put(",");
            o.num(level);
        }
        o.put(";\nSP1;\nPA");
        o.num(r.between(x0, x1 - 4000));
        o.put(",");
        o.num(r.between(y0, y1));
        o.put(";\nLBMKR ");
        o.put(words(r, 2));
        o.put("\n");
        ++trace;
    }
    o.put("SP0;\n");
}

// A plot as drivers write it for pen plotters: commands run together,
// coordinates glued to the next mnemonic, circles, arcs, and labels ended by
// ETX with their own sizes and directions. Only for readers of the whole
// language (the module does not draw it).
void plotter(Out &o, std::size_t size, Rng &r)
{
    frame(o, "IN;SP1;PU0,0PD");
    int x = kXMax / 2, y = kYMax / 2;
    while (o.size() < size) {
        const int what = r.below(100);
        if (what < 3) {
            o.put("SP");
            o.num(r.between(1, 8));
        } else if (what < 6) {
            const int radius = r.between(50, 1500);
            x = r.between(radius, kXMax - radius);
            y = r.between(radius, kYMax - radius);
            o.put("PA");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put("CI");
            o.num(radius);
            o.put(";");
        } else if (what < 9) {
            o.put("AA");
            o.num(clampi(x + r.between(-800, 800), 0, kXMax));
            o.put(",");
            o.num(clampi(y + r.between(-800, 800), 0, kYMax));
            o.put(",");
            o.num(r.between(-180, 180));
            o.put(";");
        } else if (what < 14) {
            x = r.between(0, kXMax - 12000);
            y = r.between(200, kYMax - 1000);
            o.put(r.below(2) ? "DI1,0" : "DI0,1");
            o.put("SI0.");
            o.num(r.between(10, 40));
            o.put(",0.");
            o.num(r.between(15, 60));
            o.put("PA");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put("LB");
            o.put(words(r, r.between(1, 3)));
            o.put("\x03");
        } else {
            if (r.below(4) == 0) {
                x = r.between(0, kXMax);
                y = r.between(0, kYMax);
            }
            o.put("PU");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put("PD");
            const int n = r.between(1, 6);
            for (int i = 0; i < n; ++i) {
                x = clampi(x + r.between(-600, 600), 0, kXMax);
                y = clampi(y + r.between(-600, 600), 0, kYMax);
                if (i)
                    o.put(",");
                o.num(x);
                o.put(",");
                o.num(y);
            }
            o.put(";");
        }
        if (r.below(8) == 0)
            o.put("\n");
        if (o.buf.size() > (1 << 16))
            o.flush();
    }
    o.put("PU;SP0;\n");
}

// Labels at random places, clear of the right and top edges, moved to
// with the pen up, with a pen change now and then: what a plot annotated
// all over gives the printer.
void labels(Out &o, std::size_t size, Rng &r)
{
    header(o);
    while (o.size() < size) {
        if (r.below(50) == 0) {
            o.put("SP");
            o.num(r.between(1, 8));
            o.put(";\n");
        }
        o.put("PU");
        o.num(r.between(0, kXMax - 12000));
        o.put(",");
        o.num(r.between(200, kYMax - 1000));
        o.put(";\nLB");
        o.put(words(r, r.between(2, 5)));
        o.put("\n");
        if (o.buf.size() > (1 << 16))
            o.flush();
    }
}

// Long lines of the dashed and dotted line types: random walks of 100 to
// 2000 points, eight points to a PD, each under a line type of its own.
void dashed(Out &o, std::size_t size, Rng &r)
{
    header(o);
    while (o.size() < size) {
        o.put("SP");
        o.num(r.between(1, 8));
        o.put(";\nLT");
        o.num(r.between(1, 6));
        o.put(";\n");
        int x = r.between(0, kXMax), y = r.between(0, kYMax);
        o.put("PU");
        o.num(x);
        o.put(",");
        o.num(y);
        o.put(";\nPD");
        const int n = r.between(100, 2000);
        for (int i = 0; i < n; ++i) {
            x = clampi(x + r.between(-300, 300), 0, kXMax);
            y = clampi(y + r.between(-300, 300), 0, kYMax);
            if (i)
                o.put(i % 8 == 0 ? ";\nPD" : ",");
            o.num(x);
            o.put(",");
            o.num(y);
        }
        o.put(";\n");
        if (o.buf.size() > (1 << 16))
            o.flush();
    }
    o.put("LT;\n");
}

// Filled drawings as maps, charts and CAD hatching are written: polygons in
// polygon mode filled by either rule and often edged, filled rectangles and
// wedges, under solid, hatched, cross-hatched and shaded fill types.
void fills(Out &o, std::size_t size, Rng &r)
{
    frame(o, "IN;SP1;PU0,0;PD");
    while (o.size() < size) {
        const int what = r.below(100);
        const int x = r.between(0, kXMax - 3000), y = r.between(0, kYMax - 3000);
        if (what < 4) {
            o.put("SP");
            o.num(r.between(1, 8));
            o.put(";\n");
        } else if (what < 10) {
            const int type = r.below(4);
            if (type == 0) {
                o.put("FT1;\n");
            } else if (type == 3) {
                o.put("FT10,");
                o.num(r.between(5, 95));
                o.put(";\n");
            } else {
                o.put(type == 1 ? "FT3," : "FT4,");
                o.num(r.between(40, 400));
                o.put(",");
                o.num(r.between(0, 179));
                o.put(";\n");
            }
        } else if (what < 25) {
            o.put("PU");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put(r.below(2) ? ";\nRA" : ";\nRR");
            o.num(r.between(100, 3000));
            o.put(",");
            o.num(r.between(100, 3000));
            o.put(";\n");
        } else if (what < 35) {
            o.put("PU");
            o.num(x + 1500);
            o.put(",");
            o.num(y + 1500);
            o.put(";\nWG");
            o.num(r.between(100, 1500));
            o.put(",");
            o.num(r.between(0, 359));
            o.put(",");
            o.num(r.between(10, 360));
            o.put(";\n");
        } else {
            const int n = r.between(3, 8);
            o.put("PU");
            o.num(x);
            o.put(",");
            o.num(y);
            o.put(";PM0;PD");
            for (int i = 0; i < n; ++i) {
                if (i)
                    o.put(",");
                o.num(x + r.between(0, 3000));
                o.put(",");
                o.num(y + r.between(0, 3000));
            }
            o.put(";PM2;");
            o.put(r.below(3) == 0 ? "FP1;" : "FP;");
            if (r.below(2))
                o.put("EP;");
            o.put("\n");
        }
        if (o.buf.size() > (1 << 16))
            o.flush();
    }
    o.put("PU;SP0;\n");
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string kind = argc == 4 ? argv[1] : "";
    if (kind != "bulk" && kind != "instrument" && kind != "plotter" && kind != "labels" && kind != "dashed" &&
        kind != "fills" && kind != "wide") {
        std::fprintf(stderr, "usage: %s bulk|instrument|plotter|labels|dashed|fills|wide SIZE SEED\n", argv[0]);
        return 2;
    }
    char *end = nullptr;
    const unsigned long long size = std::strtoull(argv[2], &end, 10);
    if (!end || *end || size == 0) {
        std::fprintf(stderr, "%s: bad size \"%s\"\n", argv[0], argv[2]);
        return 2;
    }
    const unsigned long long seed = std::strtoull(argv[3], &end, 10);
    if (!end || *end) {
        std::fprintf(stderr, "%s: bad seed \"%s\"\n", argv[0], argv[3]);
        return 2;
    }
    Rng r{seed * 2654435761ULL + 1};
    Out o;
    if (kind == "bulk")
        bulk(o, size, r, "");
    else if (kind == "wide")
        bulk(o, size, r, "PW5;\n");
    else if (kind == "fills")
        fills(o, size, r);
    else if (kind == "plotter")
        plotter(o, size, r);
    else if (kind == "labels")
        labels(o, size, r);
    else if (kind == "dashed")
        dashed(o, size, r);
    else
        instrument(o, size, r);
    o.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write the plot\n", argv[0]);
        return 1;
    }
    return 0;
}
