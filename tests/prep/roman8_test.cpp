// Roman-8 label text read as ISO 8859-1, and the SD that selects it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "prep/interpret/roman8.h"
#include "prepared_plot.h"

namespace {

TEST(Roman8, UpperHalfBecomesLatin1)
{
    const struct {
        const char *roman8, *latin1;
    } cases[] = {
        {"plain ASCII 0-9", "plain ASCII 0-9"},
        {"\xf6"
         "1.0",
         "-1.0"},                                  // the long dash drivers write for a minus sign
        {"\xc0\xc5\xce\xde", "\xe2\xe9\xf6\xdf"},  // a-circumflex, e-acute, o-umlaut, sharp s
        {"\xd2\xd3\xd8", "\xd8\xc6\xc4"},          // O-slash, AE, A-umlaut
        {"\xfc", "?"},                             // the solid square: none in ISO 8859-1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.latin1);
        EXPECT_EQ(prep::roman8_to_latin1(c.roman8), c.latin1);
    }
}

std::string prepared(const std::string &plot)
{
    const Prepared p = prepare_plot(plot, text_labels());
    EXPECT_TRUE(p.ok) << p.error;
    return p.out;
}

TEST(Roman8, SelectedBySdForTheLabelsAfterIt)
{
    const std::string out = prepared("IN;PA0,0;LB\xf6"
                                     "a\x03SD1,277;PA0,500;LB\xf6"
                                     "b\x03"
                                     "SD1,14;PA0,1000;LB\xf6"
                                     "c\x03");
    EXPECT_NE(out.find("LB\xf6"
                       "a\n"),
              std::string::npos)
        << "no SD: the bytes as they are";
    EXPECT_NE(out.find("LB-b\n"), std::string::npos) << "Roman-8";
    EXPECT_NE(out.find("LB\xf6"
                       "c\n"),
              std::string::npos)
        << "another symbol set";
}

}  // namespace
