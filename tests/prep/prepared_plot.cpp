#include "prepared_plot.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "scratch_files.h"

namespace {

std::string next_name(const char *stem)
{
  static int n = 0;
  return scratch_dir() + "/" + stem + std::to_string(++n);
}

}  // namespace

Prepared prepare_file(const std::string &input, const prep::Options &options)
{
  Prepared p;
  p.path = next_name("prepared");
  std::FILE *out = std::fopen(p.path.c_str(), "wb");
  if (!out) {
    p.error = "cannot write " + p.path;
    return p;
  }
  p.ok = prep::prepare(input, out, options, p.report, p.error);
  std::fclose(out);
  std::ifstream in(p.path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  p.out = s.str();
  return p;
}

prep::Options text_labels()
{
  prep::Options o;
  o.text = prep::TextMode::Labels;
  return o;
}

Prepared prepare_plot(const std::string &plot, const prep::Options &options)
{
  const std::string input = next_name("plot");
  std::ofstream(input, std::ios::binary) << plot;
  return prepare_file(input, options);
}
