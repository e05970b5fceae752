// The HP-GL module's own declarations: the per-window record, the token
// codes, and the few functions one source file of the module calls in
// another. Nothing here is exported but the four C entry points.
#ifndef HPGL_MODULE_HPGL_H
#define HPGL_MODULE_HPGL_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <cstdio>

#include "embed.h"

#define HPGL_EXPORT extern "C" __attribute__((visibility("default")))

// Token codes handed from the lexer to the interpreter. The interpreter
// prints them in its syntax-error message, so the numbers are fixed.
enum Token : int {
    TOK_END = -1,
    TOK_STOP = 0,
    TOK_LB = 1,
    TOK_SP = 2,
    TOK_SC = 22,
    TOK_LT = 23,
    TOK_PA = 24,
    TOK_PR = 25,
    TOK_PU = 26,
    TOK_PD = 27,
    TOK_EA = 28,
    TOK_RA = 29,
    TOK_SKIPPED = 35,
    TOK_COMMA = 36,
    TOK_SEMI = 37,
    TOK_INT = 38,
    TOK_REAL = 39,
    TOK_INIT = 40,
    TOK_UC = 41,
    TOK_BAD = 43,
    TOK_SPLIT = 44,
};

constexpr int kPenCount = 10;
constexpr int kNameSize = 256;    // font_name, file_name: 255 characters and NUL
constexpr int kTextSize = 400;    // yytext: 399 characters and NUL
constexpr int kLabelSize = 1024;  // label: 1023 characters and NUL

// The value of the last number or pen token; it shares storage with the
// text of the last label.
union TokenValue {
    int i;
    float f;
};

// One embedded window's plot.
struct PlotInstance {
    Display *display;
    int is_color;
    int absolute;
    Font font;
    XFontStruct *font_info;
    Widget canvas;
    GC default_gc;
    int rect_mode;
    int width;
    int height;
    XColor pens[kPenCount];
    unsigned long current_pixel;
    int pen_down;
    int last_x, last_y;
    int cur_x, cur_y;
    double sc_xmin, sc_xmax, sc_ymin, sc_ymax;
    char font_name[kNameSize];
    char file_name[kNameSize];
    void *baggage;
    FILE *fp;
    char yytext[kTextSize];
    union {
        TokenValue yylval;
        char label[kLabelSize];
    };
    double xscale, yscale;
};

// Exported entry points of the interpreter and the lexer.
HPGL_EXPORT void initialize_plotter(PlotInstance *pi);
HPGL_EXPORT void yyparse(PlotInstance *pi, EmbedData *data);
HPGL_EXPORT int yylex(PlotInstance *pi);

// Sets the lexer's character count back to 0; called at the start of
// every pass.
void lex_begin_pass();

// Has Xlib call closed when the display is closed.
void on_display_close(Display *display, int (*closed)(Display *, XExtCodes *));

#endif
