// Arbitrary bytes as a plot for the preparer: the bytes after the first are
// the input file, the first picks the options (bit 0: labels as strokes,
// bit 1: the second page, bit 2: a tall narrow window). What the preparer
// writes must be what the module reads to its end:
//   - the module's lexer, run over the whole output, never stops early
//     (no stop token, no end before the last byte) and meets no bad
//     command;
//   - a rendering pass of the output on the recording drawing library
//     writes no message at all (no syntax error);
//   - the output is bounded by the input's size, and the same input gives
//     the same bytes a second time;
//   - a refusal says why in one line, and success means something was drawn.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "hpgl.h"
#include "prep/prepare.h"
#include "recording_drawlib.h"

namespace {

constexpr std::size_t kBoundFixed = 64 * 1024;  // bytes of output allowed for any input
constexpr std::size_t kBoundPerByte = 4096;     // and for each byte of input

fuzz::Record *window = nullptr;
fuzz::Record *tall = nullptr;
std::string input_path, output_path, messages_path;

std::string contents(const std::string &path)
{
    std::string s;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[8192];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Prepares the input into the output file; returns what was written.
bool prepare_once(const prep::Options &options, std::string &written, std::string &error)
{
    std::FILE *out = std::fopen(output_path.c_str(), "wb");
    if (!out)
        fuzz::fail("cannot create the output file");
    prep::Report report;
    const bool ok = prep::prepare(input_path, out, options, report, error);
    if (std::fclose(out) != 0)
        fuzz::fail("cannot write the output file");
    written = contents(output_path);
    if (ok && !report.drawable)
        fuzz::fail("prepared, but nothing drawable reported");
    if (!ok && (error.empty() || error.find('\n') != std::string::npos))
        fuzz::fail("a refusal without a one-line message");
    return ok;
}

// The module's lexer over the whole output: every token is one the
// interpreter goes on after, and the end of input comes at the last byte.
void lex_to_the_end(std::size_t size)
{
    static PlotInstance pi;
    std::memset(&pi, 0, sizeof pi);
    pi.fp = std::fopen(output_path.c_str(), "r");
    if (!pi.fp)
        fuzz::fail("cannot read the output back");
    lex_begin_pass();
    int token;
    while ((token = yylex(&pi)) >= 1) {
        if (token == TOK_BAD)
            fuzz::fail("the output holds a command the module's lexer calls bad");
    }
    if (token != TOK_END)
        fuzz::fail("the module's lexer stops before the end of the output");
    const long at = std::ftell(pi.fp);
    std::fclose(pi.fp);
    if (at < 0 || std::size_t(at) != size)
        fuzz::fail("the module's lexer sees the end of input before the last byte");
}

// A rendering pass of the output, with what the module writes on standard
// error caught in a file.
std::string render_messages(fuzz::Record *r)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = open(messages_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || fd < 0)
        fuzz::fail("cannot catch standard error");
    dup2(fd, 2);
    close(fd);
    recording::reset();
    fuzz::render(r);
    recording::reset();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return contents(messages_path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    input_path = fuzz::scratch() + "/input.plt";
    output_path = fuzz::scratch() + "/prepared.hpgl";
    messages_path = fuzz::scratch() + "/messages.txt";
    window = fuzz::new_window(800, 520);
    fuzz::create(window, output_path);
    tall = fuzz::new_window(200, 900);
    fuzz::create(tall, output_path);
    if (!fuzz::instance(window) || !fuzz::instance(tall))
        fuzz::fail("no record after MSG_CREATE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    fuzz::write_file("input.plt", data, size);

    prep::Options options;
    options.text = selector & 1   ? prep::TextMode::Strokes
                   : selector & 8 ? prep::TextMode::Auto
                                  : prep::TextMode::Labels;
    options.page = selector & 2 ? 2 : 1;
    fuzz::Record *shown = window;
    if (selector & 4) {
        options.width = 200;
        options.height = 900;
        shown = tall;
    }

    std::string first, second, error;
    const bool ok = prepare_once(options, first, error);
    if (first.size() > kBoundFixed + kBoundPerByte * size)
        fuzz::fail("the output is out of all proportion to the input");
    const bool again = prepare_once(options, second, error);
    if (again != ok || second != first)
        fuzz::fail("the same input prepared twice gives different bytes");
    if (!ok)
        return 0;

    lex_to_the_end(first.size());
    const std::string said = render_messages(shown);
    if (!said.empty()) {
        std::fprintf(stderr, "the module said: %.300s\n", said.c_str());
        fuzz::fail("the module writes a message on the prepared plot");
    }
    return 0;
}
