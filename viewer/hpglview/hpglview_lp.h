// The system's print command: the destinations lpstat lists, and a file
// sent to one of them with lp.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_LP_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_LP_H

#include <string>
#include <vector>

namespace viewer {

// The print destinations "lpstat -e" lists, one a line; none when lpstat
// is not there or fails.
std::vector<std::string> print_destinations();

// Sends the file to the destination with "lp -d DESTINATION FILE", which
// copies it into the print spool before it ends. True, with what lp said
// (the request id) in *said; false, with lp's own reason in *error.
bool send_to_printer(const std::string &destination, const std::string &file, std::string *said, std::string *error);

// What a job sent to the destination is called, from lp's reply
// ("request id is lab-7 (1 file(s))"): "lab as job 7"; the destination
// and the reply as it is, in parentheses, when it says no job number.
std::string sent_as(const std::string &destination, const std::string &said);

}  // namespace viewer

#endif
