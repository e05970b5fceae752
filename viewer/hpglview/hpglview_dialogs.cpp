// Message boxes and file selection dialogs of the viewer.

#include "hpglview_dialogs.h"

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>

namespace viewer {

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
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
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
    XtAddCallback(
        dialog, XmNcancelCallback, [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }, nullptr);
    XtUnmanageChild(XmFileSelectionBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    return dialog;
}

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
