// The Print dialog.

#include "hpglview_print_dialog.h"

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "files/temporaries.h"
#include "hpglview_dialogs.h"
#include "hpglview_lp.h"
#include "hpglview_print.h"
#include "hpglview_sources.h"

namespace viewer {

namespace {

// One button of an option menu. The name is also the key the code compares and looks up, so
// changing it changes behaviour, while the label is only shown. The strings are not owned.
struct Choice {
    const char *name;  // the button's widget name
    const char *label;
};

// Apart from by_extension, each name serves as a file extension too: "svg" gives the pattern
// "*.svg" and the proposal "plot.svg".
constexpr Choice kFormats[] = {
    {"by_extension", "By the name's extension"},
    {"pdf", "PDF"},
    {"ps", "PostScript"},
    {"eps", "EPS"},
    {"svg", "SVG"},
    {"png", "PNG"},
};
constexpr Choice kPapers[] = {{"a4", "A4"}, {"letter", "Letter"}, {"a3", "A3"}, {"legal", "Legal"}};
constexpr Choice kOrientations[] = {{"portrait", "Portrait"}, {"landscape", "Landscape"}};
constexpr Choice kPlots[] = {{"all", "All plots"}, {"in_view", "The plot in view"}};
constexpr Choice kSizes[] = {{"actual", "96 pixels per inch"}, {"fit_page", "Fit to the page"}};

// An option menu of the choices; each choice's button, when chosen, calls
// chosen_callback (if any) with client.
template <class Choices>
Widget option_menu(Widget parent, const char *name, const char *label, const Choices &choices, const char *selected,
                   XtCallbackProc chosen_callback = nullptr, XtPointer client = nullptr)
{
    const std::string pulldown_name = std::string(name) + "_choices";
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>(pulldown_name.c_str()), nullptr, 0);
    Widget chosen = nullptr;
    for (const Choice &c : choices) {
        // Only the menu named "format" is filtered. The name is tested as an extension, such as
        // ".eps"; by_extension is no format and is kept without the test.
        if (std::string(c.name) != "by_extension" && std::string(name) == "format") {
            PrintFormat f;
            if (!print_format_of(std::string(".") + c.name, &f))
                continue;  // a format the printer does not write
        }
        XmString l = XmStringCreateLocalized(const_cast<char *>(c.label));
        Widget b = XtVaCreateManagedWidget(c.name, xmPushButtonWidgetClass, pulldown, XmNlabelString, l, nullptr);
        XmStringFree(l);
        if (chosen_callback)
            XtAddCallback(b, XmNactivateCallback, chosen_callback, client);
        // The first button made stands in until the selected one turns up, so the menu has a valid
        // choice even when the selected name is not among the buttons.
        if (!chosen || std::string(c.name) == selected)
            chosen = b;
    }
    XmString l = XmStringCreateLocalized(const_cast<char *>(label));
    Arg args[3];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    XtSetArg(args[1], XmNlabelString, l);
    XtSetArg(args[2], XmNmenuHistory, chosen);
    Widget menu = XmCreateOptionMenu(parent, const_cast<char *>(name), args, 3);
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
    // Width and height must both match exactly. A paper of the options that fits no entry, such as
    // one turned on its side, shows as A4.
    for (const Choice &c : kPapers) {
        PaperSize p;
        if (paper_named(c.name, &p) && p.width_pt == v.options.paper.width_pt &&
            p.height_pt == v.options.paper.height_pt)
            return c.name;
    }
    return "a4";
}

// Reports on standard error as well as on the screen. The dialog is left open, so callers must not
// unmanage it before calling this.
void fail_in_dialog(PrintDialog &d, const std::string &why)
{
    std::fprintf(stderr, "hpglview: %s\n", why.c_str());
    show_message(d.box, "print_error", true, "Print failed", why);
}

void print_now(PrintDialog &d, const PrintJob &job)
{
    Viewer &v = *d.viewer;
    const int pages = job_pages(v, job);
    std::string error;
    if (!print_plots(v, job, &error)) {
        fail_in_dialog(d, error);
        return;
    }
    // The dialog closes only after a success. The message below hangs on the viewer's shell,
    // because the box is no longer on the screen.
    XtUnmanageChild(d.box);
    const std::string summary = printed_summary(job, pages);
    std::printf("hpglview: printed %s\n", summary.c_str());
    std::fflush(stdout);
    show_message(v.shell, "print_done", false, "Printed", "Printed " + summary);
}

// The file name the dialog proposes: the name of the plot printed (the
// one in view, or the first), without its own extension, with the
// format's, in the dialog's folder.
std::string proposal(PrintDialog &d, const std::string &format, const std::string &plots)
{
    // With "map.plt" as the plot, "svg" as the format and "/tmp" as the folder, the result is
    // "/tmp/map.svg". A viewer without plots proposes "plot".
    const Viewer &v = *d.viewer;
    std::string name = "plot";
    if (!v.plots.empty())
        name = v.plots[plots == "in_view" ? plot_in_view(v) : 0]->name;
    // Only the last extension goes: "a.b.plt" becomes "a.b". A dot in first place is kept, since
    // cutting there would leave an empty name.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    std::string folder;
    XmString dir = nullptr;
    // The widget hands out a copy of its directory string, and the unparsed text is allocated as
    // well, so both are freed here.
    XtVaGetValues(d.box, XmNdirectory, &dir, nullptr);
    if (dir) {
        char *text = static_cast<char *>(
            XmStringUnparse(dir, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        folder = text ? text : "";
        XtFree(text);
        XmStringFree(dir);
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // With by_extension the name itself must carry a format, so the proposal ends in ".pdf".
    return folder + name + "." + (format == "by_extension" ? "pdf" : format);
}

Widget name_field(const PrintDialog &d)
{
    return XmFileSelectionBoxGetChild(d.box, XmDIALOG_TEXT);
}

std::string typed_name(const PrintDialog &d)
{
    // The text field returns an allocated copy, which must go back through XtFree once the string
    // holds it.
    char *text = XmTextFieldGetString(name_field(d));
    std::string name = text ? text : "";
    XtFree(text);
    return name;
}

// Keeps the proposal in d.proposed as well as in the field. While the two are equal the user has
// not edited the name, and the format and plots callbacks may replace it.
void propose(PrintDialog &d, const std::string &format, const std::string &plots)
{
    d.proposed = proposal(d, format, plots);
    XmTextFieldSetString(name_field(d), const_cast<char *>(d.proposed.c_str()));
    XmTextFieldSetInsertionPosition(name_field(d), static_cast<XmTextPosition>(d.proposed.size()));
}

// The file list shows the files of the chosen format ("*.svg"), or for
// a format by the extension every file; the name typed stays, which the
// new search would replace with the folder.
void filter_files_of(PrintDialog &d, const std::string &format)
{
    const std::string typed = typed_name(d);
    const std::string pattern = format == "by_extension" ? "*" : "*." + format;
    XmString p = XmStringCreateLocalized(const_cast<char *>(pattern.c_str()));
    XtVaSetValues(d.box, XmNpattern, p, nullptr);
    XmStringFree(p);
    XmTextFieldSetString(name_field(d), const_cast<char *>(typed.c_str()));
}

// A format chosen: the proposed name follows it; a name of the user's own
// gets the format's extension in place of another format's.
void on_format_chosen(Widget button, XtPointer client, XtPointer)
{
    PrintDialog &d = *static_cast<PrintDialog *>(client);
    const std::string format = XtName(button);
    // The filter comes first and puts the typed name back when it is done, so the comparison with
    // the proposal below still sees what the user had.
    filter_files_of(d, format);
    const std::string typed = typed_name(d);
    if (typed == d.proposed) {
        propose(d, format, chosen(d.plots));
        return;
    }
    PrintFormat f;
    const std::size_t dot = typed.rfind('.');
    // The name is left alone when its last dot belongs to a folder, as in "/a.b/plot", or when its
    // extension is no print format, as in "notes.txt".
    if (format == "by_extension" || dot == std::string::npos || typed.find('/', dot) != std::string::npos ||
        !print_format_of(typed, &f))
        return;
    // For "out.pdf" the dot is at 3, so "out." is kept and choosing SVG gives "out.svg".
    const std::string renamed = typed.substr(0, dot + 1) + format;
    XmTextFieldSetString(name_field(d), const_cast<char *>(renamed.c_str()));
}

// The title says where the print goes: "Print to file", or to the
// destination chosen.
void show_destination(PrintDialog &d, const std::string &button)
{
    std::string title = "Print to file";
    if (button.compare(0, 8, "printer_") == 0) {
        // Button numbers start at 1: "printer_2" is read from offset 8 as 2 and means
        // destinations[1]. Text without digits reads as 0, which the range check turns away.
        const std::size_t i = std::strtoul(button.c_str() + 8, nullptr, 10);
        if (i >= 1 && i <= d.destinations.size())
            title = "Print to " + d.destinations[i - 1];
    }
    XmString t = XmStringCreateLocalized(const_cast<char *>(title.c_str()));
    XtVaSetValues(d.box, XmNdialogTitle, t, nullptr);
    XmStringFree(t);
}

void on_destination_chosen(Widget button, XtPointer client, XtPointer)
{
    show_destination(*static_cast<PrintDialog *>(client), XtName(button));
}

// All plots or the one in view chosen: a proposed name follows.
void on_plots_chosen(Widget button, XtPointer client, XtPointer)
{
    PrintDialog &d = *static_cast<PrintDialog *>(client);
    // A name the user has edited is not touched.
    if (typed_name(d) == d.proposed)
        propose(d, chosen(d.format), XtName(button));
}

// The destination chosen in the printer menu, or "" for a file.
std::string destination_of(const PrintDialog &d)
{
    // The printer menu exists only when destinations were found, so a null widget means printing
    // to a file.
    if (!d.printer)
        return "";
    const std::string name = chosen(d.printer);
    if (name.rfind("printer_", 0) != 0)
        return "";
    const std::size_t n = std::strtoul(name.c_str() + 8, nullptr, 10);
    // The bounds are checked before the subtraction, as n - 1 would wrap around for 0.
    return n >= 1 && n <= d.destinations.size() ? d.destinations[n - 1] : "";
}

// Prints into a temporary file named as the dialog proposes, and sends it
// to the printer with lp; the file goes once lp has spooled it.
void print_to_printer(PrintDialog &d, PrintJob job, const std::string &destination)
{
    // The job is a copy whose path is replaced below; what the user typed in the name field plays
    // no part in a print to a printer.
    Viewer &v = *d.viewer;
    // Both listed, so that a signal that ends the program while lp runs
    // removes them too; the file from before it is there.
    std::string folder = files::temporary_folder() + "/hpglview-lp-XXXXXX";
    if (!files::make_temporary_folder(folder)) {
        fail_in_dialog(d, "cannot make a folder for the print in " + files::temporary_folder() + ": " +
                              std::strerror(errno));
        return;
    }
    // Only PostScript and PDF get here, as job_of_dialog refuses the other formats for a printer.
    // The part after the last slash names the file; with no slash, npos + 1 is 0 and the whole
    // proposal is taken.
    const std::string proposed = proposal(d, job.format == PrintFormat::ps ? "ps" : "pdf", chosen(d.plots));
    job.path = folder + "/" + proposed.substr(proposed.rfind('/') + 1);
    files::list_temporary_file(job.path);
    std::string error, said;
    // The file is sent only if the print succeeded. Whatever the result, it is removed before any
    // message is shown.
    const bool ok = print_plots(v, job, &error) && send_to_printer(destination, job.path, &said, &error);
    unlink(job.path.c_str());
    files::unlist_temporary(job.path);
    rmdir(folder.c_str());
    files::unlist_temporary(folder);
    if (!ok) {
        fail_in_dialog(d, error);
        return;
    }
    XtUnmanageChild(d.box);
    const int pages = job_pages(v, job);
    const std::string summary =
        std::to_string(pages) + (pages == 1 ? " page to " : " pages to ") + sent_as(destination, said);
    std::printf("hpglview: sent %s\n", summary.c_str());
    std::fflush(stdout);
    show_message(v.shell, "print_done", false, "Printed", "Sent " + summary);
}

// The job the dialog's fields describe; false, with the reason, when they
// describe none.
bool job_of_dialog(PrintDialog &d, const std::string &path, PrintJob *job, std::string *why)
{
    const bool to_printer = !destination_of(d).empty();
    struct stat st;
    // The name matters only for a print to a file. An empty one, one ending in a slash and an
    // existing folder are all refused here, before the format is looked at.
    if (!to_printer && (path.empty() || path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))) {
        *why = "Name a file to print to.";
        return false;
    }
    job->path = path;
    job->dpi = d.viewer->options.dpi;
    job->fit_page = chosen(d.size) == "fit_page";
    // The index is fixed when the job is made, so scrolling afterwards does not change which plot
    // is printed. Without plots the job stays at -1, as there is no index to give.
    job->only =
        chosen(d.plots) == "in_view" && !d.viewer->plots.empty() ? static_cast<int>(plot_in_view(*d.viewer)) : -1;
    const std::string format = chosen(d.format);
    if (to_printer) {
        // For a printer there is no name whose extension could decide, so by_extension means PDF.
        if (format == "by_extension" || format == "pdf" || format == "ps") {
            job->format = format == "ps" ? PrintFormat::ps : PrintFormat::pdf;
        } else {
            *why = "A printer takes PDF or PostScript: choose one of them, or the name's extension.";
            return false;
        }
    } else if (format == "by_extension") {
        // The extension decides, so a name without a known one is refused instead of being given a
        // default format.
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
    // Landscape is the same sheet with its sides exchanged: 600 by 800 points becomes 800 by 600.
    if (chosen(d.orientation) == "landscape")
        std::swap(job->paper.width_pt, job->paper.height_pt);
    return true;
}

// What the replace question needs when it is answered, which happens after ask_to_replace has
// returned. The job is held by value because the one in on_print_chosen is gone by then.
struct Pending {
    PrintDialog *dialog;
    PrintJob job;
};

void on_replace_answer(Widget w, XtPointer client, XtPointer call)
{
    auto *pending = static_cast<Pending *>(client);
    PrintDialog &d = *pending->dialog;
    // Copied out before the widget is destroyed, since the destroy callback deletes the Pending
    // that holds it.
    const PrintJob job = pending->job;
    const bool replace = static_cast<XmAnyCallbackStruct *>(call)->reason == XmCR_OK;
    d.question = nullptr;
    // The question's parent is the dialog shell that XmCreateQuestionDialog made around it;
    // destroying the shell takes the question along.
    XtDestroyWidget(XtParent(w));
    if (replace)
        print_now(d, job);
}

void ask_to_replace(PrintDialog &d, const PrintJob &job, const std::vector<std::string> &existing)
{
    std::string names;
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
    // The modal style blocks the application's other windows until there is an answer, so Print
    // can't be pressed again meanwhile.
    XtSetArg(args[4], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    d.question = XmCreateQuestionDialog(d.box, const_cast<char *>("print_replace"), args, 5);
    XmStringFree(s);
    XmStringFree(t);
    XmStringFree(yes);
    XmStringFree(no);
    XtUnmanageChild(XmMessageBoxGetChild(d.question, XmDIALOG_HELP_BUTTON));
    // No answer is no: Cancel is the default button.
    XtVaSetValues(d.question, XmNdefaultButtonType, XmDIALOG_CANCEL_BUTTON, nullptr);
    // Both answers share this one record and neither deletes it. The destroy callback below is its
    // only owner, so it is freed once.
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
    // A printer is served before the check for existing files, because that print writes only into
    // a new temporary folder.
    if (const std::string destination = destination_of(d); !destination.empty()) {
        print_to_printer(d, job, destination);
        return;
    }
    std::vector<std::string> existing;
    // Looks at the further pages' files too: a two-page PNG print to "a.png" also asks about
    // "a-2.png".
    for (const std::string &f : print_files(job, job_pages(*d.viewer, job))) {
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
    // The record's address is the client data of the callbacks added below, so it must stay in
    // place for as long as they can run. The viewer keeps it until free_print_dialog.
    auto *d = new PrintDialog;
    d->viewer = &v;
    d->box = make_file_dialog(v.shell, "print_dialog", "Print to file", "Print", "*.pdf");

    // The choices below the file list, in the dialog's work area: what the
    // page is, and what goes on it and where.
    Widget choices =
        XtVaCreateManagedWidget("print_choices", xmRowColumnWidgetClass, d->box, XmNorientation, XmVERTICAL, nullptr);
    Widget page = XtVaCreateManagedWidget("print_page_choices", xmRowColumnWidgetClass, choices, XmNorientation,
                                          XmHORIZONTAL, nullptr);
    // The callback reads d->plots, which is made further down. That is in order because it runs
    // only when a button is activated, not while the menus are built.
    d->format = option_menu(page, "format", "Format", kFormats, "by_extension", on_format_chosen, d);
    d->paper = option_menu(page, "paper", "Paper", kPapers, paper_of_options(v));
    d->orientation = option_menu(page, "orientation", "Orientation", kOrientations, "portrait");
    Widget more = XtVaCreateManagedWidget("print_more_choices", xmRowColumnWidgetClass, choices, XmNorientation,
                                          XmHORIZONTAL, nullptr);
    d->plots = option_menu(more, "plots", "Print", kPlots, "all", on_plots_chosen, d);
    d->size = option_menu(more, "size", "Size", kSizes, v.options.fit_page ? "fit_page" : "actual");
    d->destinations = print_destinations();
    // Without destinations no menu is made and d->printer stays null, which destination_of takes
    // as printing to a file.
    if (!d->destinations.empty()) {
        // The names are completed before any c_str() is taken: a push_back may move the strings
        // and leave earlier pointers dangling. Keep the two loops apart.
        std::vector<std::string> names{"to_file"};
        for (std::size_t i = 0; i < d->destinations.size(); ++i)
            names.push_back("printer_" + std::to_string(i + 1));
        std::vector<Choice> printers{{names[0].c_str(), "File"}};
        for (std::size_t i = 0; i < d->destinations.size(); ++i)
            printers.push_back({names[i + 1].c_str(), d->destinations[i].c_str()});
        d->printer = option_menu(more, "printer", "Send to", printers, "to_file", on_destination_chosen, d);
    }

    XtAddCallback(d->box, XmNokCallback, on_print_chosen, d);
    return d;
}

}  // namespace

std::size_t plot_in_view(const Viewer &v)
{
    Widget clip = nullptr;
    XtVaGetValues(v.scrolled, XmNclipWindow, &clip, nullptr);
    Position stack_y = 0;
    Dimension view_h = 0;
    // The stack moves up as the view scrolls down, so its y is zero or negative: with y at -300
    // and a view 400 high, rows 300 to 700 are shown.
    XtVaGetValues(v.stack, XmNy, &stack_y, nullptr);
    if (clip)
        XtVaGetValues(clip, XmNheight, &view_h, nullptr);
    // The part of the stack the view shows, in the stack's coordinates.
    const int top = -stack_y, bottom = top + view_h;
    // The plot of which most is shown; of two shown alike, the one whose
    // middle is nearer the view's.
    std::size_t best = 0;
    // Starting at -1 lets a plot that just touches the view, with 0 rows shown, still count. Plots
    // further off give negative numbers and never win, so with none near the view the answer is 0.
    int best_shown = -1, best_off = 0;
    for (std::size_t i = 0; i < v.plots.size(); ++i) {
        Position y = 0;
        XtVaGetValues(v.plots[i]->form, XmNy, &y, nullptr);
        const int h = v.plots[i]->height;
        // For rows 300 to 700, a plot at 0 of height 400 shows 400 - 300 = 100 rows, and one at
        // 410 of the same height shows 700 - 410 = 290, so the second wins.
        const int shown = std::min(bottom, y + h) - std::max(top, static_cast<int>(y));
        // Twice the distance between the two middles, which avoids halves: for the plot at 410 it
        // is 1220 - 1000 = 220. Only the order of these values matters.
        const int off = std::abs((2 * y + h) - (top + bottom));
        if (shown > best_shown || (shown == best_shown && off < best_off)) {
            best = i;
            best_shown = shown;
            best_off = off;
        }
    }
    return best;
}

void open_print_dialog(Viewer &v)
{
    // The dialog is built once and then reused, so the format, paper and other choices made last
    // time are still set.
    if (!v.print_dialog)
        v.print_dialog = make_print_dialog(v);
    PrintDialog &d = *v.print_dialog;
    // The files of the folder as they are now.
    XmFileSelectionDoSearch(d.box, nullptr);
    XtManageChild(d.box);
    // Comes after the search, which would overwrite the name field. A name typed at an earlier
    // opening gives way to a fresh proposal.
    propose(d, chosen(d.format), chosen(d.plots));
}

void free_print_dialog(Viewer &v)
{
    // Deleting null does nothing, so a viewer that never opened the dialog may call this too. The
    // reset keeps the old pointer from being used again.
    delete v.print_dialog;
    v.print_dialog = nullptr;
}

}  // namespace viewer
