// Runs the reader's commands on the plotter state, drawing into its sink.
#ifndef HPGL_PREP_INTERPRET_INTERPRETER_H
#define HPGL_PREP_INTERPRET_INTERPRETER_H

#include "plotter.h"
#include "prep/read/command.h"

namespace prep {

// The plotter as it is switched on: initialized, pen 1 selected.
void start(Plotter &p);
void run(Plotter &p, const Command &c);
// The pages that hold a drawing, the one being read included.
int pages_drawn(const Plotter &p);

}  // namespace prep

#endif
