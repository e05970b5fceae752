// What the viewer says about its plots.

#include "hpglview_messages.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <string_view>

namespace viewer {

namespace {

// Lines of a plot beyond these, in one load, are left unsaid: a plot of
// any size says a bounded amount.
constexpr std::size_t kMostLines = 200;

// The module's messages that mean it could not draw the plot at all.
constexpr std::string_view kModuleFailures[] = {
    "Could not open file ",
    "Could not open baggage file ",
    "Could not load font ",
    "Ran out of colormap entries",
};
// Not among the failures: a line with this prefix stays a warning, but it sets the flag that lets
// line_of add the hint.
constexpr std::string_view kSyntaxError = "Syntax error:";

constexpr const char *kPrepareHint = "; try View > Prepare every plot";

// A text shorter than the prefix is compared whole and comes out unequal, so short lines need no
// check of their own.
bool starts_with(const std::string &text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string &line)
{
    // A carriage return counts as a blank, and a line of nothing but blanks becomes "", which
    // module_said drops.
    const std::size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    // For "  ab \r", a is 2 and the last kept character is at 3, so the length is 3 - 2 + 1 = 2.
    return line.substr(a, line.find_last_not_of(" \t\r") - a + 1);
}

std::string line_of(const Plot &p)
{
    const PlotMessages &m = p.said;
    // A failure takes the place of the first line even when it came after it.
    std::string text = m.failure.empty() ? m.first : m.failure;
    if (text.empty())
        return "";
    // The set holds the shown line too, hence the - 1: four distinct lines give "(and 3 more)",
    // and a full set that turned a line away gives "(and 199 or more)".
    if (m.seen.size() > 1) {
        const std::size_t more = m.seen.size() - 1;
        text += " (and " + std::to_string(more) + (m.too_many ? " or more)" : " more)");
    }
    if (m.failure.empty() && !p.prepared && (m.syntax_errors || m.nothing_drawn))
        text += kPrepareHint;
    return text;
}

void show(Viewer &v, const std::string &text)
{
    // Lines can be said before the widget exists; message_plot remembers the plot, and
    // build_message_line shows its line then.
    if (!v.message_line)
        return;
    // A blank keeps the line's height while it says nothing.
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.empty() ? " " : text.c_str()));
    // The label keeps a copy of its own, so the string is freed right after.
    XtVaSetValues(v.message_line, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

}  // namespace

Widget build_message_line(Viewer &v, Widget main_window)
{
    // The message line, and the zoom level at its right.
    Widget area = XtVaCreateManagedWidget("message_area", xmFormWidgetClass, main_window, nullptr);
    XmString blank = XmStringCreateLocalized(const_cast<char *>(" "));
    Widget zoom = XtVaCreateManagedWidget("zoom_level", xmLabelWidgetClass, area, XmNlabelString, blank, XmNalignment,
                                          XmALIGNMENT_END, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                                          XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // Made after the zoom label, which it names as its right neighbour. Without recomputeSize off,
    // the label would ask for a new width with each text.
    v.message_line = XtVaCreateManagedWidget(
        "message_line", xmLabelWidgetClass, area, XmNlabelString, blank, XmNalignment, XmALIGNMENT_BEGINNING,
        XmNrecomputeSize, False, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget,
        zoom, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XmStringFree(blank);
    XtVaSetValues(main_window, XmNmessageWindow, area, nullptr);
    if (v.message_plot)
        show(v, line_of(*v.message_plot));
    return v.message_line;
}

std::string message_line_text(const Viewer &v)
{
    return v.message_plot ? line_of(*v.message_plot) : "";
}

void say(Viewer &v, Plot &p, MessageKind kind, const std::string &line, const std::string &on_stderr, bool said_before)
{
    PlotMessages &m = p.said;
    // A repeated line returns before message_plot is set, so a plot that repeats itself does not
    // take the message line from another.
    if (line.empty() || m.seen.count(line))
        return;
    if (m.seen.size() >= kMostLines) {
        if (!m.too_many)
            std::fprintf(stderr, "hpglview: %s: more than %zu messages; the rest are not said\n", p.name.c_str(),
                         kMostLines);
        m.too_many = true;
        return;
    }
    m.seen.insert(line);
    if (m.first.empty())
        m.first = line;
    if (kind == MessageKind::failure && m.failure.empty())
        m.failure = line;
    if (!said_before) {
        std::fprintf(stderr, "hpglview: %s\n", (on_stderr.empty() ? line : on_stderr).c_str());
        std::fflush(stderr);
    }
    // A pointer into the caller's plot is kept, so p has to stay in place until forget_said or
    // another plot's line replaces it.
    v.message_plot = &p;
    show(v, line_of(p));
}

void module_said(Viewer &v, Plot &p, const std::string &line)
{
    // The prefixes are matched before the plot's name is put in front, as they have to stand at
    // the start of the text.
    const std::string text = trimmed(line);
    if (text.empty())
        return;
    MessageKind kind = MessageKind::warning;
    for (std::string_view failure : kModuleFailures)
        if (starts_with(text, failure))
            kind = MessageKind::failure;
    if (starts_with(text, kSyntaxError))
        p.said.syntax_errors = true;
    say(v, p, kind, p.name + ": " + text);
}

void note_pass(Viewer &v, Plot &p, long drawn)
{
    PlotMessages &m = p.said;
    if (m.passed)
        return;
    // Set ahead of the tests below, so a later pass that draws nothing is never taken for an empty
    // plot.
    m.passed = true;
    if (drawn != 0 || p.prepared || !m.seen.empty())
        return;
    // Has to come before say, which builds the shown line at once and reads this flag for the
    // hint.
    m.nothing_drawn = true;
    say(v, p, MessageKind::warning, p.name + ": nothing drawn",
        p.name + ": nothing drawn; hpglview --prepare shows plots written for plotters");
}

void forget_said(Viewer &v, Plot &p)
{
    // This also clears passed and the set of seen lines, so the next pass counts as the first and
    // old lines can be said again.
    p.said = PlotMessages{};
    if (v.message_plot == &p) {
        v.message_plot = nullptr;
        show(v, "");
    }
}

std::string drawing_failure(const std::vector<const Plot *> &plots)
{
    for (const Plot *p : plots)
        if (!p->said.failure.empty())
            return "the module could not draw " + p->name;
    return "";
}

}  // namespace viewer
