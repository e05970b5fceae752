// The HP-GL interpreter: the command loop of a rendering pass, its token
// plumbing, coordinate lists and scaling, the drawing primitives and the
// line types.

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawlib.h"
#include "hpgl.h"

namespace {

// ---------------------------------------------------------------------
// Module-wide state of the pass in progress

constexpr int kEmpty = -1;
// One-slot pushback. kEmpty has the same value as TOK_END, so pushing back the end of input leaves
// the slot empty and the next read asks yylex again.
int pushed_token = kEmpty;

// Render target, set at the start of every pass.
Display *dpy = nullptr;
// Module-wide, like the offsets below: one pass has to finish before another starts, whichever
// window it belongs to.
GC gc = nullptr;
unsigned short xoffset = 0;
unsigned short yoffset = 0;

// ---------------------------------------------------------------------
// Integer arithmetic that cannot overflow

int clamp_to_int(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Truncation toward zero; NaN gives 0, values beyond the int range the
// nearer limit.
int trunc_to_int(double v)
{
    if (std::isnan(v))
        return 0;
    // Both limits are tested before the cast because converting an out-of-range double to int is
    // undefined. 3e9 gives INT_MAX, and -2.7 gives -2.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// The sum is formed in long long, so a coordinate already clamped to INT_MAX stays there instead
// of wrapping negative when the offset is added.
int shift(int v, unsigned short offset)
{
    return clamp_to_int(static_cast<long long>(v) + offset);
}

// ---------------------------------------------------------------------
// Token plumbing

void error(const char *format, ...) __attribute__((format(printf, 1, 2)));

void error(const char *format, ...)
{
    char buffer[2048];
    static constexpr char kPrefix[] = "\nSyntax error: ";
    std::memcpy(buffer, kPrefix, sizeof kPrefix);
    va_list args;
    va_start(args, format);
    // Writing starts on the prefix's NUL, at index 15, which leaves 2033 bytes for the message and
    // its own NUL. Longer messages are cut off.
    std::vsnprintf(buffer + sizeof kPrefix - 1, sizeof buffer - (sizeof kPrefix - 1), format, args);
    va_end(args);
    std::fflush(stdout);
    std::fputs(buffer, stderr);
}

int next_token(PlotInstance *pi)
{
    if (pushed_token != kEmpty) {
        const int token = pushed_token;
        pushed_token = kEmpty;
        return token;
    }
    return yylex(pi);
}

void unget_token(int token)
{
    // The slot holds one token, so each push must be consumed before the next. A second push ends
    // the whole process, not just the pass.
    if (pushed_token != kEmpty) {
        error("Two pushes in a row");
        std::exit(1);
    }
    pushed_token = token;
}

// Consumes the semicolon too. Reading through next_token means a semicolon that was just pushed
// back ends the skip at once, so the following command survives. TOK_STOP does not end the skip,
// though it ends the main loop.
void eat_to_semi(PlotInstance *pi)
{
    int token;
    do {
        token = next_token(pi);
    } while (token != TOK_SEMI && token >= 0);
}

void report_unexpected(int token, const PlotInstance *pi)
{
    error("Unexpected token %d, symbol `%s'\n", token, pi->yytext);
}

// ---------------------------------------------------------------------
// Drawing primitives

void draw_line(PlotInstance *pi)
{
    PdDrawLine(dpy, XtWindow(pi->canvas), gc, shift(pi->last_x, xoffset), shift(pi->last_y, yoffset),
               shift(pi->cur_x, xoffset), shift(pi->cur_y, yoffset));
}

// The previous and current positions are opposite corners, so in a longer list each rectangle
// starts from the corner where the one before it ended.
void draw_rectangle(PlotInstance *pi)
{
    const int x0 = shift(pi->last_x, xoffset);
    const int y0 = shift(pi->last_y, yoffset);
    const int x1 = shift(pi->cur_x, xoffset);
    const int y1 = shift(pi->cur_y, yoffset);
    PdDrawLine(dpy, XtWindow(pi->canvas), gc, x0, y0, x0, y1);
    PdDrawLine(dpy, XtWindow(pi->canvas), gc, x0, y0, x1, y0);
    PdDrawLine(dpy, XtWindow(pi->canvas), gc, x0, y1, x1, y1);
    PdDrawLine(dpy, XtWindow(pi->canvas), gc, x1, y0, x1, y1);
}

void draw_text(PlotInstance *pi, char *text)
{
    const int n = static_cast<int>(std::strlen(text));
    XTextItem item;
    item.chars = text;
    item.nchars = n;
    item.delta = 0;
    item.font = pi->font;
    PdDrawText(dpy, XtWindow(pi->canvas), gc, shift(pi->cur_x, xoffset), shift(pi->cur_y, yoffset), &item, 1);
    const int width = XTextWidth(pi->font_info, text, n);
    // Advances the position past the text, so a second label with no move between continues on the
    // same line.
    pi->cur_x = clamp_to_int(static_cast<long long>(pi->cur_x) + width);
}

// ---------------------------------------------------------------------
// Coordinates and scaling

bool is_number(int token)
{
    return token == TOK_INT || token == TOK_REAL;
}

// The value of the number token just read, as a double.
double number_value(const PlotInstance *pi, int token)
{
    return token == TOK_INT ? static_cast<double>(pi->yylval.i) : static_cast<double>(pi->yylval.f);
}

// Pushes back the token that does not fit and discards the rest of the
// command.
void abandon_command(PlotInstance *pi, int token)
{
    unget_token(token);
    eat_to_semi(pi);
}

// Returns 1 once the position has moved, or 0 when the tokens don't form a pair. On 0 the position
// is unchanged and the command is already consumed through its semicolon: "PU;" ends here without
// moving anything.
int get_coord_pair(PlotInstance *pi)
{
    int token = next_token(pi);
    if (!is_number(token)) {
        abandon_command(pi, token);
        return 0;
    }
    // Copied out now, because the token for y overwrites yylval.
    const double x = number_value(pi, token);

    token = next_token(pi);
    if (token != TOK_COMMA) {
        abandon_command(pi, token);
        return 0;
    }

    token = next_token(pi);
    if (!is_number(token)) {
        abandon_command(pi, token);
        return 0;
    }
    const double y = number_value(pi, token);

    pi->last_x = pi->cur_x;
    pi->last_y = pi->cur_y;
    // Widened so that the subtractions from it below cannot overflow int.
    const long long height = pi->height;
    if (pi->absolute) {
        pi->cur_x = trunc_to_int((x - pi->sc_xmin) * pi->xscale);
        // Plot y grows upward and window y downward, hence the subtraction. With height 500,
        // sc_ymin 0 and yscale 0.5, y = 200 becomes 500 - 100 = 400.
        pi->cur_y = clamp_to_int(height - trunc_to_int((y - pi->sc_ymin) * pi->yscale));
    } else {
        pi->cur_x = trunc_to_int(pi->last_x + x * pi->xscale);
        // Relative moves work on the height above the bottom edge. From last_y 400 in a height of
        // 500 the rise is 100; y = 50 at yscale 0.5 makes it 125, so cur_y is 375.
        const double rise = static_cast<double>(height - pi->last_y);
        pi->cur_y = clamp_to_int(height - trunc_to_int(rise + y * pi->yscale));
    }

    // Rectangle mode takes precedence over the pen: the outline is drawn even with the pen up, and
    // no diagonal line is added.
    if (pi->rect_mode)
        draw_rectangle(pi);
    else if (pi->pen_down)
        draw_line(pi);
    return 1;
}

void coord_list(PlotInstance *pi)
{
    while (get_coord_pair(pi)) {
        const int token = next_token(pi);
        if (token != TOK_COMMA) {
            // The token after the last pair belongs to the main loop. It is usually the semicolon,
            // but in "PA10,10 PD20,20;" it is the PD command.
            unget_token(token);
            return;
        }
    }
}

void scale_coord(PlotInstance *pi)
{
    // Values arrive as xmin, xmax, ymin, ymax. They are collected here first, so a malformed
    // command leaves the old scaling intact.
    double v[4];
    for (int i = 0;; ++i) {
        int token = next_token(pi);
        if (!is_number(token)) {
            abandon_command(pi, token);
            return;
        }
        v[i] = number_value(pi, token);
        if (i == 3)
            break;
        token = next_token(pi);
        if (token != TOK_COMMA) {
            abandon_command(pi, token);
            return;
        }
    }

    pi->sc_xmin = v[0];
    pi->sc_xmax = v[1];
    pi->sc_ymin = v[2];
    pi->sc_ymax = v[3];
    const double width = pi->width;
    const double height = pi->height;
    pi->xscale = width / (pi->sc_xmax - pi->sc_xmin);
    pi->yscale = height / (pi->sc_ymax - pi->sc_ymin);
    // Gives both axes the smaller scale by extending the other axis's range. For a 400 by 200
    // window and ranges 0 to 100, the scales are 4 and 2; sc_xmax becomes 0 + 400 / 2 = 200, and
    // recomputing gives 2 for both.
    if (pi->yscale < pi->xscale)
        pi->sc_xmax = pi->sc_xmin + width / pi->yscale;
    else
        pi->sc_ymax = pi->sc_ymin + height / pi->xscale;
    pi->xscale = width / (pi->sc_xmax - pi->sc_xmin);
    pi->yscale = height / (pi->sc_ymax - pi->sc_ymin);
}

// ---------------------------------------------------------------------
// Line types

constexpr int kSolid = -99;
// clang-format off
constexpr char line_types[7][6] = {
    {1, 15, 0, 0, 0, 0},
    {1, 15, 0, 0, 0, 0},
    {8, 8, 0, 0, 0, 0},
    {12, 4, 0, 0, 0, 0},
    {13, 1, 1, 1, 0, 0},
    {12, 1, 2, 1, 0, 0},
    {9, 1, 2, 1, 2, 1},
};
// clang-format on
constexpr int line_type_elements[7] = {2, 2, 2, 2, 4, 4, 6};

void line_type_change(PlotInstance *pi)
{
    int n;
    const int token = next_token(pi);
    if (token == TOK_INT) {
        // Saved before the next token is read, which may overwrite yylval.
        n = pi->yylval.i;
        const int after = next_token(pi);
        if (after != TOK_SEMI) {
            // Further parameters are reported and dropped, but the line type still takes effect:
            // "LT2,4;" selects type 2.
            report_unexpected(after, pi);
            eat_to_semi(pi);
        }
    } else if (token == TOK_SEMI) {
        n = kSolid;
    } else {
        abandon_command(pi, token);
        return;
    }

    XGCValues values;
    if (n == kSolid) {
        values.line_style = LineSolid;
        PdChangeGC(dpy, gc, GCLineStyle, &values);
    } else if (static_cast<unsigned>(n) <= 6) {
        // The unsigned comparison also rejects negative numbers, so a type outside 0 to 6 leaves
        // the GC as it was.
        values.line_style = LineOnOffDash;
        PdChangeGC(dpy, gc, GCLineStyle, &values);
        // The element count keeps the row's zero padding out of the dash list, since X rejects
        // zero-length dashes. Type 4 passes 13, 1, 1, 1.
        PdSetDashes(dpy, gc, 0, line_types[n], line_type_elements[n]);
    }
}

// ---------------------------------------------------------------------
// The pass

void select_pen(PlotInstance *pi)
{
    if (!pi->is_color)
        return;
    // The index stays within pens because the lexer yields a single digit for this token, or 0
    // when none follows.
    pi->current_pixel = pi->pens[pi->yylval.i].pixel;
    PdSetForeground(dpy, gc, pi->current_pixel);
}

void dispatch(PlotInstance *pi, int token)
{
    switch (token) {
    case TOK_LB:
        // The label shares storage with yylval, so it must be drawn before another token is read.
        draw_text(pi, pi->label);
        break;
    case TOK_SP:
        select_pen(pi);
        break;
    case TOK_SC:
        scale_coord(pi);
        break;
    case TOK_LT:
        line_type_change(pi);
        break;
    case TOK_PA:
        // The mode outlasts this command and governs the coordinates of later PU, PD, EA and RA
        // commands.
        pi->absolute = 1;
        coord_list(pi);
        break;
    case TOK_PR:
        pi->absolute = 0;
        coord_list(pi);
        break;
    case TOK_PU:
        pi->pen_down = 0;
        coord_list(pi);
        break;
    case TOK_PD:
        // Set before the list is read, so the first move already draws: "PU10,10;PD20,20;" gives a
        // line between the two points.
        pi->pen_down = 1;
        coord_list(pi);
        break;
    case TOK_EA:
    case TOK_RA:
        pi->rect_mode = 1;
        coord_list(pi);
        // Reset so that later coordinate lists go back to moves and lines.
        pi->rect_mode = 0;
        break;
    case TOK_SKIPPED:
    case TOK_SEMI:
        break;
    case TOK_INIT:
        initialize_plotter(pi);
        break;
    case TOK_UC:
        eat_to_semi(pi);
        break;
    default:
        // Only a message: the pass carries on with the next token.
        report_unexpected(token, pi);
        break;
    }
}

// Loads the label font for the pass; false, with the message written,
// when it can't be had.
bool load_font(PlotInstance *pi)
{
    pi->font = PdLoadFont(dpy, pi->font_name);
    if (pi->font)
        pi->font_info = PdQueryFont(dpy, pi->font);
    if (!pi->font || !pi->font_info) {
        std::fprintf(stderr, "Could not load font %s\n", pi->font_name);
        return false;
    }
    return true;
}

// A screen pass gives its font back at its end; the printer library has
// no release.
void release_font(PlotInstance *pi)
{
    // Frees the structure and unloads the font together, so both fields are cleared.
    XFreeFont(dpy, pi->font_info);
    pi->font = 0;
    pi->font_info = nullptr;
}

}  // namespace

// Resets position, pen state and coordinate mode only; scaling, pens and font keep their values.
// Position 0, 0 is in window coordinates, the top left corner.
HPGL_EXPORT void initialize_plotter(PlotInstance *pi)
{
    pi->cur_x = pi->cur_y = 0;
    pi->last_x = pi->last_y = 0;
    pi->pen_down = 0;
    pi->absolute = 1;
}

HPGL_EXPORT void yyparse(PlotInstance *pi, EmbedData *data)
{
    lex_begin_pass();
    dpy = data->display;
    const bool printer = PdIsPrinter(dpy) != 0;
    if (printer) {
        xoffset = data->x_offset;
        yoffset = data->y_offset;
        gc = data->gc;
    } else {
        // Set explicitly because the offsets are module-wide and may still hold those of an
        // earlier printer pass.
        xoffset = 0;
        yoffset = 0;
        gc = pi->default_gc;
    }

    pi->font_info = nullptr;
    if (!load_font(pi))
        return;

    // Ends on TOK_STOP as well as TOK_END. TOK_BAD is positive, so an unknown command is reported
    // and the loop continues.
    for (int token = next_token(pi); token >= 1; token = next_token(pi))
        dispatch(pi, token);

    if (!printer)
        release_font(pi);
}
