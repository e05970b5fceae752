// Arbitrary bytes through the preparer's reader. Besides crashes, hangs and
// unbounded memory, it checks what every Command may hold (a two-letter
// upper-case name, bounded lists and texts, finite numbers within the
// format's range, offsets inside the input and in order), that the same
// bytes always give the same commands, and that the numeric commands,
// written back out as plain "NAME n,n,...;" text, read back as themselves.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "prep/read/pcl.h"
#include "prep/read/reader.h"

namespace {

// Receives the reader's reports of malformed places while it runs. size must be set before the
// first read, because every reported offset is held against it; an offset equal to size, the end
// of the input, is accepted.
struct Count : prep::Diagnostics {
    std::size_t places = 0;
    std::uint64_t size = 0;
    void malformed(std::uint64_t offset, const std::string &) override
    {
        if (offset > size)
            expectation("a malformed place beyond the end of the input");
        ++places;
    }
    // Aborting is what makes the fuzzer keep the input as a failure. It is static so that expect()
    // can use it without a Count.
    static void expectation(const char *what)
    {
        std::fprintf(stderr, "expectation broken: %s\n", what);
        std::abort();
    }
};

void expect(bool ok, const char *what)
{
    if (!ok)
        Count::expectation(what);
}

bool in_range(double v, double limit)
{
    return std::isfinite(v) && std::fabs(v) <= limit;
}

// last_offset is carried from one call to the next by the caller and starts at 0. Equal offsets
// pass, so several commands may share one place in the input.
void check(const prep::Command &c, std::uint64_t size, std::uint64_t &last_offset)
{
    expect(c.offset <= size, "a command beyond the end of the input");
    expect(c.offset >= last_offset, "commands out of order");
    last_offset = c.offset;
    expect(c.params.size() <= prep::Reader::kMaxParameters, "too many parameters");
    // A raster row is exempt here because it has its own limit of 65535 bytes below.
    expect(c.text.size() <= prep::Reader::kMaxText || c.kind == prep::Command::PclRasterRow, "text too long");
    expect(c.steps.size() <= prep::Reader::kMaxSteps + 2, "too many PE steps");
    for (double v : c.params)
        expect(in_range(v, prep::Reader::kMaxNumber), "a parameter out of range");
    for (const prep::PolylineStep &s : c.steps)
        expect(in_range(s.x, prep::Reader::kMaxNumber) && in_range(s.y, prep::Reader::kMaxNumber),
               "a PE coordinate out of range");
    // Each kind may fill only certain fields. Only an instruction has a name; the others must
    // leave it empty, and the last branch, for the remaining kinds, also forbids text and steps
    // but leaves the parameters open.
    if (c.kind == prep::Command::Instruction) {
        expect(c.name[0] >= 'A' && c.name[0] <= 'Z' && c.name[1] >= 'A' && c.name[1] <= 'Z' && c.name[2] == 0,
               "a mnemonic that is not two upper-case letters");
    } else if (c.kind == prep::Command::PclSetting) {
        expect(c.name[0] == 0 && c.text.size() == 3 && c.params.size() == 2 && c.steps.empty(),
               "a PCL setting without its family, group and letter, value and sign");
    } else if (c.kind == prep::Command::PclText) {
        expect(c.name[0] == 0 && !c.text.empty() && c.text.size() <= prep::PclFilter::kTextPiece && c.steps.empty(),
               "PCL text empty or beyond its piece size");
    } else if (c.kind == prep::Command::PclRasterRow) {
        // The single parameter repeats the length of the text: a row of 120 bytes must carry the
        // value 120.
        expect(c.name[0] == 0 && c.params.size() == 1 && c.params[0] == static_cast<double>(c.text.size()) &&
                   c.text.size() <= 65535 && c.steps.empty(),
               "a raster row without its bytes and their count, or beyond a row's count");
    } else {
        expect(c.name[0] == 0 && c.text.empty() && c.steps.empty(), "an event with an instruction's fields");
    }
}

// The name keeps its terminating zero, since it is later appended and compared as a C string.
struct Numeric {
    char name[3];
    std::vector<double> params;
};

// Reads the bytes; returns a description of every command, and the numeric
// commands (with parts of one long list joined).
std::string read_all(const uint8_t *data, size_t size, std::vector<Numeric> *numeric)
{
    // The stream is opened for reading only, so the bytes behind the const_cast are not written.
    // If no stream can be made, the result is an empty description and numeric stays as it was.
    std::FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!f)
        return "";
    Count count;
    count.size = size;
    prep::Reader reader(f, count);
    prep::Command c;
    std::string all;
    std::size_t commands = 0;
    std::uint64_t last = 0;
    while (reader.next(c)) {
        check(c, size, last);
        // This also stops a reader that returns commands without advancing: 10 bytes of input may
        // give at most 11 commands.
        expect(++commands <= size + 1, "more commands than bytes");
        char head[64];
        // The counts of parameters, text bytes and steps go in ahead of the contents, so the same
        // characters divided differently among the fields give another description.
        std::snprintf(head, sizeof head, "%d %s %llu %d %zu %zu %zu|", c.kind, c.name,
                      static_cast<unsigned long long>(c.offset), c.continued, c.params.size(), c.text.size(),
                      c.steps.size());
        all += head;
        for (double v : c.params)
            all += std::to_string(v) + ",";
        all += c.text;
        for (const prep::PolylineStep &s : c.steps)
            all += std::to_string(s.kind) + std::to_string(s.absolute) + std::to_string(s.pen) + ":" +
                   std::to_string(s.x) + "," + std::to_string(s.y) + " ";
        // Only commands that are fully described by a name and numbers can be rebuilt as plain
        // text. PE is left out by name as well, even when it has no steps.
        if (numeric && c.kind == prep::Command::Instruction && !c.has_text && c.steps.empty() &&
            !(c.name[0] == 'P' && c.name[1] == 'E')) {
            // Parts of 3 and 2 parameters become one entry of 5, so where the reader splits a list
            // does not matter to the comparison. A continued part with no entry before it starts
            // its own, as back() needs a non-empty list.
            if (c.continued && !numeric->empty()) {
                numeric->back().params.insert(numeric->back().params.end(), c.params.begin(), c.params.end());
            } else {
                numeric->push_back({{c.name[0], c.name[1], 0}, c.params});
            }
        }
    }
    // An input of 10 bytes allows 22 reports.
    expect(count.places <= 2 * size + 2, "more malformed places than bytes");
    expect(!reader.failed(), "a read error on a memory stream");
    std::fclose(f);
    return all;
}

}  // namespace

// Reads the input twice to compare the descriptions, then rebuilds text from the numeric commands
// of the first reading and reads that too. The rebuilt text passes through the same checks,
// against its own length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<Numeric> numeric;
    const std::string first = read_all(data, size, &numeric);
    expect(read_all(data, size, nullptr) == first, "the same bytes read differently");

    std::string text;
    for (const Numeric &n : numeric) {
        text += n.name;
        for (std::size_t i = 0; i < n.params.size(); ++i) {
            // Fixed notation: HP-GL numbers have no exponent.
            char buf[48];
            // Parameters 1 and 2.5 become "1.00000000000000,2.50000000000000". After the comma,
            // sign, point, decimals and terminator, the buffer has room for 30 digits before the
            // point.
            std::snprintf(buf, sizeof buf, "%s%.14f", i ? "," : "", n.params[i]);
            text += buf;
        }
        text += ";";
    }
    std::vector<Numeric> again;
    read_all(reinterpret_cast<const uint8_t *>(text.data()), text.size(), &again);
    // The sizes are compared before the elements because the loops index both lists by the counts
    // of the first; a mismatch aborts here instead of reading past the end.
    expect(again.size() == numeric.size(), "numeric commands written out read back as other commands");
    for (std::size_t i = 0; i < numeric.size(); ++i) {
        expect(std::string(again[i].name) == numeric[i].name, "a numeric command read back under another name");
        expect(again[i].params.size() == numeric[i].params.size(), "a parameter list read back changed");
        for (std::size_t k = 0; k < numeric[i].params.size(); ++k) {
            const double a = numeric[i].params[k], b = again[i].params[k];
            // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-9 for
            // 0.5, but 5e-6 for 5000.
            expect(std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(a)), "a parameter read back changed");
        }
    }
    return 0;
}
