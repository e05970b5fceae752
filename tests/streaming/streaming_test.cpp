// The lexer where its reading is quickest and easiest to get wrong: tokens
// that straddle the end of the stream's or the help file's buffer, the
// position the stream is left at after each token, and the token text of
// two instances read in turns after long tokens.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baggage.h"
#include "module.h"
#include "plot_source.h"
#include "recording_drawlib.h"
#include "viewer/services/helpfile.h"
#include "xenv.h"

namespace {

// A zero-filled instance reading content from a plain file or from a
// member of a zip help file.
struct Source : PlotSource {
    Source(const std::string &content, bool baggage)
        : PlotSource(content, baggage ? SourceKind::Baggage : SourceKind::File)
    {
        EXPECT_TRUE(opened());
    }
};

// Begins a pass as the rendering pass does: yyparse, here ending at once
// because the label font is refused.
void begin_pass(PlotInstance *pi)
{
    begin_lex_pass(pi);
}

// yytext as the bytes before its first NUL, or a complaint when any byte
// after that NUL is not NUL too.
std::string text_of(const PlotInstance *pi)
{
    const std::size_t n = strnlen(pi->yytext, sizeof pi->yytext);
    for (std::size_t i = n; i < sizeof pi->yytext; ++i) {
        if (pi->yytext[i] != '\0')
            return "stray byte at " + std::to_string(i) + " after \"" + std::string(pi->yytext, n) + "\"";
    }
    return std::string(pi->yytext, n);
}

std::string token_of(PlotInstance *pi)
{
    const int code = module().yylex(pi);
    std::string s = std::to_string(code) + " " + text_of(pi);
    if (code == TOK_INT)
        s += " = " + std::to_string(pi->yylval.i);
    else if (code == TOK_REAL)
        s += " = " + std::to_string(pi->yylval.f);
    return s;
}

std::vector<std::string> tokens_of(PlotInstance *pi, std::size_t n)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(token_of(pi));
    return out;
}

const std::string kCommand = "PD-1234567,89.5,2147483648,-2147483649,123456789;";
const std::vector<std::string> kTokens = {
    "27 PD",    "38 -1234567 = -1234567",
    "36 ,",     "39 89.5 = 89.500000",
    "36 ,",     "38 2147483648 = " + std::to_string(INT_MAX),
    "36 ,",     "38 -2147483649 = " + std::to_string(INT_MIN),
    "36 ,",     "38 123456789 = 123456789",
    "37 ;",
    "-1 ;\xff",  // the end marker goes on the text of the last token
};

// The byte 0xFF after a number reads as the end of input and is not given
// back: the number ends and the byte is gone.
const std::string kCommandFF = "PD12\xff"
                               "34,5;";
const std::vector<std::string> kTokensFF = {
    "27 PD", "38 12 = 12", "38 34 = 34", "36 ,", "38 5 = 5", "37 ;", "-1 ;\xff",
};

std::size_t block_size_of(FILE *fp)
{
    struct stat st {};
    if (fstat(fileno(fp), &st) != 0 || st.st_blksize <= 0)
        return BUFSIZ;
    return static_cast<std::size_t>(st.st_blksize);
}

// The command placed so that the source's buffer ends after each of its
// bytes in turn.
void check_straddling(bool baggage)
{
    std::size_t boundary = 16384;  // the help file's chunk
    if (!baggage) {
        Source probe("x", false);
        boundary = block_size_of(probe.pi->fp);
    }
    const std::pair<const std::string &, const std::vector<std::string> &> rows[] = {{kCommand, kTokens},
                                                                                     {kCommandFF, kTokensFF}};
    for (const auto &[command, tokens] : rows) {
        for (std::size_t cut = 0; cut <= command.size(); ++cut) {
            SCOPED_TRACE("buffer ends after byte " + std::to_string(cut) + " of " + command +
                         (baggage ? " (baggage)" : " (file)"));
            const std::string content = std::string(boundary - cut, ' ') + command;
            Source src(content, baggage);
            begin_pass(src.pi);
            EXPECT_EQ(tokens_of(src.pi, tokens.size()), tokens);
        }
    }
}

TEST(Straddling, NumbersAcrossTheStreamBuffer)
{
    check_straddling(false);
}
TEST(Straddling, NumbersAcrossTheHelpFileChunk)
{
    check_straddling(true);
}

// The character after a number is given back to the stream: the stream
// stands right after each token's last character.
TEST(StreamPosition, StandsAfterEachToken)
{
    const std::string content = "123;45,PA-6 7.5\n";
    Source src(content, false);
    begin_pass(src.pi);
    const std::vector<std::pair<std::string, long>> expect = {
        {"38 123 = 123", 3}, {"37 ;", 4},        {"38 45 = 45", 6},         {"36 ,", 7},
        {"24 PA", 9},        {"38 -6 = -6", 11}, {"39 7.5 = 7.500000", 15},
    };
    for (const auto &[token, offset] : expect) {
        EXPECT_EQ(token_of(src.pi), token);
        EXPECT_EQ(std::ftell(src.pi->fp), offset) << "after " << token;
    }
    EXPECT_EQ(token_of(src.pi), "-1 7.5\n\xff");
    EXPECT_TRUE(std::feof(src.pi->fp));
}

// The same for a baggage member, whose position shows in what is left to
// read: a character given back is read again, the byte 0xFF after 7.5 reads
// as the end of input and is not stepped back over.
TEST(StreamPosition, BaggageStandsAfterEachToken)
{
    const std::string content = "123;45,SP;PA-6 7.5\xff"
                                "9;";
    const std::vector<std::pair<std::string, std::size_t>> expect = {
        {"38 123 = 123", 3}, {"37 ;", 4},        {"38 45 = 45", 6},
        {"36 ,", 7},         {"2 SP", 9},        {"37 ;", 10},
        {"24 PA", 12},       {"38 -6 = -6", 14}, {"39 7.5 = 7.500000", 19},
        {"38 9 = 9", 20},    {"37 ;", 21},
    };
    for (std::size_t k = 0; k < expect.size(); ++k) {
        SCOPED_TRACE("after token " + std::to_string(k));
        Source src(content, true);
        if (!src.pi->baggage)
            return;
        begin_pass(src.pi);
        for (std::size_t i = 0; i <= k; ++i)
            EXPECT_EQ(token_of(src.pi), expect[i].first);
        std::string rest;
        unsigned char byte = 0;
        while (!QvBaggageEof(src.pi->baggage) && QvBaggageRead(src.pi->baggage, &byte, 1) == 1)
            rest += static_cast<char>(byte);
        EXPECT_EQ(rest, content.substr(expect[k].second));
    }
}

// Long tokens fill yytext far; the next token of the same instance, read
// after another instance's token, shows nothing of them.
TEST(TokenText, TwoInstancesInTurnsAfterLongTokens)
{
    const std::string long_skip = "DI" + std::string(300, '7') + ";PA;" + "LB" + std::string(450, 'x') + "\nPU;";
    Source a(long_skip, false);
    Source b("SP1;SC;", false);
    begin_pass(a.pi);
    EXPECT_EQ(token_of(a.pi), "24 PA");
    EXPECT_EQ(token_of(b.pi), "2 SP1");
    EXPECT_EQ(token_of(a.pi), "37 ;");
    EXPECT_EQ(token_of(a.pi), "1 LB" + std::string(397, 'x'));
    EXPECT_EQ(token_of(b.pi), "37 ;");
    EXPECT_EQ(token_of(a.pi), "26 PU");
    EXPECT_EQ(token_of(b.pi), "22 SC");
    EXPECT_EQ(token_of(a.pi), "37 ;");
}

}  // namespace
