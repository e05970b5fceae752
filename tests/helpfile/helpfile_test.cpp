// Help files over real zip archives: opening an archive, opening members
// by name, and reading them byte by byte with the end test before every
// read and the one-byte step back, as the module's character source does.
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baggage.h"
#include "viewer/services/helpfile.h"
#include "xenv.h"

namespace {

constexpr std::size_t kBuffer = 16384;  // the size the members are streamed in

// Content that differs at every offset within a few thousand bytes, so a
// byte from a wrong position shows.
std::string content(std::size_t size, unsigned seed = 1)
{
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// A zip written with a chosen compression for every member.
std::string write_zip_with(const std::string &name, const std::vector<std::pair<std::string, std::string>> &members,
                           zip_int32_t method)
{
    const std::string path = xenv::temp_dir() + "/" + name;
    std::filesystem::remove(path);
    int err = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const auto &[member, data] : members) {
        zip_source_t *src = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(z, member.c_str(), src, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), method, 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

struct HelpFileCloser {
    void operator()(HelpFile *h) const { help_file_close(h); }
};
using HelpFilePtr = std::unique_ptr<HelpFile, HelpFileCloser>;

HelpFilePtr open_help(const std::string &path)
{
    std::string error;
    HelpFile *h = help_file_open(path.c_str(), &error);
    EXPECT_NE(h, nullptr) << error;
    EXPECT_EQ(error, "");
    return HelpFilePtr(h);
}

// Reads the rest of a member one byte at a time, asking for the end
// before every read.
std::string read_rest(void *b)
{
    std::string out;
    while (!QvBaggageEof(b)) {
        unsigned char c = 0;
        EXPECT_EQ(QvBaggageRead(b, &c, 1), 1);
        out.push_back(static_cast<char>(c));
        if (out.size() > (1u << 24))
            break;
    }
    return out;
}

// ---------------------------------------------------------------------
// Member names and modes

struct NameCase {
    const char *name;
    const char *member;  // the member it opens, or null for none
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class MemberName : public ::testing::TestWithParam<NameCase> {
protected:
    static std::string archive()
    {
        static const std::string path = xenv::write_zip(
            "names.zip", {{"plot.hpgl", "PA0,0;"}, {"dir/inner.hpgl", "PD1,1;"}, {"x", "x"}, {"Upper.HPGL", "SP2;"}});
        // A file of the same name next to the archive, which a name must
        // never reach.
        xenv::write_file("x", "not a member");
        return path;
    }
};

TEST_P(MemberName, OpensExactlyTheNamedMember)
{
    const NameCase &c = GetParam();
    HelpFilePtr h = open_help(archive());
    void *b = QvBaggageOpen(h.get(), c.name, "r");
    if (!c.member) {
        EXPECT_EQ(b, nullptr);
        return;
    }
    ASSERT_NE(b, nullptr);
    const std::map<std::string, std::string> contents{
        {"plot.hpgl", "PA0,0;"}, {"dir/inner.hpgl", "PD1,1;"}, {"x", "x"}, {"Upper.HPGL", "SP2;"}};
    EXPECT_EQ(read_rest(b), contents.at(c.member));
    EXPECT_EQ(QvBaggageClose(b), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, MemberName,
                         ::testing::Values(NameCase{"plot.hpgl", "plot.hpgl"},
                                           NameCase{"dir/inner.hpgl", "dir/inner.hpgl"}, NameCase{"x", "x"},
                                           NameCase{"Upper.HPGL", "Upper.HPGL"}, NameCase{"../x", nullptr},
                                           NameCase{"./x", nullptr}, NameCase{"/x", nullptr},
                                           NameCase{"/etc/passwd", nullptr}, NameCase{"PLOT.HPGL", nullptr},
                                           NameCase{"upper.hpgl", nullptr}, NameCase{"inner.hpgl", nullptr},
                                           NameCase{"dir", nullptr}, NameCase{"dir/", nullptr}, NameCase{"", nullptr},
                                           NameCase{"plot.hpgl ", nullptr}, NameCase{" plot.hpgl", nullptr},
                                           NameCase{"plot", nullptr}, NameCase{"missing", nullptr}),
                         [](const auto &info) {
                             std::string n;
                             for (const char *p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return "n" + std::to_string(info.index) + "_" + n;
                         });

TEST(Baggage, OnlyModeROpens)
{
    HelpFilePtr h = open_help(xenv::write_zip("modes.zip", {{"m", "abc"}}));
    for (const char *mode : {"rb", "w", "", "R", "r+", "a", "rw", " r"})
        EXPECT_EQ(QvBaggageOpen(h.get(), "m", mode), nullptr) << '"' << mode << '"';
    EXPECT_EQ(QvBaggageOpen(h.get(), "m", nullptr), nullptr);
    EXPECT_EQ(QvBaggageOpen(h.get(), nullptr, "r"), nullptr);
    EXPECT_EQ(QvBaggageOpen(nullptr, "m", "r"), nullptr);
    void *b = QvBaggageOpen(h.get(), "m", "r");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(read_rest(b), "abc");
    QvBaggageClose(b);
}

// ---------------------------------------------------------------------
// Reading

struct SizeCase {
    std::size_t size;
    zip_int32_t method;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.size << (c.method == ZIP_CM_STORE ? " stored" : " deflated");
}

std::string size_name(const ::testing::TestParamInfo<SizeCase> &info)
{
    return std::to_string(info.param.size) + (info.param.method == ZIP_CM_STORE ? "_stored" : "_deflated");
}

class Member : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override
    {
        data_ = content(GetParam().size, static_cast<unsigned>(GetParam().size));
        const std::string name = "member_" + size_name({GetParam(), 0}) + ".zip";
        help_ = open_help(write_zip_with(name, {{"m", data_}}, GetParam().method));
        b_ = QvBaggageOpen(help_.get(), "m", "r");
        ASSERT_NE(b_, nullptr);
    }
    void TearDown() override
    {
        if (b_) {
            EXPECT_EQ(QvBaggageClose(b_), 0);
        }
    }
    unsigned char read_one()
    {
        unsigned char c = 0;
        EXPECT_EQ(QvBaggageRead(b_, &c, 1), 1);
        return c;
    }
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(data_[i]); }

    std::string data_;
    HelpFilePtr help_;
    void *b_ = nullptr;
};

TEST_P(Member, ReadsEveryByteInOrder)
{
    EXPECT_EQ(read_rest(b_), data_);
    EXPECT_NE(QvBaggageEof(b_), 0);
    unsigned char c = 0x5a;
    EXPECT_EQ(QvBaggageRead(b_, &c, 1), 0);
    EXPECT_EQ(c, 0x5a);
    EXPECT_NE(QvBaggageEof(b_), 0);
}

// Read a byte, step back, read it again: at every position, so also just
// after each refill of the buffer.
TEST_P(Member, StepsBackAfterEveryRead)
{
    for (std::size_t i = 0; i < data_.size(); ++i) {
        ASSERT_EQ(QvBaggageEof(b_), 0) << i;
        ASSERT_EQ(read_one(), at(i)) << i;
        QvBaggageSeek(b_, -1, 1);
        ASSERT_EQ(QvBaggageEof(b_), 0) << i;
        ASSERT_EQ(read_one(), at(i)) << "again at " << i;
    }
    EXPECT_NE(QvBaggageEof(b_), 0);
}

// Read a byte, ask for the end (which may refill the buffer), then step
// back: the byte comes again, also across a refill and after the last
// byte.
TEST_P(Member, StepsBackAfterTheEndTest)
{
    for (std::size_t i = 0; i < data_.size(); ++i) {
        ASSERT_EQ(QvBaggageEof(b_), 0) << i;
        ASSERT_EQ(read_one(), at(i)) << i;
        const bool end = QvBaggageEof(b_) != 0;
        ASSERT_EQ(end, i + 1 == data_.size()) << i;
        QvBaggageSeek(b_, -1, 1);
        ASSERT_EQ(QvBaggageEof(b_), 0) << i;
        ASSERT_EQ(read_one(), at(i)) << "again at " << i;
    }
    EXPECT_NE(QvBaggageEof(b_), 0);
}

// Two steps back in a row, around every buffer edge.
TEST_P(Member, StepsBackTwiceAtBufferEdges)
{
    std::vector<std::size_t> ends{2, 3, data_.size()};
    for (std::size_t edge = kBuffer; edge <= data_.size() + 2; edge += kBuffer)
        for (std::size_t i = edge - 2; i <= edge + 2; ++i)
            ends.push_back(i);
    for (std::size_t i : ends) {
        if (i < 2 || i > data_.size())
            continue;
        // Read up to position i from the start, with the end test before
        // every read, then step back twice.
        ASSERT_EQ(QvBaggageSeek(b_, 0, 0), 0);
        for (std::size_t k = 0; k < i; ++k) {
            ASSERT_EQ(QvBaggageEof(b_), 0);
            read_one();
        }
        QvBaggageEof(b_);
        ASSERT_EQ(QvBaggageSeek(b_, -1, 1), 0) << i;
        ASSERT_EQ(QvBaggageSeek(b_, -1, 1), 0) << i;
        ASSERT_EQ(QvBaggageEof(b_), 0) << i;
        ASSERT_EQ(read_one(), at(i - 2)) << i;
        ASSERT_EQ(read_one(), at(i - 1)) << i;
    }
}

TEST_P(Member, SeeksToAnyOffset)
{
    const std::size_t n = data_.size();
    const std::vector<std::size_t> offsets{0,           n - 1, 1, n / 2,       kBuffer - 1, kBuffer,
                                           kBuffer + 1, n - 2, 0, 2 * kBuffer, 5,           n - 1};
    for (std::size_t off : offsets) {
        if (off >= n)
            continue;
        ASSERT_EQ(QvBaggageSeek(b_, static_cast<long>(off), 0), 0) << off;
        ASSERT_EQ(QvBaggageEof(b_), 0) << off;
        ASSERT_EQ(read_one(), at(off)) << off;
    }
    ASSERT_EQ(QvBaggageSeek(b_, 0, 2), 0);
    EXPECT_NE(QvBaggageEof(b_), 0);
    ASSERT_EQ(QvBaggageSeek(b_, -1, 2), 0);
    EXPECT_EQ(read_one(), at(n - 1));
    EXPECT_NE(QvBaggageSeek(b_, -static_cast<long>(n) - 1, 1), 0);
    EXPECT_NE(QvBaggageSeek(b_, 0, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Member,
                         ::testing::Values(SizeCase{1, ZIP_CM_DEFLATE}, SizeCase{2, ZIP_CM_STORE},
                                           SizeCase{kBuffer - 1, ZIP_CM_DEFLATE}, SizeCase{kBuffer, ZIP_CM_DEFLATE},
                                           SizeCase{kBuffer + 1, ZIP_CM_DEFLATE}, SizeCase{kBuffer + 1, ZIP_CM_STORE},
                                           SizeCase{3 * kBuffer + 7, ZIP_CM_DEFLATE},
                                           SizeCase{3 * kBuffer + 7, ZIP_CM_STORE}),
                         size_name);

// The step back is served from the buffer, even right after a refill: it
// works when the archive can no longer be read at all.
TEST(Baggage, StepBackAcrossARefillNeedsNoArchive)
{
    for (zip_int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        const std::string data = content(2 * kBuffer + 100, 7);
        const std::string path = write_zip_with("refill.zip", {{"m", data}}, method);
        HelpFilePtr h = open_help(path);
        void *b = QvBaggageOpen(h.get(), "m", "r");
        ASSERT_NE(b, nullptr);
        std::string got;
        while (got.size() < kBuffer) {
            ASSERT_EQ(QvBaggageEof(b), 0);
            unsigned char c;
            QvBaggageRead(b, &c, 1);
            got.push_back(static_cast<char>(c));
        }
        ASSERT_EQ(QvBaggageEof(b), 0);  // the next bytes are now in the buffer
        std::filesystem::resize_file(path, 0);
        EXPECT_EQ(QvBaggageSeek(b, -1, 1), 0);
        ASSERT_EQ(QvBaggageEof(b), 0);
        unsigned char c = 0;
        QvBaggageRead(b, &c, 1);
        EXPECT_EQ(c, static_cast<unsigned char>(data[kBuffer - 1])) << method;
        ASSERT_EQ(QvBaggageEof(b), 0);
        QvBaggageRead(b, &c, 1);
        EXPECT_EQ(c, static_cast<unsigned char>(data[kBuffer])) << method;
        QvBaggageClose(b);
    }
}

TEST(Baggage, EmptyMemberIsAtItsEndAtOnce)
{
    HelpFilePtr h = open_help(xenv::write_zip("empty_member.zip", {{"empty", ""}, {"full", "x"}}));
    void *b = QvBaggageOpen(h.get(), "empty", "r");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(QvBaggageEof(b), 0);
    unsigned char c = 0x5a;
    EXPECT_EQ(QvBaggageRead(b, &c, 1), 0);
    EXPECT_EQ(c, 0x5a);
    EXPECT_NE(QvBaggageSeek(b, -1, 1), 0);
    EXPECT_NE(QvBaggageEof(b), 0);
    EXPECT_EQ(QvBaggageClose(b), 0);
}

TEST(Baggage, HandlesOnOneMemberAreIndependent)
{
    const std::string data = content(3 * kBuffer);
    HelpFilePtr h = open_help(xenv::write_zip("two_handles.zip", {{"m", data}}));
    void *a = QvBaggageOpen(h.get(), "m", "r");
    void *b = QvBaggageOpen(h.get(), "m", "r");
    ASSERT_TRUE(a && b);
    std::string got_a, got_b;
    for (std::size_t i = 0; i < data.size(); ++i) {
        unsigned char c;
        ASSERT_EQ(QvBaggageEof(a), 0);
        QvBaggageRead(a, &c, 1);
        got_a.push_back(static_cast<char>(c));
        if (i % 2 == 0) {
            ASSERT_EQ(QvBaggageEof(b), 0);
            QvBaggageRead(b, &c, 1);
            got_b.push_back(static_cast<char>(c));
        }
    }
    got_b += read_rest(b);
    EXPECT_EQ(got_a, data);
    EXPECT_EQ(got_b, data);
    QvBaggageClose(a);
    QvBaggageClose(b);
}

TEST(Baggage, NullHandlesAreRefused)
{
    unsigned char c = 0;
    EXPECT_NE(QvBaggageEof(nullptr), 0);
    EXPECT_EQ(QvBaggageRead(nullptr, &c, 1), 0);
    EXPECT_NE(QvBaggageSeek(nullptr, -1, 1), 0);
    EXPECT_NE(QvBaggageClose(nullptr), 0);
}

// ---------------------------------------------------------------------
// Archives that can't be used

struct BadArchive {
    const char *name;
    std::string (*make)();
    const char *reason;  // a part of the message
};

std::string sound_zip()
{
    return slurp(xenv::write_zip("sound.zip", {{"plot.hpgl", content(50000)}, {"b", "PA0,0;"}}));
}

// The byte at `at` (counted from the end when negative) changed.
std::string sound_zip_with_byte_flipped(long at)
{
    std::string z = sound_zip();
    const std::size_t i = at < 0 ? z.size() - static_cast<std::size_t>(-at) : static_cast<std::size_t>(at);
    z[i] = static_cast<char>(z[i] ^ 0x55);
    return write_file("flipped.zip", z);
}

const BadArchive kBadArchives[] = {
    {"Missing", [] { return xenv::temp_dir() + "/no-such-help-file.zip"; }, "No such file"},
    {"Directory", [] { return xenv::temp_dir(); }, ""},
    {"EmptyFile", [] { return write_file("empty.zip", ""); }, "Not a zip archive"},
    {"Garbage", [] { return write_file("garbage.zip", content(4000)); }, "Not a zip archive"},
    {"Text", [] { return write_file("text.zip", "PA0,0;PD100,100;\n"); }, "Not a zip archive"},
    {"TruncatedHalf",
     [] {
         const std::string z = sound_zip();
         return write_file("half.zip", z.substr(0, z.size() / 2));
     },
     ""},
    {"TruncatedTail",
     [] {
         const std::string z = sound_zip();
         return write_file("tail.zip", z.substr(0, z.size() - 10));
     },
     ""},
    {"MissingHead",
     [] {
         const std::string z = sound_zip();
         return write_file("head.zip", z.substr(100));
     },
     ""},
};

void PrintTo(const BadArchive &c, std::ostream *os)
{
    *os << c.name;
}

class UnusableArchive : public ::testing::TestWithParam<BadArchive> {};

TEST_P(UnusableArchive, GivesNoHelpFileAndSaysWhy)
{
    const BadArchive &c = GetParam();
    const std::string path = c.make();
    std::string error;
    HelpFile *h = help_file_open(path.c_str(), &error);
    EXPECT_EQ(h, nullptr);
    if (h)
        help_file_close(h);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_GT(error.size(), path.size() + 10) << error;
    // Without a place for the reason it still gives nothing.
    EXPECT_EQ(help_file_open(path.c_str(), nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Archives, UnusableArchive, ::testing::ValuesIn(kBadArchives),
                         [](const auto &info) { return std::string(info.param.name); });

// A byte changed inside the compressed data of the first member: the
// directory is sound, the member is not. The help file opens (its members
// are not read at open); the damaged member is refused when it is opened,
// with its reason said once, and the other member reads as ever.
TEST(HelpFile, DamagedMemberIsRefusedWhenOpenedWithItsReason)
{
    const std::string path = sound_zip_with_byte_flipped(2000);
    HelpFilePtr h = open_help(path);
    void *b = nullptr;
    const std::string said = xenv::capture_stderr([&] { b = QvBaggageOpen(h.get(), "plot.hpgl", "r"); });
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(said.rfind("help file \"" + path + "\": member \"plot.hpgl\": ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_GT(said.size(), path.size() + 40) << "a reason follows: " << said;
    const std::string again = xenv::capture_stderr([&] { b = QvBaggageOpen(h.get(), "plot.hpgl", "r"); });
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(again, "") << "said once";
    void *other = QvBaggageOpen(h.get(), "b", "r");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(read_rest(other), "PA0,0;");
    QvBaggageClose(other);
}

// A member that unpacks to far more than its packed size (a zip bomb) is
// refused as damaged, naming the limits, before a byte of it is read; one
// of the same size that packs as plots do reads as ever.
TEST(HelpFile, MemberBeyondThePackingLimitIsRefusedAsDamaged)
{
    const std::string bomb(20 << 20, ';');
    const std::string path =
        write_zip_with("bomb.zip", {{"bomb.hpgl", bomb}, {"plot.hpgl", content(4 << 20)}}, ZIP_CM_DEFLATE);
    HelpFilePtr h = open_help(path);
    void *b = nullptr;
    const std::string said = xenv::capture_stderr([&] { b = QvBaggageOpen(h.get(), "bomb.hpgl", "r"); });
    EXPECT_EQ(b, nullptr);
    const std::string start = "help file \"" + path + "\": member \"bomb.hpgl\": it unpacks to 20.0 MiB, ";
    EXPECT_EQ(said.rfind(start, 0), 0u) << said;
    EXPECT_NE(said.find(" times its packed size; a plot member is refused beyond 512 MiB, and beyond 16 MiB at more "
                        "than 100 times its packed size\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(help_file_member_fault(h.get(), "bomb.hpgl"), "its data in the help file is damaged");
    void *plot = QvBaggageOpen(h.get(), "plot.hpgl", "r");
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(read_rest(plot), content(4 << 20));
    QvBaggageClose(plot);
}

TEST(HelpFile, SoundArchiveOpens)
{
    const std::string path = write_file("sound_copy.zip", sound_zip());
    HelpFilePtr h = open_help(path);
    void *b = QvBaggageOpen(h.get(), "plot.hpgl", "r");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(read_rest(b), content(50000));
    QvBaggageClose(b);
}

}  // namespace
