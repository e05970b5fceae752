#include "temporaries.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace files {

namespace {

// Every signal sent to end the program by default: besides these, the
// real-time signals. Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS) are left to their default action and to the
// sanitizers' reports, which a handler here would hide.
constexpr int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,  SIGUSR2,
                            SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};

sigset_t ending_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals)
        sigaddset(&set, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        sigaddset(&set, s);
    return set;
}

enum Kind : int { kFree = 0, kFile = 1, kFolder = 2 };

struct Entry {
    volatile sig_atomic_t kind;
    char path[PATH_MAX];
};

// Entries are changed only with the signals blocked, so the handler never
// sees one half written.
constexpr int kEntries = 128;
Entry entries[kEntries];

class SignalsBlocked {
public:
    SignalsBlocked()
    {
        const sigset_t set = ending_signals();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsBlocked(const SignalsBlocked &) = delete;
    SignalsBlocked &operator=(const SignalsBlocked &) = delete;

private:
    sigset_t old_;
};

// Called with the signals blocked.
void list(const std::string &path, Kind kind)
{
    if (path.size() >= PATH_MAX)
        return;
    for (Entry &e : entries)
        if (e.kind == kFree) {
            std::memcpy(e.path, path.c_str(), path.size() + 1);
            e.kind = kind;
            return;
        }
    // A full table: this one goes at exit only.
}

void on_signal(int sig)
{
    for (const Kind kind : {kFile, kFolder})
        for (Entry &e : entries)
            if (e.kind == kind)
                kind == kFile ? ::unlink(e.path) : ::rmdir(e.path);
    // The signal is blocked while its handler runs; once the handler
    // returns it is taken again, now with its default action.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

std::string temporary_folder()
{
    const char *t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

void remove_temporaries_on_signals()
{
    const sigset_t set = ending_signals();
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&set, s) != 1)
            continue;
        struct sigaction was;
        if (sigaction(s, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = on_signal;
        sigfillset(&act.sa_mask);
        sigaction(s, &act, nullptr);
    }
}

int make_temporary_file(std::string &name)
{
    SignalsBlocked blocked;
    const int fd = ::mkstemp(name.data());
    if (fd >= 0)
        list(name, kFile);
    return fd;
}

bool make_temporary_folder(std::string &name)
{
    SignalsBlocked blocked;
    if (!::mkdtemp(name.data()))
        return false;
    list(name, kFolder);
    return true;
}

void list_temporary_file(const std::string &path)
{
    SignalsBlocked blocked;
    list(path, kFile);
}

void unlist_temporary(const std::string &path)
{
    const int saved = errno;
    SignalsBlocked blocked;
    for (Entry &e : entries)
        if (e.kind != kFree && path == e.path) {
            e.kind = kFree;
            break;
        }
    errno = saved;
}

}  // namespace files
