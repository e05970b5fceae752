// Where the viewer's plots come from.

#include "hpglview_sources.h"

#include <fcntl.h>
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

// Interprets author data, in which the text up to the first ';' names the plot and the next field
// a colour file, and makes sure the plot can be reached under such a name. Standard input is
// copied once to a temporary file, and a file whose name doesn't fit is reached through a symbolic
// link. Both kinds of leftovers are recorded in function-level statics and removed by exit
// handlers. Other functions explain why a source can't be opened, or compare outputs with inputs.
// An empty failure text means success.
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
    // mkstemp replaces the X's in place, so afterwards the string holds the real file's name.
    std::string name = temp_folder() + "/hpglview-stdin-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot keep standard input in " + name + ": " + std::strerror(errno);
        return false;
    }
    // Recorded before the copying starts, so a half-written file is removed too. The static string
    // is constructed before the handler is registered, and exit runs in reverse order, so the
    // string is still alive when remove_spool reads it.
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
        // One write may take only part of the buffer: if 40,000 of 65,536 bytes go out, the next
        // round writes the other 25,536 from where it stopped.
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
    // Some file systems report a failed write only at close, so the copy counts as complete only
    // after this succeeds.
    if (close(fd) != 0) {
        *error = "cannot keep standard input in " + name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Why the plain file at path can't be read as a plot, or "".
std::string file_failure(const std::string &path)
{
    struct stat st;
    // Tested first because fopen can open a folder for reading without complaint. If stat itself
    // fails, fopen below supplies the reason.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "cannot open plot " + path + ": " + std::strerror(EISDIR);
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return "cannot open plot " + path + ": " + std::strerror(errno);
    std::fclose(f);
    return "";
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

// The links go first, since rmdir removes only an empty folder.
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
    // One folder serves all links, and its exit handler is registered once, when the folder is
    // made.
    if (f.path.empty()) {
        std::string name = temp_folder() + "/hpglview-XXXXXX";
        if (!mkdtemp(name.data())) {
            *error = "cannot make a folder " + name + " for a link to " + path + ": " + std::strerror(errno);
            return false;
        }
        f.path = name;
        std::atexit(remove_links);
    }
    // A relative target would be looked up from the link's folder instead of the current one, so
    // the link gets an absolute path. realpath allocates the result, which is freed below.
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
    // Listed before the next check, so that a link found unusable is still removed at exit. The
    // list's length also numbers the links: after plot-1 comes plot-2.
    f.links.push_back(*link);
    // The link's own name is short and plain, but the temporary folder in front of it can still
    // hold a blank or ';' or be too long.
    if (!carried_as_is(*link)) {
        *error = "cannot open plot " + path + ": its name, and that of a link to it in " + f.path +
                 ", hold a blank or ';' or are too long for the module";
        return false;
    }
    return true;
}

}  // namespace

std::string temp_folder()
{
    const char *tmp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return tmp && *tmp ? tmp : "/tmp";
}

// Takes the first word of the first field: "  a.plt x;pens" gives "a.plt". A field of blanks gives
// "".
std::string plot_source(const std::string &author)
{
    const std::string field = author.substr(0, author.find(';'));
    const std::size_t a = field.find_first_not_of(kBlanks);
    if (a == std::string::npos)
        return "";
    const std::size_t e = field.find_first_of(kBlanks, a);
    // Without a blank after the name, the rest of the field is the name. Either way it is cut to
    // kMaxName, so a name of 300 characters yields its first 255.
    return field.substr(a, std::min(e == std::string::npos ? field.size() - a : e - a, kMaxName));
}

// Shortens the source to its last path component: "!plots/a.plt" becomes "a.plt". Nothing left, as
// for "plots/", gives "(none)".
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
    // Standard input can be read only once. The outcome is kept, so several author data that name
    // "-" share one file, and a failure is reported again for each without another attempt.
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
    // Only the plot's name is replaced. Everything from the first ';' stays, so "-;pens" becomes
    // the temporary file's path followed by ";pens".
    const std::size_t semi = author->find(';');
    *author = spool_path() + (semi == std::string::npos ? "" : author->substr(semi));
    return true;
}

// Tries the source and returns the reason it fails, or "". A "-" is taken for a file of that name,
// so spool_standard_input has to rewrite the author data beforehand.
std::string open_failure(const std::string &author, HelpFile *help_file)
{
    const std::string source = plot_source(author);
    if (!source.empty() && source[0] == '!') {
        if (!help_file)
            return "no help file given for " + source;
        void *member = QvBaggageOpen(help_file, source.c_str() + 1, "r");
        // The member is listed but didn't open, which separates damaged data from a name the help
        // file lacks.
        if (!member && help_file_has_member(help_file, source.c_str() + 1))
            return "cannot open plot " + source + ": its data in the help file is damaged";
        if (!member)
            return "cannot open plot " + source + ": the help file has no member " + source.substr(1);
        // Opened only as a test, so the handle is given back at once.
        QvBaggageClose(member);
        return "";
    }
    if (source.empty())
        return "the author data \"" + author + "\" names no plot";
    return file_failure(source);
}

// Returns author data that lead to the file: the path itself when it fits, otherwise a link to it.
// On failure the result is "" and *error holds the reason; on success *error is left empty.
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
    // The second field is parsed by the same rules as the first: "a.plt;pens;x" gives "pens". A
    // bare "a.plt;" gives "", meaning no colour file.
    return plot_source(author.substr(semi + 1));
}

std::string colour_file_failure(const std::string &author)
{
    // A colour file taken from the home folder by default was not asked for, so its absence
    // deserves no message.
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
        // A member of the help file is not a file of its own, so it isn't listed.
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
            // Device and inode identify the file itself, so "./a.plt" and "a.plt" match, as do
            // hard links and symbolic links, which stat follows.
            if (stat(in.path.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino)
                return "the output " + out + " is the " + in.role + " " + in.path + "; name another output";
        }
    }
    return "";
}

}  // namespace viewer
