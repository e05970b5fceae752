// The printer's fonts against the X fonts they stand for: a character-cell
// or monospaced X font prints in a monospaced face whose glyphs fill its
// cells, a proportional one in a proportional face. The face is asked of
// FreeType, which reads it from the font file.

#include <gtest/gtest.h>

#include <cairo-ft.h>

#include <string>

#include "viewer/services/printer/printer_fonts.h"
#include "xenv.h"

namespace {

// Whether the face of a printer font is monospaced, as its font file says.
bool face_is_monospaced(const PrinterFont &f)
{
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, f.pixel_size, f.pixel_size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_scaled_font_t *scaled = cairo_scaled_font_create(f.face, &size, &identity, options);
    cairo_font_options_destroy(options);
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    const bool fixed = face && FT_IS_FIXED_WIDTH(face);
    cairo_ft_scaled_font_unlock_face(scaled);
    cairo_scaled_font_destroy(scaled);
    return fixed;
}

struct LabelFont {
    const char *name;  // the test's
    const char *x_font;
    bool monospaced;
};

const LabelFont kLabelFonts[] = {
    {"FixedAlias", "fixed", true},
    {"MiscFixed", "-misc-fixed-medium-r-normal--10-*-*-*-c-*-iso8859-1", true},
    {"MiscFixedBold", "-misc-fixed-bold-r-normal--13-*-*-*-c-*-iso8859-1", true},
    {"Courier", "-adobe-courier-medium-r-normal--14-*-*-*-m-*-iso8859-1", true},
    {"Helvetica", "-adobe-helvetica-medium-r-normal--12-*-*-*-p-*-iso8859-1", false},
    {"Times", "-adobe-times-bold-i-normal--14-*-*-*-p-*-iso8859-1", false},
};

class PrinterFace : public ::testing::TestWithParam<LabelFont> {};

TEST_P(PrinterFace, FollowsTheXFontsSpacing)
{
    const LabelFont &c = GetParam();
    Display *dpy = xenv::open_display("DISPLAY");
    {
        PrinterFonts fonts(dpy);
        const Font id = fonts.load(c.x_font);
        ASSERT_NE(id, 0u) << c.x_font << " is not on the server";
        ASSERT_NE(fonts.query(id), nullptr);
        const PrinterFont *f = fonts.find(id);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->face, nullptr) << "no outline face";
        EXPECT_EQ(face_is_monospaced(*f), c.monospaced) << c.x_font << " prints in " << f->family;
        if (c.monospaced) {
            // Each glyph's ink lies within its cell (a pixel of slack for
            // its rounding), as on the screen.
            for (int ch = 0x21; ch < 0x7f; ++ch) {
                const GlyphShape &g = f->shapes[static_cast<std::size_t>(ch)];
                if (g.outline.empty())
                    continue;
                EXPECT_GE(g.left, -1) << static_cast<char>(ch);
                EXPECT_LE(g.right, g.advance + 1) << static_cast<char>(ch) << " of " << f->family;
            }
            EXPECT_GT(f->shapes['M'].right - f->shapes['M'].left, f->shapes['M'].advance / 2) << "M fills its cell";
        }
    }
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(XFonts, PrinterFace, ::testing::ValuesIn(kLabelFonts),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
