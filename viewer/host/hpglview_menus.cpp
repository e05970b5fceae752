// The viewer's menu bar and the dialogs its items open.

#include "hpglview_menus.h"

#include <Xm/CascadeB.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <string>

#include "hpglview_print.h"

namespace hpglview {

namespace {

// Builds the File menu, the print dialog and the message boxes, and ties them to the viewer
// through one Viewer pointer handed to the menu and print callbacks as client data. Print opens a
// file dialog, whose OK callback picks the format from the chosen name, runs print_plots and
// reports the outcome in a message box. Quitting only sets a flag that the main loop tests between
// events. The Viewer must therefore outlive the widgets, and its shell must exist before a dialog
// is made.
void show_message(Viewer &v, bool is_error, const std::string &text)
{
    Arg args[2];
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XmString title = XmStringCreateLocalized(const_cast<char *>(is_error ? "Print failed" : "Printed"));
    XtSetArg(args[0], XmNmessageString, s);
    XtSetArg(args[1], XmNdialogTitle, title);
    Widget box = is_error ? XmCreateErrorDialog(v.shell, const_cast<char *>("print_error"), args, 2)
                          : XmCreateInformationDialog(v.shell, const_cast<char *>("print_done"), args, 2);
    // The dialog holds its own copies of both strings, so these are freed as soon as it has been
    // created.
    XmStringFree(s);
    XmStringFree(title);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    // Motif puts the box inside a dialog shell of its own. Destroying the parent removes both;
    // destroying just the box would leave an empty shell behind after each message.
    XtAddCallback(box, XmNokCallback, [](Widget w, XtPointer, XtPointer) { XtDestroyWidget(XtParent(w)); },
                  nullptr);
    XtManageChild(box);
}

void on_print_chosen(Widget w, XtPointer client, XtPointer call)
{
    Viewer &v = *static_cast<Viewer *>(client);
    auto *cb = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
    // The value is a compound string, so it is turned into plain text first. The result belongs to
    // the caller: it is copied into path and then released with XtFree. A null result becomes an
    // empty path.
    char *text = static_cast<char *>(
        XmStringUnparse(cb->value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    const std::string path = text ? text : "";
    XtFree(text);
    // The file dialog is hidden before the format check, so it goes away on failure too. It is not
    // destroyed, and on_print shows it again.
    XtUnmanageChild(w);
    PrintFormat format;
    // The format follows from the file name alone, and nothing is printed when the name gives
    // none.
    if (!print_format_of(path, &format)) {
        std::fprintf(stderr, "hpglview: cannot print to \"%s\": name a .pdf, .ps, .svg or .png file\n",
                     path.c_str());
        show_message(v, true, "Name a .pdf, .ps, .svg or .png file to print to.");
        return;
    }
    std::string error;
    if (print_plots(v, path, format, &error)) {
        say_printed(v, path, format);
        show_message(v, false, "Printed to " + path);
    } else {
        std::fprintf(stderr, "hpglview: %s\n", error.c_str());
        show_message(v, true, error);
    }
}

void on_print(Widget, XtPointer client, XtPointer)
{
    Viewer &v = *static_cast<Viewer *>(client);
    // The dialog is made at the first use and kept in the Viewer, so its callbacks are added once.
    // Adding them at every opening would print several times for one OK.
    if (!v.print_dialog) {
        Arg args[2];
        // The pattern only filters the files listed. A name with another supported extension can
        // still be typed.
        XmString pattern = XmStringCreateLocalized(const_cast<char *>("*.pdf"));
        XmString title = XmStringCreateLocalized(const_cast<char *>("Print to file"));
        XtSetArg(args[0], XmNpattern, pattern);
        XtSetArg(args[1], XmNdialogTitle, title);
        v.print_dialog = XmCreateFileSelectionDialog(v.shell, const_cast<char *>("print_dialog"), args, 2);
        XmStringFree(pattern);
        XmStringFree(title);
        XtAddCallback(v.print_dialog, XmNokCallback, on_print_chosen, &v);
        XtAddCallback(v.print_dialog, XmNcancelCallback, [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); },
                      nullptr);
        XtUnmanageChild(XmFileSelectionBoxGetChild(v.print_dialog, XmDIALOG_HELP_BUTTON));
    }
    XtManageChild(v.print_dialog);
}

void on_quit(Widget, XtPointer client, XtPointer)
{
    // Nothing is torn down here, because this runs inside event dispatch. The loop in main ends
    // once the callback has returned, and main then destroys the plots.
    static_cast<Viewer *>(client)->quit = true;
}

Widget add_menu_item(Viewer &v, Widget menu, const char *name, const char *label, const char *accelerator,
                     const char *accelerator_text, char mnemonic, XtCallbackProc callback)
{
    XmString l = XmStringCreateLocalized(const_cast<char *>(label));
    XmString a = XmStringCreateLocalized(const_cast<char *>(accelerator_text));
    // The accelerator is the translation that triggers the item, while the accelerator text is
    // only what the menu displays, so the two must be kept in step. The mnemonic is cast because a
    // variable argument list does not convert a char to the KeySym width by itself.
    Widget item = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, menu, XmNlabelString, l,
                                          XmNaccelerator, accelerator, XmNacceleratorText, a,
                                          XmNmnemonic, static_cast<KeySym>(mnemonic), nullptr);
    XmStringFree(l);
    XmStringFree(a);
    XtAddCallback(item, XmNactivateCallback, callback, &v);
    return item;
}

}  // namespace

Widget build_menu_bar(Viewer &v, Widget main_window)
{
    Widget bar = XmCreateMenuBar(main_window, const_cast<char *>("menubar"), nullptr, 0);
    Widget file_menu = XmCreatePulldownMenu(bar, const_cast<char *>("file_menu"), nullptr, 0);
    XmString file_label = XmStringCreateLocalized(const_cast<char *>("File"));
    // The pulldown is left unmanaged; the cascade button posts it through XmNsubMenuId.
    XtVaCreateManagedWidget("file", xmCascadeButtonWidgetClass, bar, XmNsubMenuId, file_menu, XmNlabelString,
                            file_label, XmNmnemonic, static_cast<KeySym>('F'), nullptr);
    XmStringFree(file_label);
    add_menu_item(v, file_menu, "print", "Print...", "Ctrl<Key>p", "Ctrl+P", 'P', on_print);
    add_menu_item(v, file_menu, "quit", "Quit", "Ctrl<Key>q", "Ctrl+Q", 'Q', on_quit);
    XtManageChild(bar);
    return bar;
}

void quit_on_close(Viewer &v)
{
    Atom wm_delete = XmInternAtom(v.dpy, const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(v.shell, wm_delete, on_quit, &v);
    // Motif's own response to a close request would otherwise follow the callback and take the
    // window down before main has cleaned up.
    XtVaSetValues(v.shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
}

}  // namespace hpglview
