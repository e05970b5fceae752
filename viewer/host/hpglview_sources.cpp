// Where the viewer's plots come from.

#include "hpglview_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baggage.h"
#include "helpfile.h"

namespace viewer {

namespace {

constexpr std::size_t kMaxName = 255;  // what the module keeps of a name
constexpr const char *kBlanks = " \t\n";

std::string &spool_path()
{
    static std::string path;
    return path;
}

void remove_spool()
{
    if (!spool_path().empty())
        unlink(spool_path().c_str());
}

// Copies standard input into a new temporary file.
bool spool(std::string *error)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/hpglview-stdin-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot keep standard input in " + name + ": " + std::strerror(errno);
        return false;
    }
    spool_path() = name;
    std::atexit(remove_spool);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = std::string("cannot read standard input: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                *error = "cannot keep standard input in " + name + ": " + std::strerror(errno);
                close(fd);
                return false;
            }
            done += w;
        }
    }
    if (close(fd) != 0) {
        *error = "cannot keep standard input in " + name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string plot_source(const std::string &author)
{
    const std::string field = author.substr(0, author.find(';'));
    const std::size_t a = field.find_first_not_of(kBlanks);
    if (a == std::string::npos)
        return "";
    const std::size_t e = field.find_first_of(kBlanks, a);
    return field.substr(a, std::min(e == std::string::npos ? field.size() - a : e - a, kMaxName));
}

std::string plot_title(const std::string &author)
{
    std::string name = plot_source(author);
    if (name == "-")
        return "stdin";
    if (!name.empty() && name[0] == '!')
        name = name.substr(1);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    return name.empty() ? "(none)" : name;
}

bool reads_standard_input(const std::string &author)
{
    return plot_source(author) == "-";
}

bool spool_standard_input(std::string *author, std::string *error)
{
    if (!reads_standard_input(*author))
        return true;
    static bool spooled = false, spooled_ok = false;
    static std::string spool_error;
    if (!spooled) {
        spooled = true;
        spooled_ok = spool(&spool_error);
    }
    if (!spooled_ok) {
        *error = spool_error;
        return false;
    }
    const std::size_t semi = author->find(';');
    *author = spool_path() + (semi == std::string::npos ? "" : author->substr(semi));
    return true;
}

std::string open_failure(const std::string &author, HelpFile *help_file)
{
    const std::string source = plot_source(author);
    if (!source.empty() && source[0] == '!') {
        if (!help_file)
            return "no help file given for " + source;
        void *member = QvBaggageOpen(help_file, source.c_str() + 1, "r");
        if (!member && help_file_has_member(help_file, source.c_str() + 1))
            return "cannot open plot " + source + ": its data in the help file is damaged";
        if (!member)
            return "cannot open plot " + source + ": the help file has no member " + source.substr(1);
        QvBaggageClose(member);
        return "";
    }
    if (source.empty())
        return "the author data \"" + author + "\" names no plot";
    struct stat st;
    if (stat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "cannot open plot " + source + ": " + std::strerror(EISDIR);
    std::FILE *f = std::fopen(source.c_str(), "r");
    if (!f)
        return "cannot open plot " + source + ": " + std::strerror(errno);
    std::fclose(f);
    return "";
}

std::string colour_source(const std::string &author)
{
    const std::size_t semi = author.find(';');
    if (semi == std::string::npos) {
        const char *home = std::getenv("HOME");
        return std::string(home ? home : "") + "/.hpcolors";
    }
    return plot_source(author.substr(semi + 1));
}

std::vector<InputFile> plot_inputs(const std::vector<std::string> &author_data)
{
    std::vector<InputFile> inputs;
    for (const std::string &author : author_data) {
        const std::string plot = plot_source(author);
        if (!plot.empty() && plot[0] != '!')
            inputs.push_back({"plot", plot});
        if (const std::string colours = colour_source(author); !colours.empty())
            inputs.push_back({"colour file", colours});
    }
    return inputs;
}

std::string output_among_inputs(const std::vector<std::string> &outputs, const std::vector<InputFile> &inputs)
{
    for (const std::string &out : outputs) {
        struct stat o;
        if (stat(out.c_str(), &o) != 0)
            continue;  // a file that is not there yet is read by nothing
        for (const InputFile &in : inputs) {
            struct stat i;
            if (stat(in.path.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino)
                return "the output " + out + " is the " + in.role + " " + in.path + "; name another output";
        }
    }
    return "";
}

}  // namespace viewer
