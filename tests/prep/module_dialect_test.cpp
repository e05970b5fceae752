// What of a plot the module does not read, as the viewer counts it to
// decide whether the plot is prepared: each case by hand, and the real
// plots of the corpus, all but one of which need preparing.

#include "prep/module/module_dialect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scratch_files.h"

namespace {

long count_in(const std::string &plot)
{
    std::FILE *in = fmemopen(const_cast<char *>(plot.data()), plot.size(), "rb");
    EXPECT_NE(in, nullptr);
    if (!in)
        return -1;
    const long n = prep::instructions_module_does_not_read(in);
    std::fclose(in);
    return n;
}

TEST(ModuleDialect, CountsWhatTheModuleDoesNotRead)
{
    struct Case {
        const char *what;
        std::string plot;
        long not_read;
    } cases[] = {
        {"every command the module reads", "IN;DF;SP1;PA10,10;PR5,5;PU0,0;PD1.5,-2;EA9,9;RA8,8;SC0,8,0,5;LT2;UC;\n", 0},
        {"a label runs to its line's end", "LBCI PG ; \x1b odd\nPU1,1;\n", 0},
        {"an empty plot", "", 0},
        {"commands the module skips or does not know", "IN;CI500;SI0.2,0.3;PG;\n", 3},
        {"a command glued to a number", "PA10,20PD30,40;\n", 1},
        {"lower-case mnemonics", "pu10,10;pd20,20;\n", 2},
        {"a control byte", std::string("\x03") + "IN;\n", 1},
        {"PCL around HP-GL/2",
         "\x1b"
         "E\x1b%0BIN;PD1,1;\x1b%0A\x1b"
         "E",
         4},
        {"a PJL job", "\x1b%-12345X@PJL ENTER LANGUAGE = HPGL2\n@PJL SET RESOLUTION = 600\nIN;", 3},
        {"an encoded polyline", "IN;PE<=5?5?;", 1},
        {"a lone capital", "IN;X;", 1},
        {"IN without its ';' at once", "INPU;PD1,1;", 1},
        {"commands passed over that change nothing drawn", "IN;VS10;IM223;OI;OS;", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(count_in(c.plot), c.not_read) << c.what;
}

#ifdef HPGL_CORPUS_DIR
TEST(ModuleDialect, ThePlotsOfTheCorpusHoldWhatTheModuleDoesNotRead)
{
    const std::vector<std::string> plots = corpus_plots(HPGL_CORPUS_DIR);
    ASSERT_GE(plots.size(), 20u);
    for (const std::string &path : plots) {
        std::FILE *in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr) << path;
        // One is written in the module's dialect: IN, SP, PU and PD with
        // their ';'.
        const bool dialect = path.substr(path.rfind('/') + 1) == "heart.hpgl";
        EXPECT_EQ(prep::instructions_module_does_not_read(in) > 0, !dialect) << path;
        std::fclose(in);
    }
}
#endif

TEST(ModuleDialect, TheExamplesAreInTheModulesDialect)
{
    for (const char *name : {"chart.hpgl", "linetypes.hpgl", "drawing.hpgl", "scale.hpgl"}) {
        const std::string path = std::string(HPGL_EXAMPLES_DIR) + "/" + name;
        std::FILE *in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr) << path;
        EXPECT_EQ(prep::instructions_module_does_not_read(in), 0) << path;
        std::fclose(in);
    }
}

}  // namespace
