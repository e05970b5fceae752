// The dialect the module reads.

#include "module_dialect.h"

#include <cstring>
#include <string_view>

namespace prep {

namespace {

// The mnemonics the module acts on.
constexpr std::string_view kRead[] = {"IN", "DF", "SP", "PA", "PR", "PU", "PD", "EA", "RA", "SC", "LT", "LB", "UC"};

constexpr int kEsc = 0x1b;

// Commands the module passes over through their ';' that change nothing
// drawn: velocity, input mask, digitizing, and the outputs (O and any
// letter).
constexpr std::string_view kHarmless[] = {"VS", "IM", "DC", "DP"};

bool read_by_module(char a, char b)
{
    for (std::string_view m : kRead)
        if (m[0] == a && m[1] == b)
            return true;
    for (std::string_view m : kHarmless)
        if (m[0] == a && m[1] == b)
            return true;
    return a == 'O';
}

// The bytes a token of the module begins with or that it passes over,
// besides the capital letters of its commands.
constexpr char kTokenBytes[] = " \t\n\v\f\r0123456789.-,;";

// Skips through the byte `end` or to the end of the input.
void skip_through(std::FILE *in, int end)
{
    for (int c = std::getc(in); c != EOF && c != end; c = std::getc(in)) {
    }
}

// Skips a PCL escape sequence after its ESC: a parameterized one ends at
// its first upper-case letter, a two-byte one (ESC E) at its second byte.
void skip_escape(std::FILE *in)
{
    const int first = std::getc(in);
    if (first == EOF ||
        (first >= 48 && first <= 126 && first != '%' && first != '&' && first != '(' && first != ')' && first != '*'))
        return;
    for (int c = std::getc(in); c != EOF; c = std::getc(in))
        if (c >= 'A' && c <= 'Z')
            return;
}

}  // namespace

long instructions_module_does_not_read(std::FILE *in)
{
    long count = 0;
    bool line_start = true;
    bool after_number = false;   // the byte before was a digit or '.'
    bool in_unreadable = false;  // within a run of bytes the module stops at
    for (int c = std::getc(in); c != EOF;) {
        const bool was_after_number = after_number;
        after_number = false;
        if (c == kEsc) {
            // A PJL line may follow the escape sequence that ends a job.
            ++count;
            skip_escape(in);
            line_start = true;
            in_unreadable = false;
            c = std::getc(in);
            continue;
        }
        if (c == '@' && line_start) {
            // A PJL line: "@PJL ENTER LANGUAGE = HPGL2".
            ++count;
            skip_through(in, '\n');
            c = '\n';
        } else if (c >= 'A' && c <= 'Z') {
            // A command glued to a number ("PA10,20PD") stops the module.
            if (was_after_number)
                ++count;
            const int second = std::getc(in);
            if (!(second >= 'A' && second <= 'Z')) {
                ++count;
                c = second;
                in_unreadable = false;
                line_start = false;
                continue;
            }
            if (c == 'L' && second == 'B') {
                skip_through(in, '\n');
                c = '\n';
            } else if ((c == 'I' && second == 'N') || (c == 'D' && second == 'F')) {
                // Read only when ';' follows at once: "INPU;" ends the plot.
                c = std::getc(in);
                if (c != ';') {
                    ++count;
                    line_start = false;
                    continue;
                }
            } else if (!read_by_module(static_cast<char>(c), static_cast<char>(second))) {
                ++count;
                skip_through(in, ';');
            }
        } else if (std::strchr(kTokenBytes, c) && c != 0) {
            after_number = (c >= '0' && c <= '9') || c == '.';
        } else if (!in_unreadable) {
            // Lower-case letters, control bytes, bytes beyond ASCII: where
            // a token begins, the module ends the plot.
            ++count;
            in_unreadable = true;
            line_start = c == '\n';
            c = std::getc(in);
            continue;
        } else {
            line_start = false;
            c = std::getc(in);
            continue;
        }
        in_unreadable = false;
        line_start = c == '\n';
        c = std::getc(in);
    }
    return count;
}

}  // namespace prep
