// Arbitrary author data through MSG_CREATE. The record's file name, label
// font and pens are checked against an independent splitting of the same
// text: fields cut at ';', the first word of each (blanks are space, tab
// and newline), names cut to 255 characters; the second field names the
// colour file (relative names resolve in an empty scratch directory that
// holds only "pens"), the third the font.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

std::string first_word(std::string_view field)
{
    size_t i = 0;
    while (i < field.size() && blank(field[i]))
        ++i;
    size_t j = i;
    while (j < field.size() && !blank(field[j]))
        ++j;
    return std::string(field.substr(i, j - i));
}

std::string name_of(const std::string &word)
{
    return word.substr(0, 255);
}

fuzz::Record *window = nullptr;
constexpr const char *kDefaultFont = "-adobe-helvetica-medium-r-normal--12-120-*-*-*-*-iso8859-1";
unsigned long gold_pixel = 0;   // pen 2 as "pens" gives it
unsigned long green_pixel = 0;  // pen 2 by default

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    const char pens[] = "2 gold\n";
    fuzz::write_file("pens", pens, sizeof pens - 1);
    window = fuzz::new_window(400, 300);
    fuzz::create(window, "x;pens");
    gold_pixel = fuzz::instance(window)->pens[2].pixel;
    fuzz::destroy(window);
    fuzz::create(window, "x");
    green_pixel = fuzz::instance(window)->pens[2].pixel;
    fuzz::destroy(window);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Author data is a C string; '/' is kept out, so that the colour file
    // it names is never a file outside the scratch directory.
    std::string author(reinterpret_cast<const char *>(data), size);
    author = author.c_str();
    for (char &c : author)
        if (c == '/')
            c = '_';

    std::vector<std::string_view> fields;
    std::string_view rest = author;
    for (;;) {
        const size_t semi = rest.find(';');
        fields.push_back(rest.substr(0, semi));
        if (semi == std::string_view::npos)
            break;
        rest.remove_prefix(semi + 1);
    }
    const std::string file = name_of(first_word(fields[0]));
    const bool colours_named = fields.size() > 1;
    const std::string colours = colours_named ? first_word(fields[1]) : std::string();
    const std::string font = fields.size() > 2 ? name_of(first_word(fields[2])) : std::string();

    fuzz::create(window, author);
    const PlotInstance *pi = fuzz::instance(window);
    if (!pi)
        fuzz::fail("no record after MSG_CREATE");
    if (file != pi->file_name || pi->file_name[kNameSize - 1] != '\0')
        fuzz::fail("a file name that is not the first word of the first field");
    if ((font.empty() ? std::string(kDefaultFont) : font) != pi->font_name || pi->font_name[kNameSize - 1] != '\0')
        fuzz::fail("a label font that is neither the third field's first word nor the default");
    const unsigned long pen2 = colours_named && colours == "pens" ? gold_pixel : green_pixel;
    if (pi->pens[2].pixel != pen2)
        fuzz::fail("pens that are not those of the colour file the second field names");
    fuzz::destroy(window);
    return 0;
}
