// The host's help-file reader: arbitrary archive bytes opened with
// help_file_open, then a fuzzed script of baggage calls. Each member is
// also read whole through libzip on its own; while the position is known,
// every byte QvBaggageRead hands out, every end-of-file answer and every
// seek result must agree with that copy.
//
// Input: two bytes of script length (little-endian), the script (steps of
// three bytes: operation, two argument bytes), then the archive.

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baggage.h"
#include "fuzz_support.h"
#include "viewer/services/helpfile.h"

namespace {

constexpr size_t kCopyLimit = 1 << 20;  // members beyond this are read unchecked

struct Member {
    std::string name;
    std::vector<uint8_t> bytes;
    bool known = false;  // read whole without an error, within the limit
};

std::vector<Member> members_of(const std::string &path)
{
    std::vector<Member> out;
    int err = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && i < 64; ++i) {
        Member m;
        const char *name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        m.name = name;
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size <= kCopyLimit) {
            if (zip_file_t *f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)) {
                uint8_t chunk[4096];
                zip_int64_t got;
                while ((got = zip_fread(f, chunk, sizeof chunk)) > 0 && m.bytes.size() <= kCopyLimit)
                    m.bytes.insert(m.bytes.end(), chunk, chunk + got);
                m.known = got == 0 && m.bytes.size() == st.size;
                zip_fclose(f);
            }
        }
        out.push_back(std::move(m));
    }
    zip_discard(z);
    return out;
}

std::string archive_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    archive_path = fuzz::scratch() + "/help.zip";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t script_size = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
    if (script_size > size)
        script_size = size;
    const uint8_t *script = data;
    fuzz::write_file("help.zip", data + script_size, size - script_size);

    std::string error;
    HelpFile *help = help_file_open(archive_path.c_str(), &error);
    if (!help) {
        if (error.empty())
            fuzz::fail("a help file refused without a reason");
        return 0;
    }
    const std::vector<Member> members = members_of(archive_path);

    void *b = nullptr;
    const Member *m = nullptr;
    bool known = false;  // the position is known and the member's copy is whole
    uint64_t pos = 0;
    auto open = [&](unsigned which) {
        if (b)
            QvBaggageClose(b);
        b = nullptr;
        m = nullptr;
        if (members.empty() || which % (members.size() + 1) == members.size()) {
            if (QvBaggageOpen(help, "no such member", "r"))
                fuzz::fail("a member that is not there opened");
            return;
        }
        m = &members[which % (members.size() + 1)];
        b = QvBaggageOpen(help, m->name.c_str(), "r");
        known = b && m->known;
        pos = 0;
    };
    open(0);

    for (size_t i = 0; i + 3 <= script_size; i += 3) {
        const uint8_t op = script[i] % 6;
        const unsigned arg = script[i + 1] | script[i + 2] << 8;
        const int64_t offset = static_cast<int16_t>(arg);
        if (op == 5) {
            open(arg);
            continue;
        }
        if (!b)
            continue;
        const uint64_t length = known ? m->bytes.size() : 0;
        switch (op) {
        case 0: {  // read
            const int count = static_cast<int>(arg % 20000);
            std::vector<uint8_t> out(static_cast<size_t>(count) + 1);
            const int got = QvBaggageRead(b, out.data(), count);
            if (got < 0 || got > count)
                fuzz::fail("QvBaggageRead handed out more than asked");
            if (known) {
                const uint64_t expect = std::min<uint64_t>(static_cast<uint64_t>(count), length - pos);
                if (static_cast<uint64_t>(got) != expect ||
                    (got && std::memcmp(out.data(), m->bytes.data() + pos, static_cast<size_t>(got)) != 0))
                    fuzz::fail("QvBaggageRead bytes that are not the member's");
                pos += static_cast<uint64_t>(got);
            }
            break;
        }
        case 1:  // seek from the start, the current position, the end
        case 2:
        case 3: {
            const int origin = op - 1;
            const int64_t base = origin == 0   ? 0
                                 : origin == 1 ? static_cast<int64_t>(pos)
                                               : static_cast<int64_t>(length);
            const int64_t target = base + (origin == 0 ? static_cast<int64_t>(arg) : offset);
            const int result = QvBaggageSeek(b, static_cast<long>(origin == 0 ? arg : offset), origin);
            if (known) {
                const bool fits = target >= 0 && static_cast<uint64_t>(target) <= length;
                if ((result == 0) != fits)
                    fuzz::fail("QvBaggageSeek result that does not fit the member's size");
                if (result == 0)
                    pos = static_cast<uint64_t>(target);
                else if (target >= 0)
                    known = false;  // a failed forward seek leaves the position open
            } else if (result == 0 && origin == 0 && m->known) {
                known = true;
                pos = arg;
            }
            break;
        }
        case 4: {  // end of file
            const int eof = QvBaggageEof(b);
            if (known && (eof != 0) != (pos >= length))
                fuzz::fail("QvBaggageEof answer that does not fit the position");
            break;
        }
        }
    }
    if (b)
        QvBaggageClose(b);
    help_file_close(help);
    return 0;
}
