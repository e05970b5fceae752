// The reader suites' notation for Commands: NAME, params joined by ',',
// "text", PE steps (" <", " =x,y", " x,y", " :pen"), then ';'; events as
// <reset>, <B#>, <A#>, <FF>. And a reader run over a whole file, and a
// PCL job run so on a plotter.
#ifndef HPGL_TESTS_PREP_COMMAND_TEXT_H
#define HPGL_TESTS_PREP_COMMAND_TEXT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "prep/read/command.h"

namespace prep {
struct Plotter;
}

namespace preptest {

std::string render(const prep::Command &c);

struct Reading {
    std::string commands;  // every command rendered, in order
    std::vector<prep::Command> list;
    std::vector<std::pair<std::uint64_t, std::string>> malformed;
    bool failed = false;
};

// Reads `f` to its end.
Reading read_stream(std::FILE *f);
// Reads `bytes` from a temporary file (seekable, as the preparer's inputs are).
Reading read_bytes(const std::string &bytes);
// Runs a PCL job's bytes, read so, on the plotter, and ends its PCL page
// as the end of the input does (a test failure when they can't be read).
void run_pcl_job(prep::Plotter &p, const std::string &bytes);

}  // namespace preptest

#endif
