// Help files of the stand-in viewer: a help file is a zip archive whose
// members are its baggage files. The handle of an open help file is what
// the viewer hands its modules as EmbedData::help_file, and what the
// baggage functions (baggage.h) take.
#ifndef HPGL_VIEWER_SERVICES_HELPFILE_H
#define HPGL_VIEWER_SERVICES_HELPFILE_H

#include <string>

struct HelpFile;

// Opens the archive at path; null, with a one-line reason in *error, when
// it is missing, unreadable or its directory is not sound. Only the
// directory is read here: a member's data is checked when the member is
// first opened (QvBaggageOpen), which refuses a damaged one and says why
// on standard error, once. A folder entry is no member to open.
HelpFile *help_file_open(const char *path, std::string *error);

// True when the archive has a member of that name, sound or not.
bool help_file_has_member(HelpFile *help_file, const char *name);

// Why the member can't be opened ("its data in the help file is
// damaged", "... is encrypted", "the help file has no member NAME", or
// that it is a folder), or "" when it can.
std::string help_file_member_fault(HelpFile *help_file, const char *name);

// Closes the archive. Every baggage handle opened on it must be closed
// first.
void help_file_close(HelpFile *help_file);

#endif
