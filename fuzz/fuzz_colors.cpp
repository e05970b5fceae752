// Arbitrary bytes as the colour file named by the author data, read by
// MSG_CREATE. The pens the record ends up with are checked against an
// independent reading of the same bytes: "%d %s" entries, a word where a
// number belongs dropped, a number with no name after it ending the
// file, pens 1 to 8 only, unknown names white. On the TrueColor server
// the pixel of a colour follows from its 16-bit components.

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"

namespace {

struct Rgb {
    unsigned short red, green, blue;
};

constexpr unsigned short kFull = 65535;

const struct {
    const char *name;
    Rgb rgb;
} kNames[] = {
    {"black", {0, 0, 0}},
    {"red", {kFull, 0, 0}},
    {"gold", {61500, 36750, 25000}},
    {"firebrick", {42600, 10500, 10500}},
    {"maroon", {42600, 10500, 32100}},
    {"orange", {61200, 15000, 15000}},
    {"pink", {56400, 42900, 42900}},
    {"turquoise", {51900, kFull, kFull}},
    {"violet", {23700, 14100, 23700}},
    {"green", {0, kFull, 0}},
    {"blue", {0, 0, kFull}},
    {"yellow", {kFull, kFull, 0}},
    {"cyan", {0, kFull, kFull}},
    {"magenta", {kFull, 0, kFull}},
    {"white", {kFull, kFull, kFull}},
};

const Rgb kDefaults[10] = {
    {0, 0, 0},         {kFull, 0, 0},     {0, kFull, 0},         {0, 0, kFull},         {0, kFull, kFull},
    {kFull, 0, kFull}, {kFull, kFull, 0}, {kFull, kFull, kFull}, {kFull, kFull, kFull}, {kFull, kFull, kFull},
};

bool space(uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool digit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

void expected_pens(const uint8_t *p, size_t size, Rgb (&pens)[10])
{
    std::memcpy(pens, kDefaults, sizeof pens);
    size_t i = 0;
    for (;;) {
        while (i < size && space(p[i]))
            ++i;
        if (i == size)
            return;
        bool negative = false;
        if (p[i] == '-' || p[i] == '+')
            negative = p[i++] == '-';
        if (i == size)
            return;
        if (!digit(p[i])) {
            const uint8_t c = p[i++];
            if (!space(c))
                while (i < size && !space(p[i]))
                    ++i;
            continue;
        }
        long long v = 0;
        for (; i < size && digit(p[i]); ++i)
            if (v <= INT_MAX)
                v = v * 10 + (p[i] - '0');
        if (negative)
            v = -v;
        while (i < size && space(p[i]))
            ++i;
        if (i == size)
            return;
        const size_t start = i;
        while (i < size && !space(p[i]))
            ++i;
        if (v < 1 || v > 8)
            continue;
        // The name ends at its first NUL, as a C string does.
        std::string name(reinterpret_cast<const char *>(p + start), i - start);
        name = name.c_str();
        pens[v] = {kFull, kFull, kFull};
        for (const auto &n : kNames)
            if (name == n.name) {
                pens[v] = n.rgb;
                break;
            }
    }
}

unsigned long truecolor_pixel(const Rgb &c)
{
    return static_cast<unsigned long>(c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8);
}

fuzz::Record *window = nullptr;
bool truecolor = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    window = fuzz::new_window(400, 300);
    const Visual *v = DefaultVisual(window->data.display, DefaultScreen(window->data.display));
    truecolor = v->c_class == TrueColor && v->red_mask == 0xff0000 && v->green_mask == 0xff00 && v->blue_mask == 0xff;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::write_file("colors", data, size);
    fuzz::create(window, "plot.hpgl;" + path);
    const PlotInstance *pi = fuzz::instance(window);
    if (!pi)
        fuzz::fail("no record after MSG_CREATE");
    if (truecolor) {
        Rgb pens[10];
        expected_pens(data, size, pens);
        for (int i = 0; i < 10; ++i)
            if (pi->pens[i].pixel != truecolor_pixel(pens[i]))
                fuzz::fail("a pen colour that the colour file does not give");
    }
    fuzz::destroy(window);
    if (fuzz::instance(window))
        fuzz::fail("a record left after MSG_DESTROY");
    return 0;
}
