// The lexer seen through its exported entry point: every row feeds a byte
// string to yylex, from a plain file and from a baggage member of a zip
// help file, and compares the sequence of (token code, value, yytext) that
// comes out. Each row is one rendering pass: yyparse begins it (and here,
// with no label font to be had, ends it at once), then the row's tokens are
// read from the same open source.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "baggage.h"
#include "module.h"
#include "plot_source.h"
#include "recording_drawlib.h"
#include "viewer/services/helpfile.h"
#include "xenv.h"

namespace {

// The token codes the lexer hands out, as the numbers of the module's
// table: the interpreter prints them in its messages, so they are part of
// what the module shows, and a test must not take them from the module.
namespace code {
// END and STOP are kept apart here. In the rows below END answers the end of input or a 0xFF byte,
// and STOP a character or sequence the lexer takes for no token, such as ':' or IN without its
// ';'.
constexpr int END = -1, STOP = 0, LB = 1, SP = 2;
constexpr int SC = 22, LT = 23, PA = 24, PR = 25, PU = 26, PD = 27, EA = 28, RA = 29;
constexpr int COMMA = 36, SEMI = 37, INT = 38, REAL = 39, INIT = 40, UC = 41, BAD = 43;
}  // namespace code

// ---------------------------------------------------------------------
// Tokens as text, so that a failing row shows the whole sequence.

struct Tok {
    int code;
    // Held as text so that all kinds of value compare and print alike. For the codes not named
    // here it stays empty, and describe leaves it out.
    std::string value;  // INT and SP: the int; REAL: the float; LB: the label
    std::string text;   // yytext up to its trailing NUL bytes
};

// Nine significant digits are enough to tell any two different floats apart, so comparing these
// strings is as strict as comparing the values, with the sign of zero included. 0.5f gives "0.5"
// and an infinity gives "inf" or "-inf".
std::string real_text(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

// For tokens that carry no value. A code that does carry one needs its own helper below, or
// describe prints empty brackets and the row can't match.
Tok tok(int code, std::string text)
{
    return {code, "", std::move(text)};
}
// The text of an END is whatever the last token left in yytext plus one 0xFF marker. For "PU12"
// the 12 leaves "12", so the first END shows "12\xFF" and a second call shows "12\xFF\xFF".
Tok end(std::string text)
{
    return {code::END, "", std::move(text)};
}
// The value goes through std::to_string just as check_row does with yylval.i; the two conversions
// must stay the same. The value and the text can differ on purpose: "2147483648" is expected with
// the value INT_MAX.
Tok integer(int v, std::string text)
{
    return {code::INT, std::to_string(v), std::move(text)};
}
// Both this and check_row use real_text, so expected and seen reals are formatted by the same
// rule. The parameter is a float, which means a double literal passed here is narrowed before it
// is printed.
Tok real(float v, std::string text)
{
    return {code::REAL, real_text(v), std::move(text)};
}
// The value is 0 when no digit follows directly, and the text is then just "SP", since the
// character looked at is given back and read again as the next token.
Tok pen(int v, std::string text)
{
    return {code::SP, std::to_string(v), std::move(text)};
}
// The label is without the newline that ends it, while the text has the leading LB and that
// newline, as far as yytext has room for them.
Tok lb(std::string label, std::string text)
{
    return {code::LB, std::move(label), std::move(text)};
}

// Serves the failure messages only. A code outside the table gives "?", and describe prints the
// number in front of it, so an unexpected code can still be identified.
const char *token_name(int code)
{
    switch (code) {
    case code::END:
        return "END";
    case code::STOP:
        return "STOP";
    case code::LB:
        return "LB";
    case code::SP:
        return "SP";
    case code::SC:
        return "SC";
    case code::LT:
        return "LT";
    case code::PA:
        return "PA";
    case code::PR:
        return "PR";
    case code::PU:
        return "PU";
    case code::PD:
        return "PD";
    case code::EA:
        return "EA";
    case code::RA:
        return "RA";
    case code::COMMA:
        return "COMMA";
    case code::SEMI:
        return "SEMI";
    case code::INT:
        return "INT";
    case code::REAL:
        return "REAL";
    case code::INIT:
        return "INIT";
    case code::UC:
        return "UC";
    case code::BAD:
        return "BAD";
    default:
        return "?";
    }
}

// Makes the text printable and unambiguous: quote and backslash are escaped too, so an escape in
// the output can't be confused with the same characters in the input. The byte 0xE9 becomes the
// four characters \xE9.
std::string escaped(const std::string &s)
{
    std::string out;
    // The bytes must be taken as unsigned. With a signed char 0xE9 would be negative, and %02X
    // would print it as FFFFFFE9, which the small buffer below would cut off.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// Puts all that is compared about a token into one line: integer(12, "12") becomes 38 INT [12]
// "12", and a semicolon becomes 37 SEMI ";". Whatever is left out here is not checked by
// check_row's sequence comparison.
std::string describe(const Tok &t)
{
    std::string s = std::to_string(t.code) + " " + token_name(t.code);
    if (t.code == code::INT || t.code == code::REAL || t.code == code::SP || t.code == code::LB)
        s += " [" + escaped(t.value) + "]";
    return s + " \"" + escaped(t.text) + "\"";
}

// ---------------------------------------------------------------------
// Sources and passes

struct Row {
    std::string name;
    // A std::string and not a C string, because some rows feed NUL bytes. Such a row must pass the
    // length to the constructor, as the three-byte "1\0" "2" does, or the input would end at the
    // NUL.
    std::string input;
    std::vector<Tok> expect;
    // The label area after the last token, for rows that check that
    // nothing but a label writes there.
    std::optional<std::string> label_after = std::nullopt;
};

// The text of yytext: all 400 bytes less the NUL bytes at the end, so a
// stray byte anywhere in the buffer shows.
std::string text_of(const PlotInstance *pi)
{
    // Counts back from the end and not forward from the front, so text behind an inner NUL is
    // still seen. The price is that a token made of a NUL byte alone looks empty, which is why its
    // row expects STOP with "".
    std::size_t n = sizeof pi->yytext;
    while (n > 0 && pi->yytext[n - 1] == '\0')
        --n;
    return std::string(pi->yytext, n);
}

std::string label_of(const PlotInstance *pi)
{
    // The search for the NUL is bounded by the size of the field, so a label area filled without a
    // terminator is not read past its end.
    return std::string(pi->label, strnlen(pi->label, sizeof pi->label));
}

// Begins a pass as the rendering pass does; the label font is refused, so
// yyparse reads nothing.
void begin_pass(PlotInstance *pi)
{
    // A fatal gtest assertion returns only from the function it stands in, which must return void.
    // The caller therefore has to test for the failure itself before it reads tokens.
    ASSERT_EQ(begin_lex_pass(pi), "Could not load font \n");
}

// Reads as many tokens as the row expects and compares them; then the
// source must be used up, and nothing outside yytext and the value/label
// area may have changed.
void check_row(const Row &row, SourceKind source)
{
    // Names the row and the kind of source in each failure below, since the same row runs once
    // from either source.
    SCOPED_TRACE(row.name + (source == SourceKind::File ? " (plain file)" : " (baggage member)"));
    PlotSource pass(row.input, source);
    ASSERT_TRUE(pass.opened());
    PlotInstance *pi = pass.pi;
    // The check after this call asks whether the current test has had any fatal failure. So once
    // one row fails an ASSERT, the later rows of the same test stop here as well.
    begin_pass(pi);
    if (::testing::Test::HasFatalFailure())
        return;
    // The copy is taken after the pass has begun, so that what the start of a pass sets up doesn't
    // count as a change. From here to the comparison only yylex runs on the record.
    std::vector<unsigned char> before(sizeof(PlotInstance));
    std::memcpy(before.data(), pi, sizeof(PlotInstance));

    // Both sequences are collected in full and compared once after the loop. A wrong token doesn't
    // stop the reading, so the message shows how the lexer went on after it.
    std::vector<std::string> want, got;
    for (const Tok &t : row.expect) {
        want.push_back(describe(t));
        // The local variable doesn't get in the way of code::INT and the like: in front of '::'
        // name lookup ignores variables. The code that yylex returned, not the expected one, then
        // picks the field to read the value from.
        const int code = module().yylex(pi);
        Tok seen{code, "", text_of(pi)};
        if (code == code::INT || code == code::SP)
            seen.value = std::to_string(pi->yylval.i);
        else if (code == code::REAL)
            seen.value = real_text(pi->yylval.f);
        else if (code == code::LB)
            seen.value = label_of(pi);
        got.push_back(describe(seen));
    }
    EXPECT_EQ(got, want);
    // The loop calls yylex just once per expected token, so a row that lists too few tokens could
    // match and leave input unread. This check catches that.
    EXPECT_TRUE(pass.at_end()) << "the source is not read to its end";
    // Matters for rows whose last token is no label. "LBcanary" followed by 5,000 blanks and LT
    // must still show "canary" afterwards; the token comparison alone reads the label only when LB
    // is returned.
    if (row.label_after) {
        EXPECT_EQ(escaped(label_of(pi)), escaped(*row.label_after));
    }

    const auto *now = reinterpret_cast<const unsigned char *>(pi);
    // The record is compared as raw bytes in two parts: all before yytext, and all from xscale on.
    // What lies between is where the lexer may write. A field added between yytext and xscale
    // would drop out of this check unnoticed.
    const std::size_t head = offsetof(PlotInstance, yytext);
    const std::size_t tail = offsetof(PlotInstance, xscale);
    EXPECT_EQ(std::memcmp(now, before.data(), head), 0) << "a field before yytext changed";
    EXPECT_EQ(std::memcmp(now + tail, before.data() + tail, sizeof(PlotInstance) - tail), 0)
        << "a field after the label changed";
}

// Runs the rows in table order, the plain file before the baggage member. The order counts for
// rows that follow up on an earlier pass, such as the blank ones at the end of the limits table.
void check_table(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        check_row(row, SourceKind::File);
        check_row(row, SourceKind::Baggage);
    }
}

std::string repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Fills with blanks up to an exact size, so that the next text appended starts at that offset. A
// string already longer than size would be cut, so size must not be below its length.
std::string pad_to(std::string s, std::size_t size)
{
    s.resize(size, ' ');
    return s;
}

// Printable text of n bytes that doesn't repeat too soon, without ';',
// ':' or white space.
std::string text_run(std::size_t n)
{
    std::string out;
    // The step of 7 shares no factor with 26, so each block of 26 bytes holds every lower-case
    // letter once. i / 26 shifts the next block by one letter: byte 0 is 'a', byte 1 'h', byte 26
    // 'b'. The text as a whole repeats after 676 bytes.
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return out;
}

// ---------------------------------------------------------------------
// Character source: both sources, the end-of-input marker, high bytes,
// giving characters back.

TEST(Lexer, CharacterSource)
{
    // Several literals are split after a hex escape, because the escape would otherwise take in
    // the hex digits behind it: "\xE9" "2;" must not be read as \xE92. A 0xFF byte in the input
    // reads like the end of input, but the bytes after it are still delivered, so PA, END, INT 10
    // is a valid sequence.
    std::vector<Row> rows = {
        {"a source of zero bytes, read past its end", "", {end("\xFF"), end("\xFF\xFF"), end("\xFF\xFF\xFF")}},
        {"a source of white space only", " \t\r\n", {end(" \t\r\n\xFF"), end(" \t\r\n\xFF\xFF")}},
        {"the last byte is no newline",
         "PU12",
         {tok(code::PU, "PU"), integer(12, "12"), end("12\xFF"), end("12\xFF\xFF")}},
        {"0xE9 where a token begins", "\xE9", {tok(code::STOP, "\xE9"), end("\xE9\xFF")}},
        {"0xE9 ends a number and is no number itself",
         "1\xE9"
         "2;",
         {integer(1, "1"), tok(code::STOP, "\xE9"), integer(2, "2"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"0xE9 after a capital is no letter", "P\xE9;", {tok(code::BAD, "P\xE9"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"0xE9 in a label", "LB\xE9t\xE9\n", {lb("\xE9t\xE9", "LB\xE9t\xE9\n"), end("LB\xE9t\xE9\n\xFF")}},
        {"0xA0, 0x85, 0x80 and 0xFE are no white space",
         "\xA0"
         "5 \x85"
         "5\x80\xFE",
         {tok(code::STOP, "\xA0"), integer(5, "5"), tok(code::STOP, "\x85"), integer(5, "5"), tok(code::STOP, "\x80"),
          tok(code::STOP, "\xFE"), end("\xFE\xFF")}},
        {"NUL is no white space",
         std::string("1\0"
                     "2",
                     3),
         {integer(1, "1"), tok(code::STOP, ""), integer(2, "2"), end("2\xFF")}},
        {"0xFF where a token begins",
         "PA\xFF"
         "10;",
         {tok(code::PA, "PA"), end("PA\xFF"), integer(10, "10"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"0xFF ends a number",
         "12\xFF"
         "34;",
         {integer(12, "12"), integer(34, "34"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"0xFF ends a label",
         "LBab\xFF"
         "PA;",
         {lb("ab", "LBab\xFF"), tok(code::PA, "PA"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"0xFF ends a skipped command",
         "CI5\xFF"
         "PU;",
         {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"0xFF ends the pass-over to ':'",
         ".I8x\xFF"
         "PA:PU;",
         {end("8x\xFF"), tok(code::PA, "PA"), tok(code::STOP, ":"), tok(code::PU, "PU"), tok(code::SEMI, ";"),
          end(";\xFF")}},
        {"0xFF after SP: given back, the reading goes on after it",
         "SP\xFF"
         "3;",
         {pen(0, "SP"), integer(3, "3"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"a character given back is read again",
         "SP;10,20",
         {pen(0, "SP"), tok(code::SEMI, ";"), integer(10, "10"), tok(code::COMMA, ","), integer(20, "20"),
          end("20\xFF")}},
        {"the end of input given back reads as the end again", "SP", {pen(0, "SP"), end("SP\xFF"), end("SP\xFF\xFF")}},
        {"the end of input given back after a number", "5", {integer(5, "5"), end("5\xFF")}},
    };

    // Steps back across the 16 KB chunks in which baggage members are read:
    // the ',' after 12 and the ';' after SP are the first bytes of a chunk.
    {
        // The 1 and 2 lie at offsets 16382 and 16383, so the comma is at 16384, the first byte of
        // the second chunk. The lexer must read it to see that the number has ended, then give it
        // back across the boundary.
        std::string s = pad_to("", 16382) + "12,";
        // The S and P lie at 32766 and 32767, which puts the semicolon at 32768, the start of the
        // third chunk. It is read in search of a pen digit and given back.
        s = pad_to(s, 32766) + "SP;\n";
        rows.push_back(
            {"steps back across the baggage chunk boundaries",
             s,
             {integer(12, "12"), tok(code::COMMA, ","), pen(0, "SP"), tok(code::SEMI, ";"), end(";\n\xFF")}});
    }
    // Every byte from 0x80 to 0xFE: not part of a number, not a letter of a
    // command, not white space.
    {
        Row r{"the bytes 0x80 to 0xFE", "", {}};
        // 0xFF is left out because it reads as the end of input and has rows of its own. The
        // counter is an int, so the comparison doesn't depend on whether char is signed.
        for (int b = 0x80; b <= 0xFE; ++b) {
            const std::string c(1, static_cast<char>(b));
            // Each byte is tried in two places: after a digit, where it must end the number and
            // come back as STOP, and after a capital, where it must make a bad pair. For 0x80 the
            // tokens are INT 5, STOP "\x80" and BAD "P\x80".
            r.input += "5" + c + "P" + c + " ";
            r.expect.push_back(integer(5, "5"));
            r.expect.push_back(tok(code::STOP, c));
            r.expect.push_back(tok(code::BAD, "P" + c));
        }
        // The last bad pair stays in yytext, and the blank after it and the end marker are added
        // behind it.
        r.expect.push_back(end("P\xFE \xFF"));
        rows.push_back(r);
    }
    // A long source read through many stream buffers and baggage chunks.
    {
        // The line has 17 bytes, so 2,000 of them make 34,000 and reach into the third 16 KB
        // chunk. Since 17 doesn't divide 16,384, the lines fall differently on each chunk
        // boundary.
        Row r{"a source of 34,000 bytes", repeat("PA10,20;PD-5,.5;\n", 2000), {}};
        for (int i = 0; i < 2000; ++i) {
            for (const Tok &t : {tok(code::PA, "PA"), integer(10, "10"), tok(code::COMMA, ","), integer(20, "20"),
                                 tok(code::SEMI, ";"), tok(code::PD, "PD"), integer(-5, "-5"), tok(code::COMMA, ","),
                                 real(0.5f, ".5"), tok(code::SEMI, ";")})
                r.expect.push_back(t);
        }
        r.expect.push_back(end(";\n\xFF"));
        rows.push_back(r);
    }
    check_table(rows);
}

// ---------------------------------------------------------------------
// Mnemonics and what is read after them.

// What the lexer does with each pair of capitals.
enum class Kind { Returned, Label, Pen, Init, Skipped, Bad };

// States the expected treatment of a pair independently of the module's own table. *code is
// written only for Returned; for the other kinds the caller's value stays. The pair must not be
// empty, since its first character is looked at.
Kind kind_of(const std::string &m, int *code)
{
    static const struct {
        const char *mnemonic;
        int code;
    } returned[] = {{"SC", code::SC}, {"LT", code::LT}, {"PA", code::PA}, {"PR", code::PR}, {"PU", code::PU},
                    {"PD", code::PD}, {"EA", code::EA}, {"RA", code::RA}, {"UC", code::UC}};
    // Only the skipped pairs outside the C and O families are listed; those two families are
    // handled by their first letter below.
    static const char *const skipped[] = {"SA", "SI", "SM", "SR", "SS", "DI", "DR", "DT", "DC", "DP",
                                          "IM", "IP", "IW", "TL", "VS", "XT", "YT", "RO", "PS", "SL"};
    for (const auto &r : returned)
        if (m == r.mnemonic) {
            *code = r.code;
            return Kind::Returned;
        }
    if (m == "LB")
        return Kind::Label;
    if (m == "SP")
        return Kind::Pen;
    if (m == "IN" || m == "DF")
        return Kind::Init;
    // Any capital may follow, so CI and OA are skipped, and so are pairs such as CQ. No pair in
    // the tests above begins with C or O, so the order of the checks doesn't change the answer. A
    // second character that is no capital is another matter: "Oa" is a bad pair.
    if (m[0] == 'C' || m[0] == 'O')
        return Kind::Skipped;
    for (const char *s : skipped)
        if (m == s)
            return Kind::Skipped;
    return Kind::Bad;
}

TEST(Lexer, MnemonicsAndCommands)
{
    // The texts show which characters a token uses up. After IN or DF the next character is taken
    // in whatever it is, so "IN ;" gives STOP with "IN " and then a separate semicolon. A skipped
    // command at the end of input uses up one end marker itself, and the END that follows adds a
    // second: "CI100\xFF\xFF".
    std::vector<Row> rows = {
        {"SP3;", "SP3;", {pen(3, "SP3"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"SP;", "SP;", {pen(0, "SP"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"SP12; reads one digit only", "SP12;", {pen(1, "SP1"), integer(2, "2"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"SP 2; skips no blank before the digit",
         "SP 2;",
         {pen(0, "SP"), integer(2, "2"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"LBABC and a newline", "LBABC\n", {lb("ABC", "LBABC\n"), end("LBABC\n\xFF")}},
        {"LBABC, a carriage return and a newline", "LBABC\r\n", {lb("ABC\r", "LBABC\r\n"), end("LBABC\r\n\xFF")}},
        {"LBABC at the end of input", "LBABC", {lb("ABC", "LBABC\xFF"), end("LBABC\xFF\xFF")}},
        {"LB and a newline: the empty label", "LB\n", {lb("", "LB\n"), end("LB\n\xFF")}},
        {"LB, a blank and ABC: the blank is label text", "LB ABC\n", {lb(" ABC", "LB ABC\n"), end("LB ABC\n\xFF")}},
        {"LBA;PA0,0; is all label", "LBA;PA0,0;\n", {lb("A;PA0,0;", "LBA;PA0,0;\n"), end("LBA;PA0,0;\n\xFF")}},
        {"ETX and ';' are label text",
         "LBHi\x03;PU;\nPU;",
         {lb("Hi\x03;PU;", "LBHi\x03;PU;\n"), tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"IN;", "IN;", {tok(code::INIT, "IN;"), end("IN;\xFF")}},
        {"DF;", "DF;", {tok(code::INIT, "DF;"), end("DF;\xFF")}},
        {"IN ;", "IN ;", {tok(code::STOP, "IN "), tok(code::SEMI, ";"), end(";\xFF")}},
        {"IN and a newline", "IN\n", {tok(code::STOP, "IN\n"), end("IN\n\xFF")}},
        {"DF at the end of input", "DF", {tok(code::STOP, "DF\xFF"), end("DF\xFF\xFF")}},
        {"CI100; is skipped whole", "CI100;PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"OA; is skipped whole", "OA;PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"SI, a newline and PA10,10; are skipped through that ';'", "SI\nPA10,10;", {end("SI\nPA10,10;\xFF")}},
        {"the command after a skipped one",
         "SI\nPA10,10;PU;",
         {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"a skipped command without ';' runs to the end", "CI100", {end("CI100\xFF\xFF")}},
        {"AA100,100,90;",
         "AA100,100,90;",
         {tok(code::BAD, "AA"), integer(100, "100"), tok(code::COMMA, ","), integer(100, "100"), tok(code::COMMA, ","),
          integer(90, "90"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"P1", "P1", {tok(code::BAD, "P1"), end("P1\xFF")}},
        {"Oa", "Oa", {tok(code::BAD, "Oa"), end("Oa\xFF")}},
        {"EA", "EA", {tok(code::EA, "EA"), end("EA\xFF")}},
        {"ER", "ER", {tok(code::BAD, "ER"), end("ER\xFF")}},
        {"L at the end of input", "L", {tok(code::BAD, "L\xFF"), end("L\xFF\xFF")}},
        {"UC1,2;",
         "UC1,2;",
         {tok(code::UC, "UC"), integer(1, "1"), tok(code::COMMA, ","), integer(2, "2"), tok(code::SEMI, ";"),
          end(";\xFF")}},
    };

    // Every pair of capitals, each followed by ";", a newline, PU; and a
    // newline.
    Row all{"every pair of capitals", "", {}};
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string m{a, b};
            // The semicolon ends a skipped command and the first newline ends a label, so each
            // kind of pair is finished before PU. That PU must then come out whole, which shows
            // that the lexer is in step again before the next pair.
            all.input += m + ";\nPU;\n";
            int code = 0;
            switch (kind_of(m, &code)) {
            case Kind::Returned:
                all.expect.push_back(tok(code, m));
                all.expect.push_back(tok(code::SEMI, ";"));
                break;
            case Kind::Label:
                // The semicolon is label text here, so no SEMI is expected; the newline ends the
                // label.
                all.expect.push_back(lb(";", "LB;\n"));
                break;
            case Kind::Pen:
                all.expect.push_back(pen(0, "SP"));
                all.expect.push_back(tok(code::SEMI, ";"));
                break;
            case Kind::Init:
                // The semicolon belongs to the INIT token itself and doesn't come out a second
                // time.
                all.expect.push_back(tok(code::INIT, m + ";"));
                break;
            // Nothing is expected, as the command is passed over together with its semicolon and
            // the next token is PU.
            case Kind::Skipped:
                break;
            case Kind::Bad:
                // Only the two capitals are used up by a bad pair; the rest is read as ordinary
                // tokens, so the semicolon comes out.
                all.expect.push_back(tok(code::BAD, m));
                all.expect.push_back(tok(code::SEMI, ";"));
                break;
            }
            all.expect.push_back(tok(code::PU, "PU"));
            all.expect.push_back(tok(code::SEMI, ";"));
        }
    }
    all.expect.push_back(end(";\n\xFF"));
    rows.push_back(all);
    check_table(rows);
}

// ---------------------------------------------------------------------
// Tokenizer: numbers, white space, the split of a one-character prefix
// and the pass-over to ':'.

TEST(Lexer, TokenizerNumbersAndSplit)
{
    const std::vector<Tok> pa_pd = {tok(code::PA, "PA"),   integer(10, "10"),   tok(code::COMMA, ","),
                                    integer(20, "20"),     tok(code::PD, "PD"), integer(30, "30"),
                                    tok(code::COMMA, ","), integer(40, "40"),   tok(code::SEMI, ";")};
    // Takes the sequence by value, so the shared pa_pd stays without an END and can serve both
    // line-ending rows, which differ only in the text that END shows.
    auto with_end = [](std::vector<Tok> v, const std::string &text) {
        v.push_back(end(text));
        return v;
    };
    // A capital, '(', ')' or '@' straight after a number changes its meaning. After one digit the
    // two characters are a prefix and vanish: "5@PU;" gives just PU and the semicolon. After a
    // longer number they come out as STOP: in "20PD30" the text is "20P", the next pair is "D3",
    // and only the 0 is left as a number.
    check_table({
        {"PA10,20;",
         "PA10,20;",
         {tok(code::PA, "PA"), integer(10, "10"), tok(code::COMMA, ","), integer(20, "20"), tok(code::SEMI, ";"),
          end(";\xFF")}},
        {"PA10,20PD30,40;",
         "PA10,20PD30,40;",
         {tok(code::PA, "PA"), integer(10, "10"), tok(code::COMMA, ","), tok(code::STOP, "20P"), tok(code::BAD, "D3"),
          integer(0, "0"), tok(code::COMMA, ","), integer(40, "40"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"PA10,20, a newline and PD30,40;", "PA10,20\nPD30,40;", with_end(pa_pd, ";\xFF")},
        {"lines ended by CR LF", "PA10,20\r\nPD30,40;\r\n", with_end(pa_pd, ";\r\n\xFF")},
        {"10 ,20", "10 ,20", {integer(10, "10"), tok(code::COMMA, ","), integer(20, "20"), end("20\xFF")}},
        {"-5", "-5", {integer(-5, "-5"), end("-5\xFF")}},
        {"-.5", "-.5", {real(-0.5f, "-.5"), end("-.5\xFF")}},
        {"5.", "5.", {real(5.0f, "5."), end("5.\xFF")}},
        {"--5", "--5", {tok(code::STOP, "--"), integer(5, "5"), end("5\xFF")}},
        {"+5", "+5", {tok(code::STOP, "+"), integer(5, "5"), end("5\xFF")}},
        {"5-3", "5-3", {integer(5, "5"), integer(-3, "-3"), end("-3\xFF")}},
        {"12.5,-3", "12.5,-3", {real(12.5f, "12.5"), tok(code::COMMA, ","), integer(-3, "-3"), end("-3\xFF")}},
        {"1.2.3 converts its longest prefix", "1.2.3", {real(1.2f, "1.2.3"), end("1.2.3\xFF")}},
        {"a lone '.'", ".", {real(0.0f, "."), end(".\xFF")}},
        {"a lone '-' at the end of input", "-", {tok(code::STOP, "-\xFF"), end("-\xFF\xFF")}},
        {"'-' before a capital", "-P", {tok(code::STOP, "-P"), end("-P\xFF")}},
        {"pa10,10;",
         "pa10,10;",
         {tok(code::STOP, "p"), tok(code::STOP, "a"), integer(10, "10"), tok(code::COMMA, ","), integer(10, "10"),
          tok(code::SEMI, ";"), end(";\xFF")}},
        {"ESC, ':' and '\"' where a token begins",
         "\x1b:\"5",
         {tok(code::STOP, "\x1b"), tok(code::STOP, ":"), tok(code::STOP, "\""), integer(5, "5"), end("5\xFF")}},
        {"every white space character", "\t\v\f\r\n 5", {integer(5, "5"), end("5\xFF")}},
        {".(IN;", ".(IN;", {tok(code::INIT, "IN;"), end("IN;\xFF")}},
        {".(, a newline and IN;", ".(\nIN;", {tok(code::INIT, "IN;"), end("IN;\xFF")}},
        {".I81;;17:PA0,0;",
         ".I81;;17:PA0,0;",
         {tok(code::PA, "PA"), integer(0, "0"), tok(code::COMMA, ","), integer(0, "0"), tok(code::SEMI, ";"),
          end(";\xFF")}},
        {"1PA:PU;", "1PA:PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"1E5, passes over everything to the end", "1E5,", {end("5,\xFF"), end("5,\xFF\xFF")}},
        {"1E5, passes over everything through ':'",
         "1E5,PA1:PU;",
         {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {".( at the end of input", ".(", {end(".(\xFF")}},
        {"1P at the end of input", "1P", {end("1P\xFF")}},
        {"1PA at the end of input", "1PA", {end("A\xFF\xFF"), end("A\xFF\xFF\xFF")}},
        {"5@PU;", "5@PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"5(PU;", "5(PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"5)PU;", "5)PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"-5PU; is no prefix", "-5PU;", {tok(code::STOP, "-5P"), tok(code::BAD, "U;"), end("U;\xFF")}},
        {".5PU; is no prefix", ".5PU;", {tok(code::STOP, ".5P"), tok(code::BAD, "U;"), end("U;\xFF")}},
        {"'(', ')' and '@' after a number of two characters",
         "12(PU;12)PU;12@PU;",
         {tok(code::STOP, "12("), tok(code::PU, "PU"), tok(code::SEMI, ";"), tok(code::STOP, "12)"),
          tok(code::PU, "PU"), tok(code::SEMI, ";"), tok(code::STOP, "12@"), tok(code::PU, "PU"), tok(code::SEMI, ";"),
          end(";\xFF")}},
        {"an unknown pair of capitals after a prefix",
         "1PAB,5:PU;",
         {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"';' as third character", "1P;PU;:SP2;", {pen(2, "SP2"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"';' as third character, ':' right after it",
         "5P;:PU;",
         {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"a skipped command after a prefix", "1PCI5;PU;", {tok(code::PU, "PU"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"IN without ';' after a prefix", "1PINX", {tok(code::STOP, "INX"), end("INX\xFF")}},
        {"a label after a prefix", "1PLBhi\n", {lb("hi", "LBhi\n"), end("LBhi\n\xFF")}},
        {"a prefix before a lower-case letter", "1Pa", {tok(code::STOP, "a"), end("a\xFF")}},
    });
}

// ---------------------------------------------------------------------
// Limits: long labels and token texts, and numbers out of range.

// Reals at FLT_MAX (3.40282347e38), at 3.4028235e38, at the double just
// below halfway to 2^128 and at halfway, and at 3.4028236e38: the first
// three narrow to FLT_MAX, the last two to an infinity; of either sign.
Row near_limit_row(bool negative)
{
    // The sign in the text and the factor for the value must go together. Multiplying by -1 turns
    // FLT_MAX into -FLT_MAX and infinity into negative infinity.
    const std::string sign = negative ? "-" : "";
    const float s = negative ? -1.0f : 1.0f;
    // The trailing '.' makes these reals. Without it the same digits would be an integer token and
    // come out as INT_MAX.
    const std::pair<const char *, float> reals[] = {
        {"340282346638528859811704183484516925440.", FLT_MAX},
        {"340282350000000000000000000000000000000.", FLT_MAX},
        {"340282356779733623858607532500980858880.", FLT_MAX},
        {"340282356779733661637539395458142568448.", HUGE_VALF},
        {"340282360000000000000000000000000000000.", HUGE_VALF},
    };
    Row row{negative ? "negative reals next to the float limit" : "reals next to the float limit", "", {}};
    for (const auto &[text, value] : reals) {
        row.input += sign + text + ",";
        row.expect.push_back(real(s * value, sign + text));
        row.expect.push_back(tok(code::COMMA, ","));
    }
    row.expect.push_back(end(",\xFF"));
    return row;
}

TEST(Lexer, Limits)
{
    const std::string long_line = text_run(5000);
    // 399 is the most that yytext holds, its last byte being kept for the NUL. A longer token is
    // read to its end, but only these first characters are kept and converted.
    const std::string n399(399, '9');
    // 40 digits, about 1.23e39, which is above FLT_MAX but well within a double, so the infinity
    // arises in the narrowing to float. The 1,000-character real with 398 zeros kept is beyond a
    // double as well.
    const std::string big40 = "1234567890123456789012345678901234567890.";
    // Two limits apply to a label: 1,023 bytes of label, and 399 of token text, of which LB takes
    // two and leaves 397. A label of 396 bytes just leaves room for its newline; with 397 the
    // newline is used up but not kept. Once the text is full, the end marker isn't added either,
    // so END shows the same text as the label.
    std::vector<Row> rows = {
        {"a label line of 5,000 bytes",
         "LB" + long_line + "\nPU;",
         {lb(long_line.substr(0, 1023), "LB" + long_line.substr(0, 397)), tok(code::PU, "PU"), tok(code::SEMI, ";"),
          end(";\xFF")},
         long_line.substr(0, 1023)},
        {"a label of 1,023 bytes",
         "LB" + long_line.substr(0, 1023) + "\n",
         {lb(long_line.substr(0, 1023), "LB" + long_line.substr(0, 397)), end("LB" + long_line.substr(0, 397))}},
        {"a label of 1,024 bytes",
         "LB" + long_line.substr(0, 1024) + "\n",
         {lb(long_line.substr(0, 1023), "LB" + long_line.substr(0, 397)), end("LB" + long_line.substr(0, 397))}},
        {"a label of 396 bytes fits yytext with its newline",
         "LB" + long_line.substr(0, 396) + "\n",
         {lb(long_line.substr(0, 396), "LB" + long_line.substr(0, 396) + "\n"),
          end("LB" + long_line.substr(0, 396) + "\n")}},
        {"a label of 397 bytes",
         "LB" + long_line.substr(0, 397) + "\n;",
         {lb(long_line.substr(0, 397), "LB" + long_line.substr(0, 397)), tok(code::SEMI, ";"), end(";\xFF")}},
        {"a number of 1,000 digits",
         std::string(1000, '9') + ";",
         {integer(INT_MAX, n399), tok(code::SEMI, ";"), end(";\xFF")}},
        {"a negative number of 1,000 characters",
         "-" + std::string(999, '9') + ";",
         {integer(INT_MIN, "-" + n399.substr(1)), tok(code::SEMI, ";"), end(";\xFF")}},
        {"a token text of 600 characters: the value is that of the text kept",
         std::string(597, '0') + "123,",
         {integer(0, std::string(399, '0')), tok(code::COMMA, ","), end(",\xFF")}},
        {"a real whose '.' lies beyond the text kept",
         "1" + std::string(998, '0') + ".,",
         {real(HUGE_VALF, "1" + std::string(398, '0')), tok(code::COMMA, ","), end(",\xFF")}},
        {"a real of 1,000 characters",
         "." + std::string(999, '9') + ",",
         {real(1.0f, "." + n399.substr(1)), tok(code::COMMA, ","), end(",\xFF")}},
        {"integers at and beyond the 32-bit range",
         "2147483647,2147483648,-2147483648,-2147483649,99999999999999999999,-99999999999999999999;",
         {integer(INT_MAX, "2147483647"), tok(code::COMMA, ","), integer(INT_MAX, "2147483648"), tok(code::COMMA, ","),
          integer(INT_MIN, "-2147483648"), tok(code::COMMA, ","), integer(INT_MIN, "-2147483649"),
          tok(code::COMMA, ","), integer(INT_MAX, "99999999999999999999"), tok(code::COMMA, ","),
          integer(INT_MIN, "-99999999999999999999"), tok(code::SEMI, ";"), end(";\xFF")}},
        {"reals beyond the float range, and one too small for it",
         big40 + ",-" + big40 + ",.0000000000000000000000000000000000000000000000000000000000001;",
         {real(HUGE_VALF, big40), tok(code::COMMA, ","), real(-HUGE_VALF, "-" + big40), tok(code::COMMA, ","),
          real(0.0f, ".0000000000000000000000000000000000000000000000000000000000001"), tok(code::SEMI, ";"),
          end(";\xFF")}},
        // Narrowing to float rounds to nearest: a real that rounds to
        // FLT_MAX is FLT_MAX, and only one that rounds beyond the float
        // range is an infinity. Halfway between FLT_MAX and 2^128
        // (0x1.ffffffp127) rounds to even, which is beyond.
        near_limit_row(false),
        near_limit_row(true),
        {"5,000 blanks before a token",
         "LBcanary\n" + std::string(5000, ' ') + "LT",
         {lb("canary", "LBcanary\n"), tok(code::LT, "LT"), end("LT\xFF")},
         "canary"},
        {"a skipped command of 5,000 bytes",
         "LBcanary\nCI" + long_line + ";LT",
         {lb("canary", "LBcanary\n"), tok(code::LT, "LT"), end("LT\xFF")},
         "canary"},
        {"a pass-over to ':' of 5,000 bytes",
         "LBcanary\n.I8" + long_line + ":LT",
         {lb("canary", "LBcanary\n"), tok(code::LT, "LT"), end("LT\xFF")},
         "canary"},
        {"a label line of 5,000 bytes at the end of input",
         "LBcanary\nLB" + long_line,
         {lb("canary", "LBcanary\n"), lb(long_line.substr(0, 1023), "LB" + long_line.substr(0, 397)),
          end("LB" + long_line.substr(0, 397))}},
        // Each pass starts its text again at the front of yytext, however
        // far the last pass went: blank passes don't pile up markers.
        {"a blank pass after one that left text", "  ", {end("  \xFF")}},
        {"another blank pass", "  ", {end("  \xFF")}},
    };
    check_table(rows);
}

}  // namespace
