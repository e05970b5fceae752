// The interpreter driven by hand-built commands, its drawing recorded as
// text: "pen 2", "type -1", "(x,y)-(x,y)" for a segment, "label TEXT at
// (x,y) fx,fy origin (x,y)" for a label line, "fill ring (x,y) ..." for a
// filled area, in page units rounded to 0.1.
#ifndef HPGL_TESTS_PREP_SINK_RECORDER_H
#define HPGL_TESTS_PREP_SINK_RECORDER_H

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "prep/geometry/geometry.h"
#include "prep/interpret/drawing.h"
#include "prep/interpret/interpreter.h"
#include "prep/interpret/plotter.h"
#include "prep/interpret/sink.h"
#include "prep/interpret/tally.h"
#include "prep/read/command.h"

namespace preptest {

inline std::string point(prep::Vec v)
{
    auto tenth = [](double d) {
        const double r = std::round(d * 10) / 10;
        return r == 0 ? 0.0 : r;
    };
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f,%.1f)", tenth(v.x), tenth(v.y));
    return buf;
}

struct Recorder : prep::Sink {
    std::vector<std::string> calls;  // pen and line type only when they change
    std::vector<std::pair<prep::Vec, prep::Vec>> segments;
    std::vector<prep::LabelLine> labels;
    std::vector<prep::FillArea> fills;
    int pen_ = -1, type_ = -2;

    void pen(int p) override
    {
        if (p != pen_)
            calls.push_back("pen " + std::to_string(p));
        pen_ = p;
    }
    void line_type(int t) override
    {
        if (t != type_)
            calls.push_back("type " + std::to_string(t));
        type_ = t;
    }
    void segment(prep::Vec a, prep::Vec b) override
    {
        segments.emplace_back(a, b);
        calls.push_back(point(a) + "-" + point(b));
    }
    void label(const prep::LabelLine &l) override
    {
        labels.push_back(l);
        calls.push_back("label " + l.text + " at " + point(l.anchor));
    }
    void fill(const prep::FillArea &f) override
    {
        fills.push_back(f);
        std::string text = "fill";
        for (const auto &ring : f.rings) {
            text += " ring";
            for (const prep::Vec &v : ring)
                text += " " + point(v);
        }
        calls.push_back(text);
    }

    // The segments alone, as text.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto &[a, b] : segments)
            out.push_back(point(a) + "-" + point(b));
        return out;
    }
};

inline prep::Command cmd(const char *name, std::initializer_list<double> params = {})
{
    prep::Command c;
    c.name[0] = name[0];
    c.name[1] = name[1];
    c.params = params;
    return c;
}

inline prep::Command text_cmd(const char *name, std::string text)
{
    prep::Command c = cmd(name);
    c.has_text = true;
    c.text = std::move(text);
    return c;
}

// A plotter as it is switched on, drawing into a recorder.
struct Plot {
    Recorder sink;
    prep::Tally tally;
    prep::Plotter p;

    explicit Plot(prep::TextMode mode = prep::TextMode::Labels, double tolerance = 1, int page = 1)
    {
        p.sink = &sink;
        p.tally = &tally;
        p.text_mode = mode;
        p.tolerance = tolerance;
        p.wanted_page = page;
        prep::start(p);
    }
    Plot &run(std::initializer_list<prep::Command> commands)
    {
        for (const prep::Command &c : commands)
            prep::run(p, c);
        // The polygon buffer's last drawings, held back until something
        // else is drawn, are drawn by now.
        prep::hand_on_buffer_drawings(p);
        return *this;
    }
    long dropped(const std::string &kind) const
    {
        const auto it = tally.dropped().find(kind);
        return it == tally.dropped().end() ? 0 : it->second;
    }
};

}  // namespace preptest

#endif
