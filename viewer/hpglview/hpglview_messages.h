// What the viewer says about its plots: a plot that can't be opened, a
// colour file that can't be read, the module's messages about a plot
// (with the plot's name), a plot that drew nothing. Each distinct line is
// said once per plot and load (from the start, Reload, or turning
// preparation on or off, to the next), however many passes repeat it: on
// standard error, and on the message line at the foot of the window.
//
// The message line shows the latest plot that had something new to say:
// the first line that says why it can't be drawn, else its first line,
// with how many more were said, and for a plot that drew nothing or has
// syntax errors, while it is not prepared, the hint to prepare it.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_MESSAGES_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_MESSAGES_H

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "hpglview_viewer.h"

namespace viewer {

// Makes the message line, "message_line", the main window's message area.
Widget build_message_line(Viewer &v, Widget main_window);

// What the message line shows ("" before anything was said).
std::string message_line_text(const Viewer &v);

enum class MessageKind {
    failure,  // the plot can't be drawn: it, or its font, can't be had
    warning,  // it is drawn, but not all of it as written
};

// Says the line about p, unless it was said in this load: on the message
// line, and on standard error as "hpglview: " and on_stderr, or the line
// itself when on_stderr is empty; nothing goes to standard error when
// said_before (it was said there at the start).
void say(Viewer &v, Plot &p, MessageKind kind, const std::string &line, const std::string &on_stderr = "",
         bool said_before = false);

// A line the module wrote during a call for p: said as "NAME: line".
void module_said(Viewer &v, Plot &p, const std::string &line);

// To be called after each pass of p with what the pass drew: after the
// first pass of a load, a plot that is not prepared and drew nothing while
// the module said nothing about it is named, with the hint to prepare it.
void note_pass(Viewer &v, Plot &p, long drawn);

// A new load of p: what was said about it is forgotten, and the message
// line no longer speaks of it.
void forget_said(Viewer &v, Plot &p);

// "the module could not draw NAME" for the first of the plots that was
// said to be undrawable in its load, or "".
std::string drawing_failure(const std::vector<const Plot *> &plots);

}  // namespace viewer

#endif
