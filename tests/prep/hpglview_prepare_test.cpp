// hpglview --prepare: a plot the module alone shows blank (a control byte
// at its start) is prepared before the module reads it, as a plain file
// and as a help-file member, on the screen and on paper; the temporary
// files go at exit. Without --prepare such a plot is named, with the hint.

#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "xenv.h"

namespace fs = std::filesystem;

namespace {

// Stops the module at its first byte; the preparer skips it.
const std::string kPlot = std::string("\x03") + "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;";

std::string slurp(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Ran {
  int status = -1;
  std::string err;
};

// hpglview with the arguments, its temporary files in `tmp`.
Ran hpglview(const std::string &args, const std::string &tmp)
{
  const std::string err = xenv::temp_dir() + "/hpglview.err";
  const std::string line = "TMPDIR='" + tmp + "' '" HPGLVIEW "' " + args + " 2>'" + err + "' >/dev/null";
  const int s = std::system(line.c_str());
  return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, slurp(err)};
}

// Pixels of the picture that are not white.
long ink(const std::string &png)
{
  cairo_surface_t *s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return -1;
  }
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char *data = cairo_image_surface_get_data(s);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned px = *reinterpret_cast<const unsigned *>(data + y * stride + x * 4);
      if ((px & 0xffffff) != 0xffffff)
        ++n;
    }
  cairo_surface_destroy(s);
  return n;
}

std::string fresh_dir(const std::string &name)
{
  const std::string d = xenv::temp_dir() + "/" + name;
  fs::create_directories(d);
  return d;
}

bool empty_dir(const std::string &d) { return fs::is_empty(d); }

TEST(HpglviewPrepare, BlankPlotNamedWithTheHint)
{
  // On the screen the first pass is the first expose; printing alone, the
  // printer pass.
  const std::string plot = xenv::write_file("blank.plt", kPlot);
  const std::string tmp = fresh_dir("tmp-hint");
  for (const char *job : {"--snapshot", "--print"}) {
    SCOPED_TRACE(job);
    const std::string out = xenv::temp_dir() + "/hint" + job + ".png";
    const Ran r = hpglview(std::string(job) + " '" + out + "' '" + plot + "'", tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "hpglview: blank.plt: nothing drawn; hpglview --prepare shows plots written for plotters\n");
    EXPECT_EQ(ink(out), 0);
  }
  // A plot that draws is not named.
  const std::string drawn = xenv::write_file("drawn.plt", kPlot.substr(1));
  const Ran r = hpglview("--snapshot '" + xenv::temp_dir() + "/drawn.png' '" + drawn + "'", tmp);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(HpglviewPrepare, PreparedFileAndMemberDrawn)
{
  const std::string plot = xenv::write_file("file.plt", kPlot);
  const std::string help = xenv::write_zip("help.zip", {{"member.plt", kPlot}});
  struct Case {
    const char *what;
    std::string args;
  } cases[] = {
      {"a plain file", "'" + plot + "'"},
      {"a help-file member", "--help-file '" + help + "' '!member.plt'"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const std::string tmp = fresh_dir(std::string("tmp-") + (k.args[0] == '\'' ? "file" : "member"));
    const std::string shot = tmp + "-shot.png";
    const Ran r = hpglview("--prepare --snapshot '" + shot + "' " + k.args, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_GT(ink(shot), 1000) << "the square, fitted to the window, is drawn";
    EXPECT_TRUE(empty_dir(tmp)) << "the temporary files are removed at exit";
  }
}

TEST(HpglviewPrepare, PrintedPrepared)
{
  const std::string plot = xenv::write_file("print.plt", kPlot);
  const std::string tmp = fresh_dir("tmp-print"), out = xenv::temp_dir() + "/printed.png";
  const Ran r = hpglview("--prepare --print '" + out + "' '" + plot + "'", tmp);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(ink(out), 1000);
  EXPECT_TRUE(empty_dir(tmp));
}

TEST(HpglviewPrepare, NothingToPrepareIsReported)
{
  const std::string plot = xenv::write_file("nothing.plt", "IN;SP1;");
  const std::string tmp = fresh_dir("tmp-nothing"), shot = xenv::temp_dir() + "/nothing.png";
  const Ran r = hpglview("--prepare --snapshot '" + shot + "' '" + plot + "'", tmp);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "hpglview: " + plot + " holds nothing drawable\n");
  EXPECT_TRUE(empty_dir(tmp));
}

}  // namespace
