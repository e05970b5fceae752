// Where the viewer's plots come from.

#include "hpglview_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "baggage.h"
#include "files/plain_file.h"
#include "files/spool.h"
#include "files/standard_descriptors.h"
#include "files/temporaries.h"
#include "viewer/services/helpfile.h"

namespace viewer {

namespace {

constexpr std::size_t kMaxName = 255;  // what the module keeps of a name
constexpr const char *kBlanks = " \t\n";

// The spools of this run: standard input's first, if it is read.
std::vector<std::string> &spools()
{
    static std::vector<std::string> paths;
    return paths;
}

void remove_spools()
{
    for (const std::string &path : spools())
        unlink(path.c_str());
}

// Copies what the descriptor from gives into a new temporary file, whose
// name goes into *path.
bool spool(int from, const std::string &what, const char *stem, std::string *path, std::string *error)
{
    std::string name = files::temporary_folder() + "/" + stem + "-XXXXXX";
    const int fd = files::make_temporary_file(name);
    if (fd < 0) {
        *error = "cannot keep " + what + " in " + name + ": " + std::strerror(errno);
        return false;
    }
    if (spools().empty())
        std::atexit(remove_spools);
    spools().push_back(name);
    *path = name;
    std::string why;
    bool read_failed = false;
    bool ok = files::spool_copy(from, fd, why, read_failed);
    if (close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        *error = read_failed ? "cannot read " + what + ": " + why : "cannot keep " + what + " in " + name + ": " + why;
    return ok;
}

// What each pipe given as a plot gave, by its name: a pipe is read once.
std::map<std::string, std::string> &pipe_spools()
{
    static std::map<std::string, std::string> paths;
    return paths;
}

// The author data with its plot replaced by the file at path.
std::string with_plot(const std::string &author, const std::string &path)
{
    const std::size_t semi = author.find(';');
    return path + (semi == std::string::npos ? "" : author.substr(semi));
}

// Why the plain file at path can't be read as a plot, or "".
std::string file_failure(const std::string &path)
{
    const std::string why = files::plain_failure(path);
    if (why.empty())
        return "";
    struct stat st;
    const bool pipe = stat(path.c_str(), &st) == 0 && files::is_pipe(st.st_mode);
    return "cannot open plot " + path + ": " + why + (pipe ? " (hpglview reads a pipe unless --raw is given)" : "");
}

// Whether an author data made of path alone names that very file: the
// module ends the name at a blank or ';', reads "!" at its start as a
// help file's member and "-" as standard input, and keeps kMaxName
// characters of it.
bool carried_as_is(const std::string &path)
{
    return !path.empty() && path.size() <= kMaxName && path.find_first_of(kBlanks) == std::string::npos &&
           path.find(';') == std::string::npos && path[0] != '!' && path != "-";
}

// The folder of the links to files whose names an author data can't
// carry, made at the first link and removed with them at exit.
struct LinkFolder {
    std::string path;
    std::vector<std::string> links;
};

LinkFolder &link_folder()
{
    static LinkFolder folder;
    return folder;
}

void remove_links()
{
    LinkFolder &f = link_folder();
    for (const std::string &link : f.links)
        unlink(link.c_str());
    if (!f.path.empty())
        rmdir(f.path.c_str());
}

// A new symbolic link to the file at path, of a name an author data
// carries.
bool link_to(const std::string &path, std::string *link, std::string *error)
{
    LinkFolder &f = link_folder();
    if (f.path.empty()) {
        std::string name = files::temporary_folder() + "/hpglview-XXXXXX";
        if (!files::make_temporary_folder(name)) {
            *error = "cannot make a folder " + name + " for a link to " + path + ": " + std::strerror(errno);
            return false;
        }
        f.path = name;
        std::atexit(remove_links);
    }
    char *target = realpath(path.c_str(), nullptr);
    if (!target) {
        *error = "cannot open plot " + path + ": " + std::strerror(errno);
        return false;
    }
    *link = f.path + "/plot-" + std::to_string(f.links.size() + 1);
    const bool made = symlink(target, link->c_str()) == 0;
    std::free(target);
    if (!made) {
        *error = "cannot make a link " + *link + " to " + path + ": " + std::strerror(errno);
        return false;
    }
    f.links.push_back(*link);
    files::list_temporary_file(*link);
    if (!carried_as_is(*link)) {
        *error = "cannot open plot " + path + ": its name, and that of a link to it in " + f.path +
                 ", hold a blank or ';' or are too long for the module";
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
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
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
    static std::string spool_path, spool_error;
    if (!spooled) {
        spooled = true;
        if (files::standard_descriptor_was_closed(STDIN_FILENO))
            spool_error = "cannot read standard input: it is closed";
        else
            spooled_ok = spool(STDIN_FILENO, "standard input", "hpglview-stdin", &spool_path, &spool_error);
    }
    if (!spooled_ok) {
        *error = spool_error;
        return false;
    }
    *author = with_plot(*author, spool_path);
    return true;
}

bool spool_pipe(std::string *author, std::string *error, bool wait_for_writer)
{
    const std::string source = plot_source(*author);
    struct stat st;
    if (source.empty() || source[0] == '!' || source == "-" || stat(source.c_str(), &st) != 0 ||
        !files::is_pipe(st.st_mode))
        return true;
    std::string path;
    if (const auto kept = pipe_spools().find(source); kept != pipe_spools().end()) {
        path = kept->second;
    } else {
        // Opened as any reader opens a pipe: a named one waits for a
        // writer. Not waiting, it is opened at once and then read as any
        // pipe is: to its end, which comes at once when no program writes
        // to it.
        const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | (wait_for_writer ? 0 : O_NONBLOCK));
        if (fd < 0) {
            *error = "cannot open plot " + source + ": " + std::strerror(errno);
            return false;
        }
        if (!wait_for_writer)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const bool ok = spool(fd, "plot " + source, "hpglview-pipe", &path, error);
        close(fd);
        if (!ok)
            return false;
        pipe_spools()[source] = path;
    }
    if (!wait_for_writer && stat(path.c_str(), &st) == 0 && st.st_size == 0) {
        *error = "cannot read plot " + source +
                 ": the pipe gave nothing; no program writes to it now, and what it held is gone once read";
        return false;
    }
    *author = with_plot(*author, path);
    return true;
}

void keep_pipe(const std::string &author)
{
    std::string plot = author, ignored;
    spool_pipe(&plot, &ignored, false);
}

std::string open_failure(const std::string &author, HelpFile *help_file)
{
    const std::string source = plot_source(author);
    if (!source.empty() && source[0] == '!') {
        if (!help_file)
            return "no help file given for " + source;
        if (const std::string why = help_file_member_fault(help_file, source.c_str() + 1); !why.empty())
            return "cannot open plot " + source + ": " + why;
        return "";
    }
    if (source.empty())
        return "the author data \"" + author + "\" names no plot";
    return file_failure(source);
}

std::string author_for_file(const std::string &path, std::string *error)
{
    *error = path.empty() ? "no plot chosen" : file_failure(path);
    if (!error->empty())
        return "";
    if (carried_as_is(path))
        return path;
    std::string link;
    if (!link_to(path, &link, error))
        return "";
    return link;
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

std::string colour_file_failure(const std::string &author)
{
    if (author.find(';') == std::string::npos)
        return "";
    const std::string path = colour_source(author);
    if (path.empty())
        return "";
    // As the module opens it: a regular file only, and without waiting
    // for a writer to a named pipe.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    std::string why;
    if (fd < 0)
        why = std::strerror(errno);
    else if (fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    if (fd >= 0)
        close(fd);
    if (why.empty())
        return "";
    return "cannot read colour file " + path + ": " + why + "; the default colours are used";
}

std::vector<InputFile> plot_inputs(const std::vector<std::string> &author_data)
{
    std::vector<InputFile> inputs;
    for (const std::string &author : author_data) {
        const std::string plot = plot_source(author);
        // Standard input is the file descriptor 0 is open on.
        if (!plot.empty() && plot[0] != '!')
            inputs.push_back({"plot", plot == "-" ? "/dev/stdin" : plot});
        if (const std::string colours = colour_source(author); !colours.empty())
            inputs.push_back({"colour file", colours});
    }
    return inputs;
}

std::string output_among_inputs(const std::vector<std::string> &outputs, const std::vector<InputFile> &inputs)
{
    for (const std::string &out : outputs) {
        // "-", standard output, is the file descriptor 1 is open on.
        struct stat o;
        if ((out == "-" ? fstat(STDOUT_FILENO, &o) : stat(out.c_str(), &o)) != 0)
            continue;  // a file that is not there yet is read by nothing
        const std::string output = out == "-" ? "the standard output" : "the output " + out;
        for (const InputFile &in : inputs) {
            struct stat i;
            if (stat(in.path.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino)
                return output + " is the " + in.role + " " + in.path + "; name another output";
        }
    }
    return "";
}

}  // namespace viewer
