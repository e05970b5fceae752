// A plot source opened on a fresh zero-filled record, as a rendering pass
// opens it, for tests that drive the lexer directly: a plain file or a
// member of a zip help file.
#ifndef HPGL_TESTS_PLOT_SOURCE_H
#define HPGL_TESTS_PLOT_SOURCE_H

#include <string>

#include "hpgl.h"
#include "viewer/services/helpfile.h"

enum class SourceKind { File, Baggage };

struct PlotSource {
    PlotInstance *pi = nullptr;
    HelpFile *help = nullptr;

    PlotSource(const std::string &content, SourceKind kind);
    ~PlotSource();
    PlotSource(const PlotSource &) = delete;
    PlotSource &operator=(const PlotSource &) = delete;

    bool opened() const;
    // The source has no byte left.
    bool at_end() const;
};

// Begins a pass on the record as the rendering pass does, by calling
// yyparse; with the label font refused (recording drawing library), it
// returns before it reads anything. Gives what yyparse wrote to standard
// error.
std::string begin_lex_pass(PlotInstance *pi);

#endif
