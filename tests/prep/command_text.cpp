// The reader suites' notation for Commands.

#include <gtest/gtest.h>

#include "command_text.h"

#include "prep/interpret/commands.h"
#include "prep/interpret/interpreter.h"
#include "prep/read/reader.h"

namespace preptest {

namespace {

std::string number(double v)
{
    char buf[64];
    // Ten significant digits with no trailing zeros, so 1000 gives "1000" and 0.5 gives "0.5".
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

struct Collect : prep::Diagnostics {
    // Not owned; must be set before the first report, since malformed() writes through it
    // unchecked.
    std::vector<std::pair<std::uint64_t, std::string>> *places;
    void malformed(std::uint64_t offset, const std::string &what) override { places->emplace_back(offset, what); }
};

}  // namespace

// Only an Instruction leaves the switch for the code that adds params, text and steps; the other
// kinds return there. A missing param makes at() throw.
std::string render(const prep::Command &c)
{
    std::string s;
    switch (c.kind) {
    case prep::Command::Instruction:
        s = c.name;
        break;
    case prep::Command::PclReset:
        return "<reset>";
    case prep::Command::EnterGl:
        return "<B" + number(c.params.at(0)) + ">";
    case prep::Command::LeaveGl:
        return "<A" + number(c.params.at(0)) + ">";
    case prep::Command::PclPageEject:
        return "<FF>";
    case prep::Command::PclSetting:
        // The number goes after the text's first two characters. A nonzero second param marks a
        // signed value: text "*pX" with params 5, 1 gives "<*p+5X>", while -5 brings its own
        // minus.
        return "<" + c.text.substr(0, 2) + (c.params.at(1) != 0 && c.params.at(0) >= 0 ? "+" : "") +
               number(c.params.at(0)) + c.text.substr(2) + ">";
    case prep::Command::PclText:
        return "<\"" + c.text + "\">";
    case prep::Command::PclRasterRow:
        return "<*b" + std::to_string(c.text.size()) + "W>";
    }
    for (std::size_t i = 0; i < c.params.size(); ++i)
        s += (i ? "," : "") + number(c.params[i]);
    if (c.has_text)
        s += "\"" + c.text + "\"";
    for (const prep::PolylineStep &p : c.steps) {
        if (p.kind == prep::PolylineStep::SelectPen)
            s += " :" + number(p.pen);
        else if (p.kind == prep::PolylineStep::PenUp)
            s += " <";
        else
            s += std::string(" ") + (p.absolute ? "=" : "") + number(p.x) + "," + number(p.y);
    }
    return s + ";";
}

Reading read_stream(std::FILE *f)
{
    Reading r;
    Collect collect;
    // Set before the reader is built, as the reader is handed the collector there.
    collect.places = &r.malformed;
    prep::Reader reader(f, collect);
    prep::Command c;
    while (reader.next(c)) {
        r.commands += render(c);
        r.list.push_back(c);
    }
    r.failed = reader.failed();
    return r;
}

Reading read_bytes(const std::string &bytes)
{
    std::FILE *f = std::tmpfile();
    // Marked as failed, so that it can't pass for an empty input.
    if (!f)
        return Reading{"", {}, {{0, "no temporary file"}}, true};
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Reading must start at the first byte, not where the write ended.
    std::rewind(f);
    Reading r = read_stream(f);
    std::fclose(f);
    return r;
}

void run_pcl_job(prep::Plotter &p, const std::string &bytes)
{
    const Reading r = read_bytes(bytes);
    // On failure this returns from here only, with nothing run on the plotter; the calling test
    // goes on.
    ASSERT_FALSE(r.failed);
    for (const prep::Command &c : r.list)
        prep::run(p, c);
    prep::finish_pcl(p);
}

}  // namespace preptest
