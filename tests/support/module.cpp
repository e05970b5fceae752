/*
 * Opens the module's shared object and gathers the entry points the tests call into one table. The
 * first call to module() does the work; a failed load or a missing symbol ends the process with
 * status 2, so callers need not check the result.
 */
#include "module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void *symbol(void *handle, const char *name)
{
    void *p = dlsym(handle, name);
    if (!p) {
        std::fprintf(stderr, "module has no symbol %s\n", name);
        std::exit(2);
    }
    return p;
}

}  // namespace

const Module &module()
{
    // Nothing here closes the handle, so the stored function pointers stay usable.
    static const Module loaded = [] {
        void *handle = dlopen(HPGL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", HPGL_MODULE_PATH, dlerror());
            std::exit(2);
        }
        Module m;
        m.handle = handle;
        m.proc = reinterpret_cast<EmbedProc>(symbol(handle, "HPGL_Proc"));
        m.yyparse = reinterpret_cast<void (*)(PlotInstance *, EmbedData *)>(symbol(handle, "yyparse"));
        m.yylex = reinterpret_cast<int (*)(PlotInstance *)>(symbol(handle, "yylex"));
        m.initialize_plotter = reinterpret_cast<void (*)(PlotInstance *)>(symbol(handle, "initialize_plotter"));
        return m;
    }();
    return loaded;
}
