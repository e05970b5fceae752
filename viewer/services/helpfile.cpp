// Help files as zip archives, and the baggage functions over them.
// Members are streamed through a small buffer, so memory stays bounded
// whatever a member's size; the buffer keeps the byte read last, so a
// step back of one byte never needs the archive.
//
// Opening a help file reads its directory only. A member's data is checked
// (read through once, which tests its checksum) the first time it is
// opened, and what was found is kept for the help file's life: a damaged
// member is refused at every open, with its reason on standard error the
// first time.

#include "helpfile.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baggage.h"

struct HelpFile {
    zip_t *archive;
    std::string path;
    // Per member: 0 not checked yet, 1 sound, -1 damaged.
    std::vector<signed char> checked;
};

namespace {

constexpr std::size_t kChunk = 16384;

struct Baggage {
    zip_t *archive;
    zip_uint64_t index;
    zip_file_t *file;
    std::uint64_t buffer_start;  // member offset of buffer[0]
    std::size_t length;          // bytes held in buffer
    std::size_t pos;             // next byte to hand out
    bool exhausted;              // the member has no more bytes to read
    unsigned char buffer[kChunk + 1];
};

std::uint64_t position(const Baggage *b)
{
    return b->buffer_start + b->pos;
}

bool reopen(Baggage *b)
{
    if (b->file)
        zip_fclose(b->file);
    b->file = zip_fopen_index(b->archive, b->index, 0);
    b->buffer_start = 0;
    b->length = 0;
    b->pos = 0;
    b->exhausted = b->file == nullptr;
    return b->file != nullptr;
}

// Reads the next chunk when the buffer is used up, keeping the last byte
// handed out at the front. False at the end of the member or on an error.
[[gnu::noinline]] bool refill(Baggage *b)
{
    if (b->exhausted)
        return false;
    std::size_t keep = 0;
    if (b->length > 0) {
        b->buffer[0] = b->buffer[b->length - 1];
        keep = 1;
    }
    b->buffer_start += b->length - keep;
    b->length = keep;
    b->pos = keep;
    const zip_int64_t n = zip_fread(b->file, b->buffer + keep, kChunk);
    if (n <= 0) {
        b->exhausted = true;
        return false;
    }
    b->length += static_cast<std::size_t>(n);
    return true;
}

// True when a byte is there to hand out, reading the next chunk if needed.
bool fill(Baggage *b)
{
    return b->pos < b->length || refill(b);
}

[[gnu::noinline]] int read_bytes(Baggage *b, unsigned char *out, int count)
{
    int done = 0;
    while (done < count && fill(b)) {
        const std::size_t n = std::min<std::size_t>(b->length - b->pos, static_cast<std::size_t>(count - done));
        std::memcpy(out + done, b->buffer + b->pos, n);
        b->pos += n;
        done += static_cast<int>(n);
    }
    return done;
}

// Moves to an absolute member offset: inside the buffer directly, forward
// by reading, backward by reading again from the start.
bool seek_to(Baggage *b, std::uint64_t target)
{
    if (target >= b->buffer_start && target <= b->buffer_start + b->length) {
        b->pos = static_cast<std::size_t>(target - b->buffer_start);
        return true;
    }
    if (target < b->buffer_start && !reopen(b))
        return false;
    while (position(b) < target) {
        if (!fill(b))
            return false;
        const std::uint64_t step = std::min<std::uint64_t>(b->length - b->pos, target - position(b));
        b->pos += static_cast<std::size_t>(step);
    }
    return true;
}

// What a member may unpack to. No real plot comes near either limit: a
// plot of a million vectors is some 20 MiB, and plot text packs about 3
// to 10 times. A member beyond them (a zip bomb: a megabyte that unpacks
// to gigabytes of one byte) would take every redraw and print for ever,
// so it is refused as damaged. A member of up to kRatioFree may pack
// better than that (a hand-made plot of one long label line): it is read
// in a moment anyway.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kMaxUnpacked = 512 * kMiB;
constexpr std::uint64_t kMaxRatio = 100;
constexpr std::uint64_t kRatioFree = 16 * kMiB;

// Why a member of that many bytes, packed into `packed`, is refused, or "".
std::string beyond_limits(std::uint64_t unpacked, std::uint64_t packed, bool at_least)
{
    const bool too_large = unpacked > kMaxUnpacked;
    if (!too_large && (unpacked <= kRatioFree || unpacked / kMaxRatio <= packed))
        return "";
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MiB", static_cast<double>(unpacked) / kMiB);
    const std::string what = std::string("it unpacks to ") + (at_least ? "more than " : "") + size;
    return (too_large ? what
                      : what + ", " + std::to_string(unpacked / std::max<std::uint64_t>(packed, 1)) +
                            " times its packed size") +
           "; a plot member is refused beyond " + std::to_string(kMaxUnpacked / kMiB) + " MiB, and beyond " +
           std::to_string(kRatioFree / kMiB) + " MiB at more than " + std::to_string(kMaxRatio) +
           " times its packed size";
}

// Reads the member through once: the archive's directory can be sound
// while a member's data is damaged, which shows only when the data is
// read, so it is found here, before any byte of it reaches a plot. The
// unpacked size is held to the limits by the directory's word first (a
// bomb is refused without reading it), then by the bytes read, in case
// the directory says less than the data holds.
bool check_member(zip_t *archive, zip_uint64_t index, std::string *reason)
{
    const char *name = zip_get_name(archive, index, 0);
    const std::string member = std::string("member \"") + (name ? name : "?") + "\": ";
    zip_stat_t st;
    std::uint64_t packed = UINT64_MAX;
    if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_SIZE)) {
        packed = st.comp_size;
        if (st.valid & ZIP_STAT_SIZE)
            if (const std::string why = beyond_limits(st.size, packed, false); !why.empty()) {
                *reason = member + why;
                return false;
            }
    }
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file) {
        *reason = member + zip_strerror(archive);
        return false;
    }
    auto chunk = std::make_unique<unsigned char[]>(kChunk);
    zip_int64_t n;
    std::uint64_t unpacked = 0;
    while ((n = zip_fread(file, chunk.get(), kChunk)) > 0) {
        unpacked += static_cast<std::uint64_t>(n);
        if (const std::string why = beyond_limits(unpacked, packed, true); !why.empty()) {
            *reason = member + why;
            zip_fclose(file);
            return false;
        }
    }
    if (n < 0) {
        *reason = member + zip_file_strerror(file);
        zip_fclose(file);
        return false;
    }
    if (const int code = zip_fclose(file); code != 0) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        *reason = member + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    return true;
}

// A zip archive's folder entries are named with a slash at the end.
bool is_folder(const char *name)
{
    const std::size_t n = std::strlen(name);
    return n > 0 && name[n - 1] == '/';
}

// Whether the member is sound, checking it the first time.
bool member_sound(HelpFile *h, zip_uint64_t index)
{
    if (index >= h->checked.size())
        return false;
    if (h->checked[index] == 0) {
        std::string reason;
        h->checked[index] = check_member(h->archive, index, &reason) ? 1 : -1;
        if (h->checked[index] < 0)
            std::fprintf(stderr, "help file \"%s\": %s\n", h->path.c_str(), reason.c_str());
    }
    return h->checked[index] > 0;
}

}  // namespace

HelpFile *help_file_open(const char *path, std::string *error)
{
    int code = 0;
    zip_t *archive = zip_open(path, ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (error) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, code);
            *error = std::string("cannot open help file \"") + path + "\": " + zip_error_strerror(&ze);
            zip_error_fini(&ze);
        }
        return nullptr;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    return new HelpFile{archive, path,
                        std::vector<signed char>(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)), 0)};
}

bool help_file_has_member(HelpFile *help_file, const char *name)
{
    return help_file && name && zip_name_locate(help_file->archive, name, 0) >= 0;
}

std::string help_file_member_fault(HelpFile *help_file, const char *name)
{
    const zip_int64_t index = help_file && name ? zip_name_locate(help_file->archive, name, 0) : -1;
    if (index < 0)
        return "the help file has no member " + std::string(name ? name : "");
    if (is_folder(name))
        return "it is a folder in the help file, not a member that can be opened";
    zip_stat_t st;
    if (zip_stat_index(help_file->archive, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return "its data in the help file is encrypted";
    if (!member_sound(help_file, static_cast<zip_uint64_t>(index)))
        return "its data in the help file is damaged";
    return "";
}

void help_file_close(HelpFile *help_file)
{
    if (!help_file)
        return;
    zip_discard(help_file->archive);
    delete help_file;
}

extern "C" {

void *QvBaggageOpen(void *help_file, const char *name, const char *mode)
{
    if (!help_file || !name || !mode || std::strcmp(mode, "r") != 0)
        return nullptr;
    HelpFile *h = static_cast<HelpFile *>(help_file);
    zip_t *archive = h->archive;
    const zip_int64_t index = zip_name_locate(archive, name, 0);
    // A folder holds no data to read.
    if (index < 0 || is_folder(name) || !member_sound(h, static_cast<zip_uint64_t>(index)))
        return nullptr;
    auto b = std::make_unique<Baggage>();
    b->archive = archive;
    b->index = static_cast<zip_uint64_t>(index);
    b->file = nullptr;
    if (!reopen(b.get()))
        return nullptr;
    return b.release();
}

int QvBaggageEof(void *baggage)
{
    auto *b = static_cast<Baggage *>(baggage);
    return b ? !fill(b) : 1;
}

int QvBaggageRead(void *baggage, void *buffer, int count)
{
    auto *b = static_cast<Baggage *>(baggage);
    if (!b || !buffer || count <= 0)
        return 0;
    auto *out = static_cast<unsigned char *>(buffer);
    // Modules read a byte at a time: take it straight from the buffer.
    if (count == 1 && b->pos < b->length) {
        *out = b->buffer[b->pos++];
        return 1;
    }
    return read_bytes(b, out, count);
}

int QvBaggageSeek(void *baggage, long offset, int origin)
{
    auto *b = static_cast<Baggage *>(baggage);
    if (!b)
        return -1;
    std::int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = static_cast<std::int64_t>(position(b));
        break;
    case 2: {
        zip_stat_t st;
        if (zip_stat_index(b->archive, b->index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return -1;
        base = static_cast<std::int64_t>(st.size);
        break;
    }
    default:
        return -1;
    }
    if ((offset < 0 && base < -static_cast<std::int64_t>(offset)) || (offset > 0 && base > INT64_MAX - offset))
        return -1;
    return seek_to(b, static_cast<std::uint64_t>(base + offset)) ? 0 : -1;
}

int QvBaggageClose(void *baggage)
{
    auto *b = static_cast<Baggage *>(baggage);
    if (!b)
        return -1;
    if (b->file)
        zip_fclose(b->file);
    delete b;
    return 0;
}

}  // extern "C"
