/*
 * Puts /dev/null on standard descriptors found closed and records which they were in
 * closed_at_start, the table later queries read; before the fill has run, they answer false.
 */
#include "standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace files {

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

void fill_closed_standard_descriptors()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed_at_start[fd] = true;
        // open takes the lowest free number, and lower ones are already filled, so this normally
        // lands on fd itself.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null < 0) {
            static const char message[] = "cannot open /dev/null in place of a closed standard stream\n";
            (void)!::write(2, message, sizeof message - 1);
            std::_Exit(1);
        }
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

bool standard_descriptor_was_closed(int fd)
{
    return fd >= 0 && fd < 3 && closed_at_start[fd];
}

}  // namespace files
