/*
 * Runs plots through prep::prepare into numbered scratch files and reads back what it wrote. A
 * plot given as bytes is first saved to a file of its own, then takes the same path as one given
 * by name. The prepared bytes can then go to module_strokes, which follows the pen through them
 * and gives back the drawn lines.
 */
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
    // Closed before the file is read back, or bytes still in the stdio buffer would be absent from
    // `out`.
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
    // The temporary stream closes at the end of this statement, so the plot is on disk before
    // prepare_file opens it.
    std::ofstream(input, std::ios::binary) << plot;
    return prepare_file(input, options);
}

std::vector<Stroke> module_strokes(const std::string &out)
{
    std::vector<Stroke> s;
    int pen = 1;
    double x = 0, y = 0;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find(';', at);
        if (end == std::string::npos)
            break;
        std::string c = out.substr(at, end - at);
        at = end + 1;
        while (!c.empty() && (c[0] == '\n' || c[0] == ' '))
            c.erase(0, 1);
        if (c.size() < 2)
            continue;
        const std::string name = c.substr(0, 2);
        std::vector<double> v;
        for (std::size_t i = 2; i < c.size();) {
            std::size_t used = 0;
            // Units become pixels here, for SP too, so the pen number is multiplied back below:
            // PU32,48 moves to 2,3.
            v.push_back(std::stod(c.substr(i), &used) / 16);
            i += used;
            if (i < c.size() && c[i] == ',')
                ++i;
        }
        if (name == "SP" && !v.empty())
            pen = static_cast<int>(v[0] * 16);
        if (name == "PU" && v.size() >= 2) {
            x = v[v.size() - 2];
            y = v[v.size() - 1];
        }
        if (name == "PD")
            for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
                s.push_back({pen, x, y, v[i], v[i + 1]});
                x = v[i];
                y = v[i + 1];
            }
    }
    return s;
}
