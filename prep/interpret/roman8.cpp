// Roman-8 to ISO 8859-1 through the C library's iconv, one byte at a time:
// the table is made once, on first use.

#include "roman8.h"

#include <iconv.h>

#include <array>

namespace prep {
namespace {

using Table = std::array<char, 128>;  // bytes 0x80 to 0xFF

Table make_table()
{
    Table t;
    t.fill('?');
    const iconv_t cd = iconv_open("ISO-8859-1//TRANSLIT", "HP-ROMAN8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return t;
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {static_cast<char>(b)}, out[8] = {};
        char *ip = in, *op = out;
        std::size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && op > out)
            t[b - 0x80] = out[0];
    }
    iconv_close(cd);
    return t;
}

}  // namespace

std::string roman8_to_latin1(std::string_view text)
{
    static const Table table = make_table();
    std::string out(text);
    for (char &ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80)
            ch = table[b - 0x80];
    }
    return out;
}

}  // namespace prep
