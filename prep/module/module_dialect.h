// The dialect the module reads, and what of a plot lies outside it: the
// instructions the module skips or can't read, and the PCL and PJL around
// HP-GL/2, which it does not know. A plot with none of them is shown by
// the module as it is; any other is worth preparing.
#ifndef HPGL_PREP_MODULE_MODULE_DIALECT_H
#define HPGL_PREP_MODULE_MODULE_DIALECT_H

#include <cstdio>

namespace prep {

// The instructions of the plot read from `in` to its end that the module
// does not read as they are meant: mnemonics other than IN DF SP PA PR PU
// PD EA RA SC LT LB UC (but for a few it passes over that change nothing
// drawn: VS, IM, DC, DP, the outputs O...), those in lower case, IN or DF
// without ';' at once, a command glued to a number, a run of bytes the
// module stops at, each PCL escape sequence and each PJL line. A label
// runs to the end of its line, as the module reads it.
long instructions_module_does_not_read(std::FILE *in);

}  // namespace prep

#endif
