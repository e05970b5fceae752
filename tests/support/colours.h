// The colours of the pen colour file's names and of the default pens, as
// the tests expect them, and the pixel the 24-bit TrueColor test server
// gives a colour.
#ifndef HPGL_TESTS_COLOURS_H
#define HPGL_TESTS_COLOURS_H

#include <cstdlib>
#include <ostream>
#include <string_view>

namespace colours {

struct Rgb {
    unsigned short r, g, b;  // 65535 = full
    bool operator==(const Rgb &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << c.r << "/" << c.g << "/" << c.b;
}

struct Named {
    const char *name;
    Rgb rgb;
};

// How a test framework prints a name of the table.
inline void PrintTo(const Named &c, std::ostream *os)
{
    *os << c.name;
}

// The fifteen names a colour file may use.
inline constexpr Named kNames[] = {
    {"black", {0, 0, 0}},
    {"red", {65535, 0, 0}},
    {"gold", {61500, 36750, 25000}},
    {"firebrick", {42600, 10500, 10500}},
    {"maroon", {42600, 10500, 32100}},
    {"orange", {61200, 15000, 15000}},
    {"pink", {56400, 42900, 42900}},
    {"turquoise", {51900, 65535, 65535}},
    {"violet", {23700, 14100, 23700}},
    {"green", {0, 65535, 0}},
    {"blue", {0, 0, 65535}},
    {"yellow", {65535, 65535, 0}},
    {"cyan", {0, 65535, 65535}},
    {"magenta", {65535, 0, 65535}},
    {"white", {65535, 65535, 65535}},
};

// The colour of a name of the table; aborts for any other.
inline const Rgb &named(std::string_view name)
{
    for (const Named &c : kNames)
        if (name == c.name)
            return c.rgb;
    std::abort();
}

// Pens 0 to 9 of a new record: black, red, green, blue, cyan, magenta,
// yellow, white, white, white.
inline constexpr Rgb kDefaultPens[10] = {
    {0, 0, 0},         {65535, 0, 0},     {0, 65535, 0},         {0, 0, 65535},         {0, 65535, 65535},
    {65535, 0, 65535}, {65535, 65535, 0}, {65535, 65535, 65535}, {65535, 65535, 65535}, {65535, 65535, 65535},
};

// The pixel the 24-bit TrueColor test server gives a colour.
constexpr unsigned long truecolor_pixel(const Rgb &c)
{
    return static_cast<unsigned long>(c.r >> 8) << 16 | static_cast<unsigned long>(c.g >> 8) << 8 |
           static_cast<unsigned long>(c.b >> 8);
}

}  // namespace colours

#endif
