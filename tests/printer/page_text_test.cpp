// The text of printed pages, read back by the programs people take text
// from: a plot's labels are found and copied as the characters the plot
// has, in every format that carries text (PNG does not) and with every
// kind of font the printer uses (a standard PostScript font, a font of
// its own).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

namespace {

// Every printable Latin-1 character a plot's label can hold: ASCII's 33 to
// 126 and 161 to 254 but the soft hyphen (173), which is no printed
// character (255 is the end of a plot's input).
std::string printable_latin1()
{
    std::string text;
    for (int c = 33; c < 255; ++c)
        if (c < 127 || (c > 160 && c != 173))
            text.push_back(static_cast<char>(c));
    return text;
}

std::string utf8_of_latin1(const std::string &latin1)
{
    std::string out;
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The text without its white space (spaces, line and page breaks), which
// the readers lay out each in its own way.
std::string without_spaces(const std::string &text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            out.push_back(c);
    return out;
}

// A plot of the characters in labels of 16, one under the other, from the
// top of the window down (a label ends at its line's end).
std::string plot_of(const std::string &chars)
{
    std::string plot = "IN;SP1;\n";
    int y = 20000;
    for (std::size_t at = 0; at < chars.size(); at += 16, y -= 1500)
        plot += "PU1000," + std::to_string(y) + ";LB" + chars.substr(at, 16) + "\n";
    return plot;
}

struct Reader {
    const char *name;
    const char *format;
    std::vector<std::string> argv;  // the page's path follows
};

const Reader kReaders[] = {
    {"PsByGhostscript", "ps", {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-"}},
    {"EpsByGhostscript", "eps", {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-"}},
    {"PdfByPoppler", "pdf", {"pdftotext", "-enc", "UTF-8"}},
    {"PdfByMupdf", "pdf", {"mutool", "draw", "-q", "-F", "txt", "-o", "-"}},
    {"PdfByPdfminer", "pdf", {"pdf2txt"}},
    // The text of an SVG page's text elements, as an XML parser reads it.
    {"SvgByXmlParser",
     "svg",
     {"python3", "-c",
      "import sys, xml.etree.ElementTree as tree\n"
      "page = tree.parse(sys.argv[1])\n"
      "sys.stdout.buffer.write(''.join(t.text or '' for t in "
      "page.iter('{http://www.w3.org/2000/svg}text')).encode())\n"}},
};

// The label fonts: the default one, which prints in a standard PostScript
// font, and a fixed one, which prints in a font of the page's own.
const char *const kFonts[] = {"", "fixed"};

class PageText : public ::testing::TestWithParam<std::tuple<Reader, const char *>> {};

TEST_P(PageText, IsThePlotsCharacters)
{
    const auto &[reader, font] = GetParam();
    const std::string chars = printable_latin1();
    const std::string plot = write_file(std::string("latin1-") + reader.name + font + ".hpgl", plot_of(chars));
    const std::string page = scratch_path(std::string("latin1-") + reader.name + font + "." + reader.format);
    const std::string author = *font ? plot + ";;" + font : plot;
    const Outcome printed = hpglview({"--size", "400x300", "--print", page, author});
    ASSERT_EQ(printed.status, 0) << printed.err;
    std::vector<std::string> argv = reader.argv;
    argv.push_back(page);
    if (std::string(reader.name) == "PdfByPoppler")
        argv.push_back("-");
    const Outcome read = run_program(argv);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(without_spaces(read.out), utf8_of_latin1(chars));
}

INSTANTIATE_TEST_SUITE_P(Readers, PageText,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kFonts)),
                         [](const auto &info) {
                             const char *font = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + (*font ? "Fixed" : "Default");
                         });

}  // namespace
