// The names of the Latin-1 characters' glyphs, as PostScript and PDF
// readers map them back to the characters (the Adobe Glyph List): the
// labels' bytes are Latin-1, and a font that names its glyphs so is
// read back as the plot's text. ASCII's hyphen, quote and grave are
// `hyphen`, `quotesingle` and `grave`: PostScript's own ISOLatin1Encoding
// has a minus sign and curly quotes in those places.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_GLYPH_NAMES_H
#define HPGL_VIEWER_SERVICES_PRINTER_GLYPH_NAMES_H

#include <array>

// The glyph name of each byte, empty for the control characters, which
// have none.
// clang-format off
constexpr std::array<const char *, 256> kLatin1GlyphNames{
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "nbspace", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "sfthyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};
// clang-format on

// The name a byte has in our own fonts: unique per byte, so that a glyph
// of the no-break space or the soft hyphen may differ from the space's
// and the hyphen's.
constexpr const char *latin1_glyph_name(unsigned c)
{
    return c < 256 ? kLatin1GlyphNames[c] : "";
}

// The name a byte has in a standard font re-encoded for Latin-1: those
// fonts draw the no-break space as a space and the soft hyphen as a
// hyphen, as ISOLatin1Encoding has them; .notdef where there is none.
constexpr const char *standard_glyph_name(unsigned c)
{
    if (c == 0xa0)
        return "space";
    if (c == 0xad)
        return "hyphen";
    const char *name = latin1_glyph_name(c);
    return *name ? name : ".notdef";
}

// The character a byte stands for, 0 for a control character.
constexpr unsigned latin1_character(unsigned c)
{
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < 0x100) ? c : 0;
}

#endif
