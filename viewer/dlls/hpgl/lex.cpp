// The HP-GL lexer: characters from the plot source, the two-letter
// command mnemonics, and the tokenizer that feeds the interpreter.

#include <locale.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baggage.h"
#include "hpgl.h"

namespace {

// Characters in yytext; the next character read goes to this position.
// One count for the whole module; it never grows past the buffer's size,
// so characters beyond the 399th are counted only as far as that.
int yyindex = 0;

constexpr int kEndOfInput = -1;
constexpr unsigned char kEndByte = 0xFF;

// ---------------------------------------------------------------------
// Character source

[[gnu::noinline]] unsigned char read_baggage_byte(PlotInstance *pi)
{
    unsigned char byte = kEndByte;
    if (!QvBaggageEof(pi->baggage))
        QvBaggageRead(pi->baggage, &byte, 1);
    return byte;
}

// Every character of the plot comes through here, so it is inlined into
// the scanning loops, with the plain file as the likely case.
[[gnu::always_inline]] inline int mygetc(PlotInstance *pi)
{
    unsigned char byte = kEndByte;
    if (__builtin_expect(pi->baggage != nullptr, 0)) {
        byte = read_baggage_byte(pi);
    } else {
        const int c = getc_unlocked(pi->fp);
        if (c != EOF)
            byte = static_cast<unsigned char>(c);
    }
    const int i = yyindex;
    if (i < kTextSize - 1)
        pi->yytext[i] = static_cast<char>(byte);
    if (i < kTextSize)
        yyindex = i + 1;
    return static_cast<signed char>(byte);
}

// Gives the byte just read back to the stream. While it is still in the
// stream's buffer, stepping back over it is all ungetc does (the C
// library's own first case), here without taking the stream's lock.
[[gnu::always_inline]] inline void step_back(FILE *fp, int c)
{
#ifdef __GLIBC__
    if (fp->_IO_read_ptr > fp->_IO_read_base && fp->_IO_save_base == nullptr && !(fp->_flags & _IO_EOF_SEEN) &&
        static_cast<unsigned char>(fp->_IO_read_ptr[-1]) == static_cast<unsigned char>(c)) {
        --fp->_IO_read_ptr;
        return;
    }
#endif
    ungetc(static_cast<unsigned char>(c), fp);
}

[[gnu::always_inline]] inline void myungetc(int c, PlotInstance *pi)
{
    if (yyindex > 0) {
        --yyindex;
        if (yyindex < kTextSize)
            pi->yytext[yyindex] = '\0';
    }
    if (c == kEndOfInput)
        return;
    if (pi->baggage)
        QvBaggageSeek(pi->baggage, -1, 1);
    else
        step_back(pi->fp, c);
}

// ---------------------------------------------------------------------
// Character classes

// clang-format off
constexpr bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_number_char(int c) { return is_digit(c) || c == '.'; }
constexpr bool is_white(int c) { return (c >= '\t' && c <= '\r') || c == ' '; }
// clang-format on

// ---------------------------------------------------------------------
// Mnemonics

constexpr int kUnrecognised = 35;

struct Mnemonic {
    char first;
    char second;  // 0: any capital letter
    int code;
};

// By first letter.
// clang-format off
constexpr Mnemonic kMnemonics[] = {
    {'C', 0, 33},
    {'D', 'C', 11}, {'D', 'F', 32}, {'D', 'I', 8}, {'D', 'P', 12}, {'D', 'R', 9}, {'D', 'T', 10},
    {'E', 'A', 28},
    {'I', 'M', 13}, {'I', 'N', 31}, {'I', 'P', 14}, {'I', 'W', 15},
    {'L', 'B', 1}, {'L', 'T', 23},
    {'O', 0, 34},
    {'P', 'A', 24}, {'P', 'D', 27}, {'P', 'R', 25}, {'P', 'S', 21}, {'P', 'U', 26},
    {'R', 'A', 29}, {'R', 'O', 20},
    {'S', 'A', 3}, {'S', 'C', 22}, {'S', 'I', 4}, {'S', 'L', 42}, {'S', 'M', 5},
    {'S', 'P', 2}, {'S', 'R', 6}, {'S', 'S', 7},
    {'T', 'L', 16},
    {'U', 'C', 30},
    {'V', 'S', 17},
    {'X', 'T', 18},
    {'Y', 'T', 19},
};
// clang-format on

using CommandTable = std::array<std::array<unsigned char, 26>, 26>;

constexpr CommandTable make_command_table()
{
    CommandTable table{};
    for (auto &row : table)
        row.fill(kUnrecognised);
    for (const Mnemonic &m : kMnemonics) {
        auto &row = table[m.first - 'A'];
        if (m.second == 0)
            row.fill(static_cast<unsigned char>(m.code));
        else
            row[m.second - 'A'] = static_cast<unsigned char>(m.code);
    }
    return table;
}

constexpr CommandTable kCommandTable = make_command_table();

// Command code of the two characters at the start of yytext.
int GetCommand(const PlotInstance *pi)
{
    const int first = pi->yytext[0];
    const int second = pi->yytext[1];
    if (!is_capital(first) || !is_capital(second))
        return kUnrecognised;
    return kCommandTable[first - 'A'][second - 'A'];
}

// ---------------------------------------------------------------------
// Commands

// Reads the rest of the line after "LB" as the label text.
void read_label(PlotInstance *pi)
{
    int n = 0;
    for (int c = mygetc(pi); c != '\n' && c != kEndOfInput; c = mygetc(pi)) {
        if (n < kLabelSize - 1)
            pi->label[n++] = static_cast<char>(c);
    }
    pi->label[n] = '\0';
}

void skip_through_semicolon(PlotInstance *pi)
{
    for (int c = mygetc(pi); c != ';' && c != kEndOfInput; c = mygetc(pi)) {
    }
}

int DoCommand(PlotInstance *pi)
{
    if (!is_capital(mygetc(pi)))
        return TOK_BAD;

    const int code = GetCommand(pi);
    // The codes that share an action on one line.
    // clang-format off
    switch (code) {
    case 1:
        read_label(pi);
        return TOK_LB;
    case 2: {
        const int c = mygetc(pi);
        if (is_digit(c)) {
            pi->yylval.i = c - '0';
        } else {
            myungetc(c, pi);
            pi->yylval.i = 0;
        }
        return TOK_SP;
    }
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        return code;
    case 30:
        return TOK_UC;
    case 31: case 32:
        return mygetc(pi) == ';' ? TOK_INIT : TOK_STOP;
    case 33: case 34: case 42:
        skip_through_semicolon(pi);
        return TOK_SKIPPED;
    default:
        if (code >= 3 && code <= 21) {
            skip_through_semicolon(pi);
            return TOK_SKIPPED;
        }
        return TOK_BAD;
    }
    // clang-format on
}

// ---------------------------------------------------------------------
// Numbers

// Decimal integer with an optional leading '-', as atoi reads it, but
// saturating at the limits of int.
int convert_int(const char *text)
{
    const bool negative = *text == '-';
    if (negative)
        ++text;
    long long value = 0;
    for (; is_digit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Halfway between FLT_MAX and 2^128: a double from here on rounds beyond
// the float range (the halfway point itself rounds to even, 2^128), one
// below it rounds to FLT_MAX.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// Decimal real in double precision, narrowed to float with rounding to
// nearest: what rounds beyond the float range becomes an infinity of the
// same sign. Plots always write '.' for the decimal point, whatever
// locale the viewer runs in.
float convert_real(const char *text)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const double d = c_locale ? strtod_l(text, nullptr, c_locale) : std::strtod(text, nullptr);
    if (d >= kFloatOverflow)
        return HUGE_VALF;
    if (d <= -kFloatOverflow)
        return -HUGE_VALF;
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(d);
}

// The value of a number's characters, accumulated as they are read. It is
// the number's value only for a run of at most nine digits (no '.', no
// overflow); anything longer is converted from yytext.
struct Digits {
    unsigned long long value = 0;
    unsigned long long count = 0;
    void add(int c)
    {
        value = value * 10 + static_cast<unsigned>(c - '0');
        ++count;
    }
};

constexpr int kNotInBuffer = INT_MIN;

// Takes the number characters that follow straight from the stream's
// buffer, as far as it holds them, exactly as mygetc would take them one
// by one; notes a '.' in real. Returns the character after them, left in
// the buffer, or kNotInBuffer when the buffer holds no more or yytext is
// full. A baggage source is left to mygetc.
int take_number_chars(PlotInstance *pi, bool &real, Digits &digits)
{
#ifdef __GLIBC__
    if (pi->baggage)
        return kNotInBuffer;
    FILE *fp = pi->fp;
    const char *p = fp->_IO_read_ptr;
    const char *const end = fp->_IO_read_end;
    int i = yyindex;
    bool dot = false;
    for (; p < end && is_number_char(static_cast<unsigned char>(*p)); ++p) {
        dot = dot || *p == '.';
        digits.add(static_cast<unsigned char>(*p));
        if (i < kTextSize - 1)
            pi->yytext[i] = *p;
        if (i < kTextSize)
            ++i;
    }
    fp->_IO_read_ptr = const_cast<char *>(p);
    yyindex = i;
    real = real || dot;
    return p < end && i < kTextSize ? static_cast<signed char>(*p) : kNotInBuffer;
#else
    (void)pi;
    (void)real;
    (void)digits;
    return kNotInBuffer;
#endif
}

int DoNumber(PlotInstance *pi)
{
    int c = static_cast<unsigned char>(pi->yytext[0]);
    if (c == '-')
        c = mygetc(pi);
    if (!is_number_char(c))
        return TOK_STOP;

    bool real = c == '.';
    Digits digits;
    digits.add(c);
    // A character that ends the number is read and given back. When it is
    // still in the buffer and begins no command, it is only looked at:
    // reading and giving back would leave yytext, yyindex and the stream
    // as they are. Not so for the byte 0xFF, which reads as the end of
    // input and is not given back.
    bool looked_at = false;
    for (;;) {
        const int next = take_number_chars(pi, real, digits);
        if (next != kNotInBuffer && next != kEndOfInput && !is_capital(next) && next != '(' && next != ')' &&
            next != '@') {
            c = next;
            looked_at = true;
            break;
        }
        c = mygetc(pi);
        real = real || c == '.';
        if (!is_number_char(c))
            break;
        digits.add(c);
    }

    if (is_capital(c) || c == '(' || c == ')' || c == '@') {
        if (yyindex != 2)
            return TOK_STOP;
        const int third = mygetc(pi);
        if (is_capital(third) || is_digit(third) || third == ';')
            return TOK_SPLIT;
        myungetc(third, pi);
        return TOK_SKIPPED;
    }

    if (!looked_at)
        myungetc(c, pi);
    if (real) {
        pi->yylval.f = convert_real(pi->yytext);
    } else if (digits.count <= 9) {
        const int value = static_cast<int>(digits.value);
        pi->yylval.i = pi->yytext[0] == '-' ? -value : value;
    } else {
        pi->yylval.i = convert_int(pi->yytext);
    }
    return real ? TOK_REAL : TOK_INT;
}

// ---------------------------------------------------------------------
// Tokenizer

int SkipWhite(PlotInstance *pi)
{
    int c;
    do {
        c = mygetc(pi);
    } while (is_white(c));
    return c;
}

// The instance whose yytext is NUL from position yyindex on: the lexer only
// ever writes below yyindex, and clears what it gives back. Any other
// instance, and the first token of a pass, has its whole buffer cleared.
const PlotInstance *text_owner = nullptr;

void begin_token(PlotInstance *pi, int c)
{
    const int used = pi == text_owner ? yyindex : kTextSize;
    // Most tokens are short: clearing a fixed 16 bytes is two stores, and
    // the bytes beyond the used part are NUL already.
    if (used <= 16)
        std::memset(pi->yytext, 0, 16);
    else
        std::memset(pi->yytext, 0, static_cast<std::size_t>(used));
    text_owner = pi;
    pi->yytext[0] = static_cast<char>(c);
    yyindex = 1;
}

// After a dropped prefix that no command follows: passes over everything
// through the next ':'. Returns TOK_SKIPPED after a ':', TOK_END at the end
// of input.
int recover_to_colon(PlotInstance *pi)
{
    if (pi->yytext[yyindex - 1] == ':')
        return TOK_SKIPPED;
    for (int c = mygetc(pi); c != kEndOfInput; c = mygetc(pi)) {
        if (c == ':')
            return TOK_SKIPPED;
    }
    return TOK_END;
}

// A one-character number glued to the front of a command: the third
// character of yytext begins the command.
int split_prefix(PlotInstance *pi)
{
    pi->yytext[0] = pi->yytext[2];
    pi->yytext[1] = '\0';
    pi->yytext[2] = '\0';
    yyindex = 1;
    const int token = DoCommand(pi);
    return token == TOK_BAD ? recover_to_colon(pi) : token;
}

}  // namespace

void lex_begin_pass()
{
    yyindex = 0;
    text_owner = nullptr;
}

HPGL_EXPORT int yylex(PlotInstance *pi)
{
    for (;;) {
        const int c = SkipWhite(pi);
        if (c == kEndOfInput)
            return TOK_END;
        begin_token(pi, c);

        if (c == ',')
            return TOK_COMMA;
        if (c == ';')
            return TOK_SEMI;

        int token = is_capital(c) ? DoCommand(pi) : DoNumber(pi);
        if (token == TOK_SPLIT)
            token = split_prefix(pi);
        if (token != TOK_SKIPPED)
            return token;
    }
}
