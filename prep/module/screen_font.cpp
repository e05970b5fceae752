#include "screen_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace prep {

namespace {

// Helvetica's advance widths, thousandths of the em, for the bytes 32 to 126.
constexpr short kAscii[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  //  !"#$%&'()*+,-./
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0-9 :;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @A-O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P-Z [\]^_
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `a-o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p-z {|}~
};

// The upper half (160 to 255): most letters are as wide as their base letter.
constexpr short kLatin1[96] = {
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333, 400, 584, 333,  333,
    333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611, 667, 667, 667, 667, 667, 667, 1000, 722,
    667, 667, 667, 667, 278, 278, 278, 278, 722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722,  722,
    722, 667, 667, 611, 556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278,  278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

// Where the X server finds the module's label fonts (xfonts-75dpi).
constexpr const char *kFontFolder = "/usr/share/fonts/X11/75dpi/";

// The advance of every ISO 8859-1 character in the bitmap font of this
// pixel size, read with FreeType; empty if the font is not installed.
struct BitmapWidths {
    bool loaded = false;
    std::array<short, 256> advance{};
};

BitmapWidths read_bitmap_widths(int pixels)
{
    BitmapWidths b;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return b;
    FT_Face face = nullptr;
    const std::string path = kFontFolder + std::string("helvR") + std::to_string(pixels) + "-ISO8859-1.pcf.gz";
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            b.loaded = true;
            for (int c = 0; c < 256 && b.loaded; ++c) {
                const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
                if (glyph == 0)
                    continue;  // not in the font: the estimate stands in
                if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0)
                    b.loaded = false;
                else
                    b.advance[c] = static_cast<short>(face->glyph->advance.x >> 6);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return b;
}

const BitmapWidths &bitmap_widths(int pixels)
{
    static std::map<int, BitmapWidths> fonts;
    const auto it = fonts.find(pixels);
    if (it != fonts.end())
        return it->second;
    return fonts[pixels] = read_bitmap_widths(pixels);
}

}  // namespace

int outline_width(unsigned char b)
{
    if (b >= 32 && b <= 126)
        return kAscii[b - 32];
    if (b >= 160)
        return kLatin1[b - 160];
    return 556;
}

double ScreenFont::width(std::string_view text) const
{
    const BitmapWidths &bitmap = bitmap_widths(pixels);
    double w = 0;
    for (const char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (bitmap.loaded && bitmap.advance[b] > 0) {
            w += bitmap.advance[b];
            continue;
        }
        // A bitmap font rounds each character to whole pixels.
        w += std::round(outline_width(b) * pixels / 1000.0);
    }
    return w;
}

ScreenFont screen_font(int width, int height)
{
    const int side = std::min(width, height);
    if (side < 200)
        return {10};
    if (side < 700)
        return {12};
    if (side < 800)
        return {14};
    return {18};
}

}  // namespace prep
