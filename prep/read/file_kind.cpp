#include "file_kind.h"

namespace prep {

namespace {

struct Signature {
    std::string_view head;
    std::string_view what;
};

// Signatures no HP-GL, HP-GL/2 or PCL file begins with: a plot begins
// with a mnemonic, a separator, a control byte or an escape sequence.
constexpr Signature kSignatures[] = {
    {{"\x89PNG\r\n\x1a\n", 8}, "a PNG image"},
    {"%PDF-", "a PDF document"},
    {"%!PS", "a PostScript document"},
    {{"\xff\xd8\xff", 3}, "a JPEG image"},
    {"GIF87a", "a GIF image"},
    {"GIF89a", "a GIF image"},
    {{"II*\0", 4}, "a TIFF image"},
    {{"MM\0*", 4}, "a TIFF image"},
    {{"PK\x03\x04", 4}, "a zip archive"},
    {{"\x1f\x8b", 2}, "gzip data"},
    {"\x7f"
     "ELF",
     "a program (ELF)"},
    {"#FIG ", "an xfig drawing"},
    {"<?xml", "an XML document"},
    {"<svg", "an SVG image"},
};

}  // namespace

std::string_view foreign_format(std::string_view head)
{
    for (const Signature &s : kSignatures)
        if (head.substr(0, s.head.size()) == s.head)
            return s.what;
    return {};
}

}  // namespace prep
