/*
 * Copies bytes into a file while keeping part of its file system free. spool_copy reads chunks of
 * up to 64 KiB and passes each to spool_write, which measures the free space again before writing.
 * Nothing is remembered between calls, and a failure leaves the bytes already written in the file.
 */
#include "spool.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace files {

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// "1.0 GiB", "409.6 KiB": a size as a message gives it.
std::string amount(std::uint64_t bytes)
{
    const char *units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    double v = static_cast<double>(bytes) / 1024;
    int u = 0;
    // 1 GiB enters as 1048576 KiB and is divided twice, giving "1.0 GiB"; the limit on u keeps
    // larger sizes in TiB.
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}

// Whether size more bytes leave the file system of fd its reserve.
bool room_for(int fd, std::size_t size, std::string &why)
{
    struct statvfs fs;
    if (::fstatvfs(fd, &fs) != 0)
        return true;  // nothing known: the write itself tells
    // Block counts are in units of f_frsize; f_bavail leaves out the blocks kept for root.
    const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    const std::uint64_t total = std::uint64_t{fs.f_blocks} * unit, free = std::uint64_t{fs.f_bavail} * unit;
    const std::uint64_t reserve = spool_reserve(total);
    // The first test keeps the unsigned subtraction from wrapping round to a huge number when free
    // is already below the reserve.
    if (free >= reserve && free - reserve >= size)
        return true;
    why = "it would leave the file system nearly full (a spool keeps " + amount(reserve) + " free)";
    return false;
}

}  // namespace

std::uint64_t spool_reserve(std::uint64_t file_system_size)
{
    // 5 GiB keeps 0.5 GiB free; from 10 GiB up the reserve stays at 1 GiB.
    return std::min(file_system_size / 10, kGiB);
}

bool spool_write(int fd, const void *data, std::size_t size, std::string &why)
{
    if (!room_for(fd, size, why))
        return false;
    const char *p = static_cast<const char *>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            why = std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool spool_copy(int from, int to, std::string &why, bool &read_failed)
{
    std::vector<char> buffer(1 << 16);
    read_failed = false;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::strerror(errno);
            read_failed = true;
            return false;
        }
        if (!spool_write(to, buffer.data(), static_cast<std::size_t>(n), why))
            return false;
    }
}

}  // namespace files
