// Loads the built module into the test process, as the viewer does: with
// dlopen, its host-service symbols resolved from this executable.
#ifndef HPGL_TESTS_MODULE_H
#define HPGL_TESTS_MODULE_H

#include "embed.h"
#include "hpgl.h"

struct Module {
    void *handle;
    EmbedProc proc;
    void (*yyparse)(PlotInstance *, EmbedData *);
    int (*yylex)(PlotInstance *);
    void (*initialize_plotter)(PlotInstance *);
};

// The module, loaded on first use; aborts the test run with a message if
// it can't be loaded.
const Module &module();

#endif
