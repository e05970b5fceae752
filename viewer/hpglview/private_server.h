// A private X server for the viewer's headless modes: an Xvfb on a free
// display number, started on demand and stopped when the object goes.
#ifndef HPGL_VIEWER_HPGLVIEW_PRIVATE_SERVER_H
#define HPGL_VIEWER_HPGLVIEW_PRIVATE_SERVER_H

#include <sys/types.h>

#include <string>

class PrivateServer {
public:
    PrivateServer() = default;
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // Starts Xvfb with one 24-bit screen of the given size and waits until
    // it accepts connections. False, with a one-line reason, on failure.
    bool start(int width, int height, std::string *error);
    // The display name, ":N", once started.
    const std::string &display_name() const { return name_; }
    void stop();

private:
    pid_t pid_ = -1;
    std::string name_;
};

#endif
