// Message boxes and file selection dialogs of the viewer.

#include "hpglview_dialogs.h"

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace viewer {

// Makes the viewer's Motif message boxes and file selection dialogs and reads back the file picked
// in them. make_file_dialog returns an unmanaged dialog to which the caller adds the OK action;
// list_plot_files can then replace its file search by search_plot_files, which looks at the "All
// files" toggle afresh at each search. chosen_file turns the data of the OK callback into a path.
// Widgets copy the Motif strings they are given, so each string made here is freed right after
// use.
Widget show_message(Widget parent, const char *name, bool is_error, const char *title, const std::string &text)
{
    Arg args[3];
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XmString t = XmStringCreateLocalized(const_cast<char *>(title));
    XtSetArg(args[0], XmNmessageString, s);
    XtSetArg(args[1], XmNdialogTitle, t);
    XtSetArg(args[2], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    Widget box = is_error ? XmCreateErrorDialog(parent, const_cast<char *>(name), args, 3)
                          : XmCreateInformationDialog(parent, const_cast<char *>(name), args, 3);
    XmStringFree(s);
    XmStringFree(t);
    // Motif makes the box with OK, Cancel and Help buttons; the two unused ones are children of
    // the box, so they are hidden rather than destroyed.
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    // The box sits in a dialog shell that Motif made for it. Destroying that parent takes the box
    // along, where destroying the box alone would leave an empty shell for each message.
    XtAddCallback(
        box, XmNokCallback, [](Widget w, XtPointer, XtPointer) { XtDestroyWidget(XtParent(w)); }, nullptr);
    XtManageChild(box);
    return box;
}

Widget make_file_dialog(Widget parent, const char *name, const char *title, const char *ok_label, const char *pattern)
{
    Arg args[3];
    XmString p = XmStringCreateLocalized(const_cast<char *>(pattern));
    XmString t = XmStringCreateLocalized(const_cast<char *>(title));
    XmString ok = XmStringCreateLocalized(const_cast<char *>(ok_label));
    XtSetArg(args[0], XmNpattern, p);
    XtSetArg(args[1], XmNdialogTitle, t);
    XtSetArg(args[2], XmNokLabelString, ok);
    Widget dialog = XmCreateFileSelectionDialog(parent, const_cast<char *>(name), args, 3);
    XmStringFree(p);
    XmStringFree(t);
    XmStringFree(ok);
    // Cancel only unmanages the dialog, so the caller can keep the widget and manage it again.
    XtAddCallback(
        dialog, XmNcancelCallback, [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }, nullptr);
    // Ctrl+A selects the whole text, as in other programs' text fields,
    // rather than typing a control character.
    for (const unsigned char child : {XmDIALOG_TEXT, XmDIALOG_FILTER_TEXT})
        if (Widget text = XmFileSelectionBoxGetChild(dialog, child))
            XtOverrideTranslations(text, XtParseTranslationTable("Ctrl<Key>a: select-all()"));
    XtUnmanageChild(XmFileSelectionBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    return dialog;
}

namespace {

// The plot files' extensions, in lower case.
constexpr std::string_view kPlotExtensions[] = {".plt", ".hpgl", ".hpg", ".hp", ".pcl"};

// The name is taken by value because it is lower-cased in place: "A.PLT" becomes "a.plt" and
// matches ".plt". It must be longer than the extension, so a file called just ".hp" is no plot
// file.
bool is_plot_file(std::string name)
{
    // The cast to unsigned char matters for bytes above 127, since tolower is undefined for
    // negative values other than EOF.
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view e : kPlotExtensions)
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            return true;
    return false;
}

// XmStringUnparse returns allocated text, which is copied and freed here. A null string gives "",
// and XtFree accepts null.
std::string text_of(XmString s)
{
    char *text =
        s ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL))
          : nullptr;
    std::string t = text ? text : "";
    XtFree(text);
    return t;
}

// The dialog's file search: the regular files of the folder that match
// its pattern, and are plot files unless "All files" is set, sorted.
void search_plot_files(Widget dialog, XtPointer search)
{
    auto *cb = static_cast<XmFileSelectionBoxCallbackStruct *>(search);
    std::string folder = text_of(cb ? cb->dir : nullptr);
    const std::string pattern = cb && cb->pattern ? text_of(cb->pattern) : "*";
    // Names are appended directly, so "/tmp" must become "/tmp/" to give "/tmp/a.plt". An empty
    // folder stays empty: the current directory is read and the paths are relative.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The toggle is found by the widget name list_plot_files gives it; without one, only plot
    // files are listed.
    Widget all = XtNameToWidget(dialog, "all_files");
    const bool every = all && XmToggleButtonGetState(all);
    std::vector<std::string> names;
    // A folder that can't be opened leaves names empty, so the dialog shows an empty list instead
    // of the previous folder's files.
    if (DIR *d = opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string path = folder + e->d_name;
            struct stat st;
            // Hidden names and those outside the pattern are dropped before stat is called. As
            // stat follows links, a link to a regular file is listed, while a dangling link or one
            // to a folder is not.
            if (e->d_name[0] == '.' || fnmatch(pattern.c_str(), e->d_name, 0) != 0 || stat(path.c_str(), &st) != 0 ||
                !S_ISREG(st.st_mode) || (!every && !is_plot_file(e->d_name)))
                continue;
            names.push_back(path);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<XmString> items;
    for (const std::string &n : names)
        items.push_back(XmStringCreateLocalized(const_cast<char *>(n.c_str())));
    // XmNlistUpdated tells the dialog that its search procedure has replaced the list. An empty
    // result is passed as null with count 0.
    XtVaSetValues(dialog, XmNfileListItems, items.empty() ? nullptr : items.data(), XmNfileListItemCount,
                  static_cast<int>(items.size()), XmNlistUpdated, True, nullptr);
    for (XmString i : items)
        XmStringFree(i);
}

void on_all_files(Widget w, XtPointer, XtPointer)
{
    // The toggle is a child of the dialog, so its parent is the widget to search again; the null
    // mask keeps the dialog's present filter.
    XmFileSelectionDoSearch(XtParent(w), nullptr);
}

}  // namespace

// The toggle is created before the first search, which looks for it. That search is run explicitly
// because the dialog already filled its list with the default procedure when it was made.
void list_plot_files(Widget dialog)
{
    XmString label = XmStringCreateLocalized(const_cast<char *>("All files"));
    Widget all =
        XtVaCreateManagedWidget("all_files", xmToggleButtonWidgetClass, dialog, XmNlabelString, label, nullptr);
    XmStringFree(label);
    XtAddCallback(all, XmNvalueChangedCallback, on_all_files, nullptr);
    XtVaSetValues(dialog, XmNfileSearchProc, search_plot_files, nullptr);
    XmFileSelectionDoSearch(dialog, nullptr);
}

// Missing callback data or a missing value gives "", which the caller has to expect.
std::string chosen_file(XtPointer call)
{
    auto *cb = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
    if (!cb || !cb->value)
        return "";
    char *text = static_cast<char *>(
        XmStringUnparse(cb->value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string path = text ? text : "";
    XtFree(text);
    return path;
}

}  // namespace viewer
