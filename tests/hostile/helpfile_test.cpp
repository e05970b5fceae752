// Hostile help files: archives that are cut short, that claim sizes their
// data does not have, that hold a gigabyte of zeros in a few megabytes,
// and member names with "..", "/" and NUL. The host refuses what it can't
// read with a one-line reason; whatever it opens, a pass reads without a
// crash, a hang or unbounded memory.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "baggage.h"
#include "hostile_support.h"
#include "viewer/services/helpfile.h"

namespace {

std::string write_bytes(const std::string &name, const std::string &bytes)
{
    return xenv::write_file(name, bytes);
}

struct OpenHelp {
    HelpFile *help = nullptr;
    std::string error;
    explicit OpenHelp(const std::string &path) { help = help_file_open(path.c_str(), &error); }
    ~OpenHelp() { help_file_close(help); }
};

TEST(HostileHelpFile, TruncatedArchiveIsRefusedWithAReason)
{
    const std::string whole_path =
        xenv::write_zip("whole.zip", {{"plot.hpgl", "PA0,0;PD33000,0;"}, {"other.hpgl", std::string(5000, 'x')}});
    std::ifstream in(whole_path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    std::vector<size_t> cuts;
    for (size_t k = 0; k < 16; ++k)
        cuts.push_back(whole.size() * k / 16);
    cuts.push_back(whole.size() - 1);
    for (const size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
        OpenHelp h(write_bytes("cut.zip", whole.substr(0, cut)));
        EXPECT_EQ(h.help, nullptr);
        EXPECT_EQ(h.error.rfind("cannot open help file \"", 0), 0u) << h.error;
        EXPECT_EQ(h.error.find('\n'), std::string::npos);
    }
}

TEST(HostileHelpFile, ClaimedSizesBeyondTheData)
{
    const std::string plot = "PA0,0;PD33000,0;";
    const std::string line = "(0,650)-(1000,650)";
    struct Row {
        const char *name;
        hostile::RawMember member;
        bool opens;
        std::vector<std::string> lines;                                    // what the pass draws
        std::string refusal = "\": member \"plot.hpgl\": it unpacks to ";  // where none
    };
    // 7 MiB that do not pack: a member of 600 MiB packed so is refused by
    // its size alone, not by how well it packs.
    std::string noise(7 << 20, '\0');
    std::uint32_t seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    // A stored member's claimed size runs into the archive's directory,
    // which the host's consistency check refuses; a compressed member
    // that claims more than a plot member may unpack to is refused as
    // damaged when it is opened, as a zip bomb is; one that claims less
    // ends where its data ends.
    const Row rows[] = {
        {"stored, claims 2 GB", {"plot.hpgl", plot, 0x7fffffff, false}, false, {}},
        {"stored, claims 4 GB", {"plot.hpgl", plot, 0xfffffffe, false}, false, {}},
        {"compressed, claims 2 GB", {"plot.hpgl", plot, 0x7fffffff, true}, true, {}},
        {"compressed, claims 4 GB", {"plot.hpgl", plot, 0xfffffffe, true}, true, {}},
        {"compressed, claims 1 byte", {"plot.hpgl", plot, 1, true}, true, {line}},
        {"compressed, claims 600 MiB, packed to more than its hundredth",
         {"plot.hpgl", noise, 600 << 20, true},
         true,
         {},
         "\": member \"plot.hpgl\": it unpacks to 600.0 MiB; a plot member"},
        // The directory says less than the data holds: refused by the bytes
        // read, once beyond 16 MiB they are more than 100 times those packed.
        {"compressed, claims 1 byte, 20 MiB of one byte",
         {"plot.hpgl", std::string(20 << 20, '0'), 1, true},
         true,
         {},
         "\": member \"plot.hpgl\": it unpacks to more than 16.0 MiB, "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OpenHelp h(write_bytes("claims.zip", hostile::raw_zip({row.member})));
        ASSERT_EQ(h.help != nullptr, row.opens) << h.error;
        if (!h.help) {
            EXPECT_EQ(h.error.rfind("cannot open help file \"", 0), 0u) << h.error;
            continue;
        }
        EmbeddedPlot w("!plot.hpgl");
        w.data.help_file = h.help;
        const std::string said = w.render();
        if (row.lines.empty()) {
            EXPECT_NE(said.find(row.refusal), std::string::npos) << said;
            EXPECT_NE(said.find("; a plot member is refused beyond 512 MiB"), std::string::npos) << said;
            EXPECT_NE(said.find("Could not open baggage file \"plot.hpgl\" for read access.\n"), std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(recording::lines(), row.lines);
    }
}

TEST(HostileHelpFile, DamagedMemberIsRefusedNamingIt)
{
    std::string plot;
    for (int i = 0; i < 3000; ++i)
        plot += "PA0,0;PD33000,0;\n";
    // Compressed data with bytes overwritten in the middle of the stream.
    std::string broken = hostile::raw_zip({{"sound.hpgl", "PA0,0;"}, {"plot.hpgl", plot, -1, true}});
    const size_t middle = broken.size() / 2;
    for (size_t i = middle; i < middle + 16; ++i)
        broken[i] = static_cast<char>(~broken[i]);
    const struct {
        const char *name;
        std::string bytes;
    } rows[] = {
        {"stored, wrong checksum", hostile::raw_zip({{"plot.hpgl", plot, -1, false, true}})},
        {"compressed, wrong checksum", hostile::raw_zip({{"plot.hpgl", plot, -1, true, true}})},
        {"compressed, damaged data", broken},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The directory is sound: the help file opens, and the member is
        // refused when it is opened, with one line naming it.
        OpenHelp h(write_bytes("damaged.zip", row.bytes));
        ASSERT_NE(h.help, nullptr) << h.error;
        void *member = nullptr;
        const std::string said = xenv::capture_stderr([&] { member = QvBaggageOpen(h.help, "plot.hpgl", "r"); });
        EXPECT_EQ(member, nullptr);
        EXPECT_NE(said.find("member \"plot.hpgl\": "), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        // A pass over it draws nothing and says what the module says of
        // a baggage file it can't open.
        EmbeddedPlot w("!plot.hpgl");
        w.data.help_file = h.help;
        EXPECT_NE(w.render().find("Could not open baggage file \"plot.hpgl\""), std::string::npos);
        EXPECT_TRUE(recording::lines().empty());
    }
}

// A member streamed into the archive from a function, never held whole:
// a prefix, count zero bytes, a suffix.
struct Zeros {
    std::string prefix, suffix;
    uint64_t count;
    uint64_t pos = 0;
    uint64_t size() const { return prefix.size() + count + suffix.size(); }
};

zip_int64_t zeros_source(void *user, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *z = static_cast<Zeros *>(user);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        z->pos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto *out = static_cast<char *>(data);
        zip_uint64_t n = 0;
        while (n < len && z->pos < z->size()) {
            const uint64_t p = z->pos;
            if (p < z->prefix.size()) {
                out[n++] = z->prefix[p];
                ++z->pos;
            } else if (p < z->prefix.size() + z->count) {
                const uint64_t run = std::min<uint64_t>(len - n, z->prefix.size() + z->count - p);
                std::memset(out + n, 0, run);
                n += run;
                z->pos += run;
            } else {
                out[n++] = z->suffix[p - z->prefix.size() - z->count];
                ++z->pos;
            }
        }
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = z->size();
        st->valid |= ZIP_STAT_SIZE;
        return sizeof *st;
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A member of compressed zeros (a zip bomb) and what it takes.
std::string zeros_zip(Zeros zeros)
{
    const std::string path = xenv::temp_dir() + "/zeros.zip";
    int err = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    zip_source_t *src = zip_source_function(z, zeros_source, &zeros);
    EXPECT_NE(src, nullptr);
    EXPECT_GE(zip_file_add(z, "zeros.hpgl", src, 0), 0);
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

TEST(HostileHelpFile, CompressedZerosAreReadInBoundedMemory)
{
    // The zeros are the text of a label: the pass reads every one of them
    // (the label keeps none, its first byte being NUL), then the line
    // after it draws. 15 MiB of them: a member that packs a thousand
    // times may unpack to 16 MiB at most.
    OpenHelp h(zeros_zip({"PA0,0;PD33000,21450;LB", "\nPU;PA0,0;PD33000,0;", 15 << 20}));
    ASSERT_NE(h.help, nullptr) << h.error;
    EmbeddedPlot w("!zeros.hpgl");
    const long before = peak_rss_kb();
    w.data.help_file = h.help;
    EXPECT_EQ(w.render(), "");
    const long growth_kb = peak_rss_kb() - before;
    EXPECT_EQ(recording::lines(), (std::vector<std::string>{"(0,650)-(1000,0)", "(0,650)-(1000,650)"}));
    const auto texts = recording::calls_of(PdCall::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "");
    EXPECT_LT(growth_kb, 16 * 1024) << "peak memory grew by " << growth_kb << " KB";
}

TEST(HostileHelpFile, CompressedZerosBeyondTheLimitAreRefusedAsDamaged)
{
    // 128 MiB by default; HPGL_HOSTILE_ZEROS_MB sets another size (1024
    // for a gigabyte), each refused before it is read.
    const char *mb = std::getenv("HPGL_HOSTILE_ZEROS_MB");
    const uint64_t count = (mb ? std::strtoull(mb, nullptr, 10) : 128) << 20;
    OpenHelp h(zeros_zip({"PA0,0;PD33000,21450;LB", "\nPU;PA0,0;PD33000,0;", count}));
    ASSERT_NE(h.help, nullptr) << h.error;
    EmbeddedPlot w("!zeros.hpgl");
    const long before = peak_rss_kb();
    w.data.help_file = h.help;
    const std::string said = w.render();
    EXPECT_NE(said.find("member \"zeros.hpgl\": it unpacks to "), std::string::npos) << said;
    EXPECT_NE(said.find(" times its packed size; a plot member is refused beyond 512 MiB, and beyond 16 MiB at more "
                        "than 100 times its packed size\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Could not open baggage file \"zeros.hpgl\" for read access.\n"), std::string::npos) << said;
    EXPECT_EQ(recording::lines(), std::vector<std::string>{});
    EXPECT_LT(peak_rss_kb() - before, 16 * 1024);
}

TEST(HostileHelpFile, MemberNamesAreNamesNotPaths)
{
    const std::string nul_name("nul\0.hpgl", 9);
    const std::string path = write_bytes("names.zip", hostile::raw_zip({
                                                          {"../up.hpgl", "PA0,0;PD33000,0;"},
                                                          {"/abs.hpgl", "PA0,0;PD0,21450;"},
                                                          {"dir/", ""},
                                                          {"dir/in.hpgl", "PA0,0;PD33000,21450;"},
                                                          {nul_name, "PA0,0;PD16500,0;"},
                                                      }));
    OpenHelp h(path);
    ASSERT_NE(h.help, nullptr) << h.error;
    struct Row {
        const char *author;
        std::vector<std::string> lines;
        std::string errors;
    };
    const Row rows[] = {
        {"!../up.hpgl", {"(0,650)-(1000,650)"}, ""},
        {"!/abs.hpgl", {"(0,650)-(0,0)"}, ""},
        {"!dir/in.hpgl", {"(0,650)-(1000,0)"}, ""},
        // A folder entry is no member that can be opened.
        {"!dir/", {}, "Could not open baggage file \"dir/\" for read access.\n"},
        {"!dir", {}, "Could not open baggage file \"dir\" for read access.\n"},
        {"!..", {}, "Could not open baggage file \"..\" for read access.\n"},
        // The name up to its NUL is not the member's name.
        {"!nul", {}, "Could not open baggage file \"nul\" for read access.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.author);
        EmbeddedPlot w(row.author);
        w.data.help_file = h.help;
        EXPECT_EQ(w.render(), row.errors);
        EXPECT_EQ(recording::lines(), row.lines);
    }
}

}  // namespace
