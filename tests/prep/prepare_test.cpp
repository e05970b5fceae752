// prepare: the bytes it writes for small plots (worked out by hand for the
// default window of 800 x 520 pixels), the colour file, the report and its
// refusals.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "prepare.h"
#include "prepared_plot.h"
#include "scratch_dir.h"

namespace {

std::string temp_path(const std::string &name)
{
  return scratch_dir() + "/" + name;
}

std::string slurp(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The extent 1000 x 500 in the window less a 13 pixel margin: 0.774 pixels
// a plotter unit, centred on (500, 250), 16 output units a pixel.
constexpr const char *kHead = "IN;\nSC-8,12792,-8,8312;\n";

TEST(Writer, FitsAndCentresTheExtent)
{
  const Prepared p = prepare_plot("IN;SP2;LT3;PU0,0;PD1000,0,1000,500;");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.out, std::string(kHead) + "SP2;\nLT3;\nPU208,1064;\nPD12592,1064,12592,7256;\n");
}

TEST(Writer, LabelsOnTheirOwnLineAfterAPosition)
{
  // (500, 250) is the window's centre (400, 260). "Hi" is 12 pixels wide
  // in the 12 pixel Helvetica, its cap height 8.6: LO5 centres it there.
  struct Case {
    const char *lo;
    const char *label;
  } cases[] = {
      {"", "PU6400,4160;\nLBHi\n"},
      {"LO5;", "PU6304,4091;\nLBHi\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.lo);
    const Prepared p = prepare_plot(std::string("IN;PU0,0;PD1000,0,1000,500;PU500,250;") + k.lo + "LBHi\x03");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.out, std::string(kHead) + "SP1;\nLT;\nPU208,1064;\nPD12592,1064,12592,7256;\n" + k.label);
  }
}

TEST(Writer, TextUpThePageStackedInItsColumn)
{
  // DI0,1 from (500, 100): the cells run up x = 446.2 (half the cap height
  // left of the point), their middle at y = 193.5. The screen font's 'A'
  // is 9 pixels wide and its 'B' 8 (the 75 dpi Helvetica the X server
  // has); the cells are 86.8 pixels apart, and the first letter goes at
  // the top.
  const Prepared p = prepare_plot("IN;PU0,0;PD1000,0,1000,500;PU500,100;DI0,1;LBAB\x03");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.out, std::string(kHead) + "SP1;\nLT;\nPU208,1064;\nPD12592,1064,12592,7256;\n"
                                        "PU5662,4086;\nLBA\nPU5670,2697;\nLBB\n");
  EXPECT_EQ(p.report.summary(), "page 1 of 1 written; not kept: label directions 1, label sizes 1");
}

TEST(Writer, LongListsSplitWithoutLiftingThePen)
{
  std::string plot = "IN;PU0,0;PD";
  for (int i = 1; i <= 20; ++i)
    plot += std::to_string(i * 50) + "," + std::to_string(i % 2 * 500) + (i < 20 ? "," : ";");
  const Prepared p = prepare_plot(plot);
  ASSERT_TRUE(p.ok) << p.error;
  std::istringstream lines(p.out);
  std::string line;
  int pd = 0, pu = 0, pairs = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("PU", 0) == 0)
      ++pu;
    if (line.rfind("PD", 0) == 0) {
      ++pd;
      const int commas = static_cast<int>(std::count(line.begin(), line.end(), ','));
      EXPECT_LE((commas + 1) / 2, 16) << line;
      pairs += (commas + 1) / 2;
      EXPECT_EQ(line.back(), ';');
    }
  }
  EXPECT_EQ(pu, 1);
  EXPECT_EQ(pd, 2);
  EXPECT_EQ(pairs, 20);
}

TEST(Writer, ColourFileNamesTheNearestColours)
{
  prep::Options o;
  o.colors_path = temp_path("colours");
  // Pen 1 set to (255, 140, 0): gold is nearer than orange or yellow. Pen 2
  // keeps the palette's red; the pens not drawn with follow the palette.
  const Prepared p = prepare_plot("IN;PC1,255,140,0;SP1;PD1,1;SP2;PD2,2;", o);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(slurp(o.colors_path), "1 gold\n2 red\n3 green\n4 yellow\n5 blue\n6 magenta\n7 cyan\n8 white\n");
}

TEST(Writer, ArcsOfManyTurnsWriteNoMoreThanTwoCircles)
{
  // The same arcs with sweeps of one turn and of 2^30 - 1 degrees: the
  // extra turns retrace the circle, so they add nothing to the output
  // beyond the last part turn.
  auto arcs = [](const char *sweep) {
    std::string plot = "IN;SP1;";
    for (int i = 0; i < 50; ++i)
      plot += "PU0," + std::to_string(i * 20) + ";PD;AA0,1000," + sweep + ";";
    return plot;
  };
  const Prepared one = prepare_plot(arcs("360"));
  const Prepared many = prepare_plot(arcs("1073741823"));
  ASSERT_TRUE(one.ok) << one.error;
  ASSERT_TRUE(many.ok) << many.error;
  EXPECT_GT(one.out.size(), 1000u);
  EXPECT_LE(many.out.size(), 2 * one.out.size());
}

TEST(Report, SummaryAndFullList)
{
  const Prepared p = prepare_plot("IN;PU0,0;RA10,10;PW1;PD5,5,7;PG;PD5,5;");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.report.pages, 2);
  EXPECT_EQ(p.report.summary(),
            "page 1 of 2 written; not kept: fills 1, line widths 1, further pages 1; 1 malformed place");
  EXPECT_EQ(p.report.full(),
            "page 1 of 2 written\nnot kept: fills: 1\nnot kept: line widths: 1\nnot kept: further pages: 1\n"
            "malformed at byte 21: PD: an odd number of coordinates\n");
  EXPECT_EQ(prepare_plot("IN;PD5,5;").report.summary(), "page 1 of 1 written; everything kept");
}

TEST(Writer, PageChosen)
{
  prep::Options o;
  o.page = 2;
  const Prepared p = prepare_plot("IN;PU0,0;PD100,0;PG;PU0,0;PD0,100;", o);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_NE(p.out.find("PD"), std::string::npos);
  EXPECT_EQ(p.out.find("PU208,"), std::string::npos) << "the first page's horizontal line is not written";
}

TEST(Refusals, NothingDrawableMissingPageUnreadable)
{
  struct Case {
    const char *what;
    std::string plot;
    int page;
    const char *error_end;
  } cases[] = {
      {"no drawing", "IN;SP1;PU10,10;", 1, " holds nothing drawable"},
      {"only pen 0", "IN;SP0;PD10,10;", 1, " holds nothing drawable"},
      {"empty", "", 1, " holds nothing drawable"},
      {"no such page", "IN;PD1,1;PG;PD2,2;", 3, " has 2 pages, not 3"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    prep::Options o;
    o.page = k.page;
    const Prepared p = prepare_plot(k.plot, o);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.error.size() > std::strlen(k.error_end) &&
                p.error.compare(p.error.size() - std::strlen(k.error_end), std::string::npos, k.error_end) == 0)
        << p.error;
    EXPECT_FALSE(p.report.drawable);
  }
  prep::Report r;
  std::string error;
  std::FILE *out = std::tmpfile();
  EXPECT_FALSE(prep::prepare(temp_path("does-not-exist"), out, {}, r, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  std::fclose(out);
}

}  // namespace
