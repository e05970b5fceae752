// Xvfb tells the display number it chose on a pipe (-displayfd), so no
// number has to be guessed and no lock file raced for.

#include "private_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

PrivateServer::~PrivateServer()
{
    stop();
}

bool PrivateServer::start(int width, int height, std::string *error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("cannot start Xvfb: ") + std::strerror(errno);
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot start Xvfb: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server goes with the viewer, however the viewer ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // -noreset: a server that resets when its last client leaves drops
        // a connection that arrives meanwhile.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pid_ = pid;

    // The number arrives as a line on the pipe once the server is ready;
    // the pipe closes without one when Xvfb could not start.
    std::string number;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 30000);
        if (ready <= 0)
            break;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        stop();
        *error = "cannot start Xvfb (is the xvfb package installed?)";
        return false;
    }
    name_ = ":" + number;
    return true;
}

void PrivateServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
