// The Print dialog.

#include "hpglview_print_dialog.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>

#include "hpglview_dialogs.h"
#include "hpglview_print.h"

namespace viewer {

namespace {

// Lets the user choose a file, a format, a paper and an orientation, and prints the viewer's
// windows accordingly. The dialog is built once per Viewer and kept in its print_dialog record,
// which is the client data of the OK callback. Pressing OK turns the fields into a PrintJob. If a
// file the job would write already exists, a question comes first, and its answer leads to the
// same printing step; otherwise printing starts at once. A failure is shown over the dialog, which
// stays up, while success takes it down.
struct Choice {
    const char *name;  // the button's widget name
    const char *label;
};

// The names are more than widget names: job_of_dialog hands the chosen one to print_format_named,
// and option_menu puts a dot before it for print_format_of. Only "by_extension" is no format, and
// both functions treat it apart.
constexpr Choice kFormats[] = {
    {"by_extension", "By the name's extension"}, {"pdf", "PDF"}, {"ps", "PostScript"}, {"eps", "EPS"},
    {"svg", "SVG"}, {"png", "PNG"},
};
// Each name is looked up with paper_named, both to preselect a button and to fill the job, so a
// new entry needs a name that function knows.
constexpr Choice kPapers[] = {{"a4", "A4"}, {"letter", "Letter"}, {"a3", "A3"}, {"legal", "Legal"}};
constexpr Choice kOrientations[] = {{"portrait", "Portrait"}, {"landscape", "Landscape"}};

// Builds a pulldown of push buttons and the option menu that shows it. The menu remembers its
// choice as a button widget, not as an index, which is why chosen() can read the choice back from
// the button's name.
template <std::size_t N>
Widget option_menu(Widget parent, const char *name, const char *label, const Choice (&choices)[N],
                   const char *selected)
{
    const std::string pulldown_name = std::string(name) + "_choices";
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>(pulldown_name.c_str()), nullptr, 0);
    Widget chosen = nullptr;
    for (const Choice &c : choices) {
        // Applies to the "format" menu alone: "eps", for instance, is tried as ".eps" and gets no
        // button if print_format_of refuses it.
        if (std::string(c.name) != "by_extension" && std::string(name) == "format") {
            PrintFormat f;
            if (!print_format_of(std::string(".") + c.name, &f))
                continue;  // a format the printer does not write
        }
        XmString l = XmStringCreateLocalized(const_cast<char *>(c.label));
        Widget b = XtVaCreateManagedWidget(c.name, xmPushButtonWidgetClass, pulldown, XmNlabelString, l, nullptr);
        XmStringFree(l);
        // The first button made is the fallback, and a later match replaces it. With "letter"
        // selected, a4 is taken first and then letter, so the menu starts with a valid button even
        // when nothing matches.
        if (!chosen || std::string(c.name) == selected)
            chosen = b;
    }
    XmString l = XmStringCreateLocalized(const_cast<char *>(label));
    Arg args[3];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    XtSetArg(args[1], XmNlabelString, l);
    XtSetArg(args[2], XmNmenuHistory, chosen);
    Widget menu = XmCreateOptionMenu(parent, const_cast<char *>(name), args, 3);
    // Motif widgets keep their own copy of a label, so the string can go once the menu exists.
    XmStringFree(l);
    XtManageChild(menu);
    return menu;
}

// The widget name of an option menu's chosen button.
std::string chosen(Widget option_menu)
{
    Widget b = nullptr;
    XtVaGetValues(option_menu, XmNmenuHistory, &b, nullptr);
    return b ? XtName(b) : "";
}

// The paper the options give, by name.
const char *paper_of_options(const Viewer &v)
{
    // Width and height must both equal a known paper's exactly; there is no tolerance.
    for (const Choice &c : kPapers) {
        PaperSize p;
        if (paper_named(c.name, &p) && p.width_pt == v.options.paper.width_pt &&
            p.height_pt == v.options.paper.height_pt)
            return c.name;
    }
    return "a4";
}

// Reports on standard error as well as on screen. The message hangs off the dialog's box, which
// must therefore still be in use.
void fail_in_dialog(PrintDialog &d, const std::string &why)
{
    std::fprintf(stderr, "hpglview: %s\n", why.c_str());
    show_message(d.box, "print_error", true, "Print failed", why);
}

void print_now(PrintDialog &d, const PrintJob &job)
{
    Viewer &v = *d.viewer;
    const int pages = static_cast<int>(v.plots.size());
    std::string error;
    if (!print_plots(v, job, &error)) {
        fail_in_dialog(d, error);
        return;
    }
    // Reached only after success, so a failed print leaves the file name and choices in place for
    // another try. The closing message belongs to the main shell because the box is now off the
    // screen.
    XtUnmanageChild(d.box);
    const std::string summary = printed_summary(job, pages);
    std::printf("hpglview: printed %s\n", summary.c_str());
    std::fflush(stdout);
    show_message(v.shell, "print_done", false, "Printed", "Printed " + summary);
}

// The job the dialog's fields describe; false, with the reason, when they
// describe none.
bool job_of_dialog(PrintDialog &d, const std::string &path, PrintJob *job, std::string *why)
{
    struct stat st;
    // Refuses an empty name, one that ends in a slash such as "out/", and an existing folder. A
    // name that stat can't find is accepted, since the file may be new.
    if (path.empty() || path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        *why = "Name a file to print to.";
        return false;
    }
    job->path = path;
    job->dpi = d.viewer->options.dpi;
    const std::string format = chosen(d.format);
    // The extension decides only for this choice. With a format chosen by hand the path is left as
    // typed, whatever its ending.
    if (format == "by_extension") {
        if (!print_format_of(path, &job->format)) {
            *why = "Name a " + print_format_names(".", " or ") + " file to print to, or choose its format.";
            return false;
        }
    } else if (!print_format_named(format, &job->format)) {
        *why = "The printer does not write " + format + ".";
        return false;
    }
    if (!paper_named(chosen(d.paper), &job->paper))
        job->paper = d.viewer->options.paper;
    // Landscape is the same sheet with its sides exchanged: 595.276 by 841.89 points becomes
    // 841.89 by 595.276.
    if (chosen(d.orientation) == "landscape")
        std::swap(job->paper.width_pt, job->paper.height_pt);
    return true;
}

// What a question needs when it is answered. It holds a copy of the job, so the answer applies to
// the files that were named in the question.
struct Pending {
    PrintDialog *dialog;
    PrintJob job;
};

// Serves both buttons and tells them apart by the callback's reason; anything but XmCR_OK counts
// as no.
void on_replace_answer(Widget w, XtPointer client, XtPointer call)
{
    auto *pending = static_cast<Pending *>(client);
    PrintDialog &d = *pending->dialog;
    // Copied out because destroying the question also deletes the Pending record, and the job is
    // still needed after that.
    const PrintJob job = pending->job;
    const bool replace = static_cast<XmAnyCallbackStruct *>(call)->reason == XmCR_OK;
    d.question = nullptr;
    // The question box sits in a dialog shell of its own, so the parent is destroyed and the box
    // goes with it.
    XtDestroyWidget(XtParent(w));
    if (replace)
        print_now(d, job);
}

void ask_to_replace(PrintDialog &d, const PrintJob &job, const std::vector<std::string> &existing)
{
    std::string names;
    // Two files read as "a.png, b.png already exist. Replace them?", one as "a.png already exists.
    // Replace it?".
    for (std::size_t i = 0; i < existing.size(); ++i)
        names += (i ? ", " : "") + existing[i];
    const std::string text =
        names + (existing.size() == 1 ? " already exists. Replace it?" : " already exist. Replace them?");
    Arg args[5];
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XmString t = XmStringCreateLocalized(const_cast<char *>("Replace file?"));
    XmString yes = XmStringCreateLocalized(const_cast<char *>("Replace"));
    XmString no = XmStringCreateLocalized(const_cast<char *>("Cancel"));
    XtSetArg(args[0], XmNmessageString, s);
    XtSetArg(args[1], XmNdialogTitle, t);
    XtSetArg(args[2], XmNokLabelString, yes);
    XtSetArg(args[3], XmNcancelLabelString, no);
    // Blocks the application's other windows until the question is answered, so OK can't be
    // pressed again to raise a second question over d.question.
    XtSetArg(args[4], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    d.question = XmCreateQuestionDialog(d.box, const_cast<char *>("print_replace"), args, 5);
    XmStringFree(s);
    XmStringFree(t);
    XmStringFree(yes);
    XmStringFree(no);
    XtUnmanageChild(XmMessageBoxGetChild(d.question, XmDIALOG_HELP_BUTTON));
    // No answer is no: Cancel is the default button.
    XtVaSetValues(d.question, XmNdefaultButtonType, XmDIALOG_CANCEL_BUTTON, nullptr);
    // Owned by the question widget: the destroy callback is the one place that deletes it, and the
    // answer callback must not.
    auto *pending = new Pending{&d, job};
    XtAddCallback(d.question, XmNokCallback, on_replace_answer, pending);
    XtAddCallback(d.question, XmNcancelCallback, on_replace_answer, pending);
    // Answered or not (the viewer may quit first), the question goes with
    // its widget.
    XtAddCallback(
        d.question, XmNdestroyCallback,
        [](Widget, XtPointer client, XtPointer) { delete static_cast<Pending *>(client); }, pending);
    XtManageChild(d.question);
}

void on_print_chosen(Widget, XtPointer client, XtPointer call)
{
    PrintDialog &d = *static_cast<PrintDialog *>(client);
    PrintJob job;
    std::string why;
    if (!job_of_dialog(d, chosen_file(call), &job, &why)) {
        fail_in_dialog(d, why);
        return;
    }
    std::vector<std::string> existing;
    // A job can write several files, so every name it would produce for this number of windows is
    // checked, not just the one typed.
    for (const std::string &f : print_files(job, static_cast<int>(d.viewer->plots.size()))) {
        struct stat st;
        if (stat(f.c_str(), &st) == 0)
            existing.push_back(f);
    }
    if (!existing.empty())
        ask_to_replace(d, job, existing);
    else
        print_now(d, job);
}

PrintDialog *make_print_dialog(Viewer &v)
{
    auto *d = new PrintDialog;
    d->viewer = &v;
    d->box = make_file_dialog(v.shell, "print_dialog", "Print to file", "Print", "*.pdf");

    // The choices below the file list, in the dialog's work area.
    Widget choices = XtVaCreateManagedWidget("print_choices", xmRowColumnWidgetClass, d->box, XmNorientation,
                                             XmHORIZONTAL, nullptr);
    d->format = option_menu(choices, "format", "Format", kFormats, "by_extension");
    d->paper = option_menu(choices, "paper", "Paper", kPapers, paper_of_options(v));
    d->orientation = option_menu(choices, "orientation", "Orientation", kOrientations, "portrait");

    // The callback keeps this raw pointer, so the record has to outlive the box's last callback.
    XtAddCallback(d->box, XmNokCallback, on_print_chosen, d);
    return d;
}

}  // namespace

// Later calls show the same widgets again, with the choices last made in them.
void open_print_dialog(Viewer &v)
{
    if (!v.print_dialog)
        v.print_dialog = make_print_dialog(v);
    XtManageChild(v.print_dialog->box);
}

// Call it only when the dialog can deliver no more callbacks, as they point into this record. A
// call with no dialog made does nothing.
void free_print_dialog(Viewer &v)
{
    delete v.print_dialog;
    v.print_dialog = nullptr;
}

}  // namespace viewer
