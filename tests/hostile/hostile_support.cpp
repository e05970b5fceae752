/*
 * Builds a zip archive in memory from header fields that may contradict the data. For each member,
 * a local header, name and body go to the output while a matching entry gathers in a separate
 * directory string; the directory and the end record are appended last, because they need the
 * offsets reached by then. Numbers pass through two little-endian writers, and compressed bodies
 * come from zlib.
 */
#include "hostile_support.h"

#include <zlib.h>

namespace hostile {

namespace {

void put16(std::string &out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8 & 0xff));
}

void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Raw deflate data (no zlib header), as a zip member holds it.
std::string raw_deflate(const std::string &data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for the stream as set up, so a single Z_FINISH call
    // has room to complete; the resize below drops the unused tail.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string raw_zip(const std::vector<RawMember> &members)
{
    std::string out, directory;
    for (const RawMember &m : members) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // The checksum covers the uncompressed data; flipping its lowest bit makes it certain to
        // differ.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(m.data.data()),
                                                         static_cast<uInt>(m.data.size()))) ^
                             (m.wrong_crc ? 1u : 0u);
        const uint32_t size =
            m.claimed_size >= 0 ? static_cast<uint32_t>(m.claimed_size) : static_cast<uint32_t>(m.data.size());
        const std::string body = m.deflate ? raw_deflate(m.data) : m.data;
        // A compressed member gives its true packed size, and only the unpacked size can be false.
        // A stored one repeats the claim: 16 bytes claimed as 0x7fffffff give that number in both
        // fields.
        const uint32_t stored = m.deflate ? static_cast<uint32_t>(body.size()) : size;
        const uint32_t method = m.deflate ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, 20);  // version needed
        put16(out, 0);   // flags
        put16(out, method);
        put16(out, 0);     // time
        put16(out, 0x21);  // date
        put32(out, crc);
        put32(out, stored);
        put32(out, size);
        // The length comes from size(), so a NUL inside the name is counted and written like any
        // other byte.
        put16(out, static_cast<uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += body;

        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        put16(directory, 20);  // version needed
        put16(directory, 0);   // flags
        put16(directory, method);
        put16(directory, 0);     // time
        put16(directory, 0x21);  // date
        put32(directory, crc);
        put32(directory, stored);
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(m.name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += m.name;
    }
    // Taken before the directory is appended, so it is where the directory starts.
    const uint32_t directory_offset = static_cast<uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(members.size()));
    put16(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

}  // namespace hostile
