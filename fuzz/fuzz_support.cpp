/*
 * Sets up one display and one private working directory for the process, then drives the module by
 * messages as a host window would. init() comes before everything else here, since the other
 * functions use its display or directory. A Record ties a form widget to the EmbedData that every
 * HPGL_Proc call gets, and instance() reads the module's side back from the form's user data.
 * Failed setup or file writing exits with status 2, while a broken expectation aborts.
 */
#include "fuzz_support.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "xenv.h"

namespace fuzz {

namespace {
std::string scratch_dir;
}

void init()
{
    // A directory name already set means that setup is done, so a repeated call changes nothing.
    if (!scratch_dir.empty())
        return;
    if (!xenv::display())
        std::exit(2);
    char templ[] = "/tmp/hpglfuzz-XXXXXX";
    const char *made = mkdtemp(templ);
    if (!made) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    scratch_dir = made;
    // Runs on a normal exit only: abort() skips it, so the directory outlives a call of fail().
    std::atexit([] { std::filesystem::remove_all(scratch_dir); });
    if (chdir(scratch_dir.c_str()) != 0) {
        std::perror("chdir");
        std::exit(2);
    }
    setenv("HOME", scratch_dir.c_str(), 1);
}

const std::string &scratch()
{
    return scratch_dir;
}

std::string write_file(const std::string &name, const void *bytes, std::size_t size)
{
    const std::string path = scratch_dir + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(bytes, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return path;
}

Record *new_window(int width, int height)
{
    auto *r = new Record;
    r->shell = XtVaAppCreateShell("hpglfuzz", "HpglFuzz", topLevelShellWidgetClass, xenv::display(), XmNwidth, width,
                                  XmNheight, height, nullptr);
    r->form =
        XtVaCreateManagedWidget("embedded", xmFormWidgetClass, r->shell, XmNwidth, width, XmNheight, height, nullptr);
    r->data.width = width;
    r->data.height = height;
    r->data.display = xenv::display();
    return r;
}

void create(Record *r, const std::string &author)
{
    r->author = author;
    // Points into the record's own string, which must stay unchanged for as long as the module may
    // read it.
    r->data.author_data = r->author.data();
    int reply[3] = {0, 0, 0};
    HPGL_Proc(r->form, &r->data, MSG_CREATE, reply);
}

void render(Record *r, void *help_file)
{
    r->data.help_file = help_file;
    int reply[3] = {0, 0, 0};
    HPGL_Proc(r->form, &r->data, MSG_RENDER, reply);
}

void destroy(Record *r)
{
    int reply[3] = {0, 0, 0};
    HPGL_Proc(r->form, &r->data, MSG_DESTROY, reply);
}

PlotInstance *instance(const Record *r)
{
    XtPointer user_data = nullptr;
    XtVaGetValues(r->form, XmNuserData, &user_data, nullptr);
    return static_cast<PlotInstance *>(user_data);
}

void fail(const char *what)
{
    std::fprintf(stderr, "expectation broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
