// Prints what the preparer's reader makes of a plot file, one Command a
// line, and the places it could not read: for looking at real files.
//   prep_dump FILE

#include <cstdio>
#include <string>

#include "prep/read/reader.h"

namespace {

// Turns a plot file into a readable listing on standard output. main hands a Printer to the reader
// and pulls Commands from it until next() returns false, printing each as it comes. Printer writes
// to the same stream, so malformed places and commands share one listing, both tagged with a byte
// offset.
struct Printer : prep::Diagnostics {
    void malformed(std::uint64_t offset, const std::string &what) override
    {
        std::printf("@%llu malformed: %s\n", static_cast<unsigned long long>(offset), what.c_str());
    }
};

// Escapes the backslash too, so a printed \x0A can only stand for a byte: a newline gives \x0A, a
// backslash \x5C.
std::string visible(const std::string &s)
{
    std::string out;
    // Unsigned, so that a byte such as 0xE9 stays 233 and prints as two hex digits instead of a
    // sign-extended negative.
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// An Instruction gets an empty string because main prints its name right after.
const char *kind_name(prep::Command::Kind k)
{
    switch (k) {
    case prep::Command::Instruction:
        return "";
    case prep::Command::PclReset:
        return "<reset>";
    case prep::Command::EnterGl:
        return "<enter HP-GL/2>";
    case prep::Command::LeaveGl:
        return "<leave HP-GL/2>";
    case prep::Command::PclPageEject:
        return "<page eject>";
    case prep::Command::PclSetting:
        return "<PCL setting>";
    case prep::Command::PclText:
        return "<PCL text>";
    case prep::Command::PclRasterRow:
        return "<PCL raster row>";
    }
    return "?";
}

}  // namespace

// Exits with 2 for bad usage, 1 if the file cannot be opened or the reader failed, otherwise 0.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: prep_dump FILE\n");
        return 2;
    }
    std::FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    Printer printer;
    prep::Reader reader(f, printer);
    prep::Command c;
    while (reader.next(c)) {
        std::printf("@%llu %s%s%s", static_cast<unsigned long long>(c.offset), kind_name(c.kind), c.name,
                    c.continued ? "+" : "");
        for (std::size_t i = 0; i < c.params.size(); ++i)
            std::printf("%s%g", i ? "," : " ", c.params[i]);
        if (c.has_text)
            std::printf(" \"%s\"", visible(c.text).c_str());
        // A pen choice, a pen-up and an absolute move followed by a relative one print as " :2 <
        // =100,200 5,0".
        for (const prep::PolylineStep &s : c.steps) {
            if (s.kind == prep::PolylineStep::SelectPen)
                std::printf(" :%d", s.pen);
            else if (s.kind == prep::PolylineStep::PenUp)
                std::printf(" <");
            else
                std::printf(" %s%g,%g", s.absolute ? "=" : "", s.x, s.y);
        }
        std::printf("\n");
    }
    std::fclose(f);
    return reader.failed() ? 1 : 0;
}
