// The HP-GL module's frame: the entry procedure the viewer calls, the
// per-window record, the author data and label font, the pen colours and
// the rendering pass run at every expose and render request.

#include <Xm/DrawingA.h>
#include <Xm/Xm.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "baggage.h"
#include "hpgl.h"

namespace {

// ---------------------------------------------------------------------
// Pen colours

struct NamedColor {
    const char *name;
    unsigned short red, green, blue;
};

constexpr unsigned short kFull = 65535;

constexpr NamedColor kDefaultPens[kPenCount] = {
    {"black", 0, 0, 0},
    {"red", kFull, 0, 0},
    {"green", 0, kFull, 0},
    {"blue", 0, 0, kFull},
    {"cyan", 0, kFull, kFull},
    {"magenta", kFull, 0, kFull},
    {"yellow", kFull, kFull, 0},
    {"white", kFull, kFull, kFull},
    {"white", kFull, kFull, kFull},
    {"white", kFull, kFull, kFull},
};

// The names a colour file may use, in the order they are compared.
constexpr NamedColor kColorNames[] = {
    {"black", 0, 0, 0},
    {"red", kFull, 0, 0},
    {"gold", 61500, 36750, 25000},
    {"firebrick", 42600, 10500, 10500},
    {"maroon", 42600, 10500, 32100},
    {"orange", 61200, 15000, 15000},
    {"pink", 56400, 42900, 42900},
    {"turquoise", 51900, kFull, kFull},
    {"violet", 23700, 14100, 23700},
    {"green", 0, kFull, 0},
    {"blue", 0, 0, kFull},
    {"yellow", kFull, kFull, 0},
    {"cyan", 0, kFull, kFull},
    {"magenta", kFull, 0, kFull},
    {"white", kFull, kFull, kFull},
};

void set_rgb(XColor &pen, const NamedColor &color)
{
    pen.red = color.red;
    pen.green = color.green;
    pen.blue = color.blue;
}

// Colours pens 1 to 8 from a colour file entry. A pen number outside
// that range is reported and the entry ignored.
void assign_color(PlotInstance *pi, int pen, const char *name)
{
    if (pen < 1 || pen > 8) {
        std::fputs("pen numbers must be 1 to 8.\n", stderr);
        return;
    }
    for (const NamedColor &color : kColorNames) {
        if (std::strcmp(name, color.name) == 0) {
            set_rgb(pi->pens[pen], color);
            return;
        }
    }
    std::fprintf(stderr, "Color %s not supported, using white.\n", name);
    pi->pens[pen].red = pi->pens[pen].green = pi->pens[pen].blue = kFull;
}

constexpr bool is_scan_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int skip_scan_space(FILE *f)
{
    int c;
    do {
        c = getc(f);
    } while (is_scan_space(c));
    return c;
}

// Reads the rest of a word whose first character is c.
std::string read_word(FILE *f, int c)
{
    std::string word;
    for (; c != EOF && !is_scan_space(c); c = getc(f))
        word.push_back(static_cast<char>(c));
    if (c != EOF)
        ungetc(c, f);
    return word;
}

// One "%d" conversion: blanks, an optional sign, decimal digits. Returns
// false when no digit follows; the sign, if any, stays consumed. Values
// beyond int saturate.
bool scan_int(FILE *f, int &value, bool &at_end)
{
    int c = skip_scan_space(f);
    at_end = c == EOF;
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = getc(f);
    }
    if (c < '0' || c > '9') {
        if (c != EOF)
            ungetc(c, f);
        return false;
    }
    long long v = 0;
    for (; c >= '0' && c <= '9'; c = getc(f)) {
        if (v <= INT_MAX)
            v = v * 10 + (c - '0');
    }
    if (c != EOF)
        ungetc(c, f);
    if (negative)
        v = -v;
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

// Drops the rest of a word whose first character is c.
void skip_word(FILE *f, int c)
{
    while (c != EOF && !is_scan_space(c))
        c = getc(f);
    if (c != EOF)
        ungetc(c, f);
}

// Opens a file the module reads, the colour file or a plot file, as a
// stdio stream. Only a regular file is read: a device or a pipe named
// there would keep the caller waiting in the open or reading for ever,
// so it is a file that can't be opened, and so is a directory.
FILE *open_regular_file(const char *path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, "r");
    if (!f)
        close(fd);
    return f;
}

// Reads "%d %s" entries until the end of the file. A word where a pen
// number belongs is dropped; a pen number with no name after it ends
// the file.
void read_color_file(PlotInstance *pi, const std::string &path)
{
    FILE *f = open_regular_file(path.c_str());
    if (!f)
        return;
    for (;;) {
        int pen = 0;
        bool at_end = false;
        if (!scan_int(f, pen, at_end)) {
            if (at_end)
                break;
            int c = getc(f);
            if (c == EOF)
                break;
            skip_word(f, c);
            continue;
        }
        const int c = skip_scan_space(f);
        if (c == EOF)
            break;
        assign_color(pi, pen, read_word(f, c).c_str());
    }
    std::fclose(f);
}

// Gives back the cells of the first count pens, less one allocation of
// the pixel `keep` if a pen holds it; true when one was kept.
bool free_pen_colors(PlotInstance *pi, int count, std::optional<unsigned long> keep = std::nullopt)
{
    unsigned long pixels[kPenCount];
    int n = 0;
    bool kept = false;
    for (int i = 0; i < count; ++i) {
        if (keep && !kept && pi->pens[i].pixel == *keep)
            kept = true;
        else
            pixels[n++] = pi->pens[i].pixel;
    }
    if (n > 0)
        XFreeColors(pi->display, XDefaultColormap(pi->display, XDefaultScreen(pi->display)), pixels, n, 0);
    return kept;
}

// The one allocation the module keeps for the screen's shared default GC
// after the plot that set its foreground was destroyed (see destroy). It
// is one for the whole module, never one per destroyed plot: the server
// counts every allocation of a cell, and a count that only grows would
// at last overflow there.
struct KeptCell {
    Display *display = nullptr;
    unsigned long pixel = 0;
};
KeptCell kept_cell;

// A display that is closed takes its cells with it.
int forget_kept_cell(Display *display, XExtCodes *)
{
    if (kept_cell.display == display)
        kept_cell = {};
    return 0;
}

// Keeps the allocation of pixel that a destroyed plot held, in place of
// the one kept before, which the shared GC no longer draws in.
void keep_cell(Display *display, unsigned long pixel)
{
    if (kept_cell.display == display) {
        XFreeColors(display, XDefaultColormap(display, XDefaultScreen(display)), &kept_cell.pixel, 1, 0);
    } else {
        on_display_close(display, forget_kept_cell);
    }
    kept_cell = {display, pixel};
}

// Allocates the ten pens, pen 0 first; false after the first that can't
// be had, with the pens before it still allocated.
bool allocate_pen_colors(PlotInstance *pi, int &allocated)
{
    const Colormap cmap = XDefaultColormap(pi->display, XDefaultScreen(pi->display));
    for (allocated = 0; allocated < kPenCount; ++allocated) {
        if (!XAllocColor(pi->display, cmap, &pi->pens[allocated])) {
            std::fputs("Ran out of colormap entries!", stderr);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------
// The record

PlotInstance *CreateInstance(std::string &color_path)
{
    auto *pi = reinterpret_cast<PlotInstance *>(XtCalloc(1, sizeof(PlotInstance)));
    if (!pi)
        return nullptr;
    const char *home = std::getenv("HOME");
    color_path = home ? std::string(home) + "/.hpcolors" : std::string(".hpcolors");
    for (int i = 0; i < kPenCount; ++i)
        set_rgb(pi->pens[i], kDefaultPens[i]);
    return pi;
}

void FreeInstance(PlotInstance *pi)
{
    XtDestroyWidget(pi->canvas);
    XtFree(reinterpret_cast<char *>(pi));
}

PlotInstance *find_instance(Widget w)
{
    XtPointer user_data = nullptr;
    XtVaGetValues(w, XmNuserData, &user_data, nullptr);
    return static_cast<PlotInstance *>(user_data);
}

// ---------------------------------------------------------------------
// Author data

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

char *SkipWhite(char *s)
{
    if (!s)
        return nullptr;
    while (is_blank(*s))
        ++s;
    return s;
}

char *SkipToWhite(char *s)
{
    if (!s)
        return nullptr;
    while (*s && !is_blank(*s))
        ++s;
    return s;
}

// The first word of a field, cut off in place.
char *first_word(char *field)
{
    char *word = SkipWhite(field);
    *SkipToWhite(word) = '\0';
    return word;
}

// Cuts s at its first ';' and returns the text after it, or null when
// there is none.
char *cut_at_semicolon(char *s)
{
    char *semi = std::strchr(s, ';');
    if (!semi)
        return nullptr;
    *semi = '\0';
    return semi + 1;
}

// Copies at most 255 characters and fills the rest of the name with NUL;
// the last byte stays 0.
void copy_name(char (&name)[kNameSize], const char *word)
{
    std::strncpy(name, word, kNameSize - 1);
}

void ParseAuthorData(PlotInstance *pi, const char *author_data, std::string &color_path, int &font_given)
{
    std::string copy = author_data ? author_data : "";
    char *text = copy.data();

    char *rest = cut_at_semicolon(text);
    copy_name(pi->file_name, first_word(text));
    if (!rest)
        return;

    char *field = rest;
    rest = cut_at_semicolon(field);
    color_path = first_word(field);
    if (!rest)
        return;

    cut_at_semicolon(rest);
    copy_name(pi->font_name, first_word(rest));
    if (pi->font_name[0] != '\0')
        font_given = 1;
}

void get_text_font(PlotInstance *pi)
{
    const int side = pi->width < pi->height ? pi->width : pi->height;
    const char *name;
    if (side < 200)
        name = "-adobe-helvetica-medium-r-normal--10-100-*-*-*-*-iso8859-1";
    else if (side < 700)
        name = "-adobe-helvetica-medium-r-normal--12-120-*-*-*-*-iso8859-1";
    else if (side < 800)
        name = "-adobe-helvetica-medium-r-normal--14-140-*-*-*-*-iso8859-1";
    else
        name = "-adobe-helvetica-medium-r-normal--18-180-*-*-*-*-iso8859-1";
    copy_name(pi->font_name, name);
}

// ---------------------------------------------------------------------
// The rendering pass

// Closes the pass's source however the interpreter ends.
struct OpenSource {
    PlotInstance *pi;
    ~OpenSource()
    {
        if (pi->baggage)
            QvBaggageClose(pi->baggage);
        else if (pi->fp)
            std::fclose(pi->fp);
        pi->baggage = nullptr;
        pi->fp = nullptr;
    }
};

bool open_source(PlotInstance *pi, EmbedData *data)
{
    if (pi->file_name[0] == '!') {
        const char *name = pi->file_name + 1;
        pi->baggage = QvBaggageOpen(data->help_file, name, "r");
        if (!pi->baggage) {
            std::fprintf(stderr, "Could not open baggage file \"%s\" for read access.\n", name);
            return false;
        }
    } else {
        pi->fp = open_regular_file(pi->file_name);
        if (!pi->fp) {
            std::fprintf(stderr, "Could not open file \"%s\" for read access.\n", pi->file_name);
            return false;
        }
    }
    return true;
}

void draw_plot(Widget w, XtPointer client_data, XtPointer)
{
    PlotInstance *pi = find_instance(XtParent(w));
    if (!pi)
        return;
    auto *data = static_cast<EmbedData *>(client_data);
    if (!open_source(pi, data))
        return;
    OpenSource source{pi};
    initialize_plotter(pi);
    yyparse(pi, data);
}

// ---------------------------------------------------------------------
// Messages

void create(Widget w, EmbedData *data)
{
    std::string color_path;
    int font_given = 0;
    PlotInstance *pi = CreateInstance(color_path);
    if (!pi)
        return;
    ParseAuthorData(pi, data->author_data, color_path, font_given);
    pi->width = data->width;
    pi->height = data->height;
    read_color_file(pi, color_path);

    pi->sc_xmin = 0;
    pi->sc_xmax = 33000;
    pi->sc_ymin = 0;
    pi->sc_ymax = 21450;
    pi->xscale = pi->width / (pi->sc_xmax - pi->sc_xmin);
    pi->yscale = pi->height / (pi->sc_ymax - pi->sc_ymin);

    pi->display = XtDisplay(w);
    const int screen = XDefaultScreen(pi->display);
    pi->is_color = DefaultVisual(pi->display, screen)->map_entries >= 3 ? 1 : 0;

    if (pi->is_color) {
        int allocated = 0;
        if (!allocate_pen_colors(pi, allocated)) {
            free_pen_colors(pi, allocated);
            XtFree(reinterpret_cast<char *>(pi));
            return;
        }
    }

    pi->default_gc = XDefaultGC(pi->display, screen);
    XSetForeground(pi->display, pi->default_gc, WhitePixel(pi->display, screen));
    XSetBackground(pi->display, pi->default_gc, BlackPixel(pi->display, screen));

    pi->canvas = XmCreateDrawingArea(w, const_cast<char *>("HPGL_Canvas"), nullptr, 0);
    // A resource and its value a line.
    // clang-format off
    XtVaSetValues(pi->canvas,
                  XtNbackground, WhitePixel(pi->display, screen),
                  XmNresizePolicy, XmRESIZE_NONE,
                  XmNtopAttachment, XmATTACH_FORM,
                  XmNbottomAttachment, XmATTACH_FORM,
                  XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM,
                  nullptr);
    // clang-format on
    XtVaSetValues(w, XmNuserData, pi, nullptr);
    if (!font_given)
        get_text_font(pi);
    XtManageChild(pi->canvas);
    XtAddCallback(pi->canvas, XmNexposeCallback, draw_plot, data);
}

void destroy(Widget w)
{
    PlotInstance *pi = find_instance(w);
    if (!pi)
        return;
    XtVaSetValues(w, XmNuserData, nullptr, nullptr);
    if (pi->is_color) {
        // The screen's default GC outlives the record and may still draw
        // in one of its pens: that cell is kept, so that no other client
        // can take it and change the colour a later plot draws in. When
        // the module keeps that very cell already, the record's own
        // allocation goes back with the rest.
        XGCValues gcv;
        std::optional<unsigned long> in_use;
        if (XGetGCValues(pi->display, pi->default_gc, GCForeground, &gcv) &&
            !(kept_cell.display == pi->display && kept_cell.pixel == gcv.foreground))
            in_use = gcv.foreground;
        if (free_pen_colors(pi, kPenCount, in_use))
            keep_cell(pi->display, *in_use);
    }
    FreeInstance(pi);
}

}  // namespace

HPGL_EXPORT void HPGL_Proc(Widget w, EmbedData *data, int message, int *reply)
{
    switch (message) {
    case MSG_CREATE:
        create(w, data);
        break;
    case MSG_DESTROY:
        destroy(w);
        break;
    case MSG_QUERY_SIZE:
        if (PlotInstance *pi = find_instance(w)) {
            reply[0] = pi->width;
            reply[1] = pi->height;
        }
        break;
    case MSG_QUERY_AUX:
        reply[2] = 0;
        break;
    case MSG_RENDER:
        if (PlotInstance *pi = find_instance(w))
            draw_plot(pi->canvas, data, nullptr);
        break;
    default:
        break;
    }
}
