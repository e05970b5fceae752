// Outputs that replace a file already there: its owner, group,
// permissions and every name of it are kept, and a read-only file is
// refused for every user, root too. Each case runs through both writers
// of the toolkit (the preparer's WholeFile, the viewer's OutputFile).
// Run as root, the cases of another user's files run too, and a child
// process takes an ordinary user's identity for the cases of what that
// user may do.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/whole_file.h"
#include "scratch_files.h"

namespace {

struct Writer {
    const char *name;
    std::function<bool(const std::string &path, const std::string &content, std::string &error)> write;
};

const Writer kWriters[] = {
    {"WholeFile", [](const std::string &path, const std::string &content,
                     std::string &error) { return files::write_whole(path, content, error); }},
    {"OutputFile",
     [](const std::string &path, const std::string &content, std::string &error) {
         files::OutputFile out;
         const bool ok = out.open(path) && out.write(content.data(), content.size()) && out.commit();
         error = out.error();
         return ok;
     }},
};

class Replaced : public ::testing::TestWithParam<Writer> {};

// A folder every user may write in, for a case's files.
std::string open_folder(const std::string &name, const Writer &writer)
{
    chmod(scratch_dir().c_str(), 0755);
    const std::string folder = fresh_dir(name + "-" + writer.name);
    chmod(folder.c_str(), 0777);
    return folder;
}

struct stat status_of(const std::string &path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// Runs fn in a child process as the user nobody (65534, group 65534 and
// no other); its result.
bool as_nobody(const std::function<bool()> &fn)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {65534};
        if (setgroups(1, groups) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(Replaced, KeepsItsPermissionsAndEveryName)
{
    const std::string folder = open_folder("names", GetParam());
    const std::string file = put_file(folder + "/plot.hpgl", "old\n"), link = folder + "/second-name.hpgl";
    chmod(file.c_str(), 0640);
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    const std::string single = put_file(folder + "/single.hpgl", "old\n");
    chmod(single.c_str(), 0604);
    std::string error;
    for (const std::string &path : {file, single}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(GetParam().write(path, "new\n", error)) << error;
        EXPECT_EQ(slurp(path), "new\n");
    }
    EXPECT_EQ(slurp(link), "new\n") << "the second name still holds the old bytes";
    EXPECT_EQ(status_of(file).st_nlink, 2u);
    EXPECT_EQ(status_of(file).st_mode & 07777, 0640u);
    EXPECT_EQ(status_of(single).st_mode & 07777, 0604u);
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"plot.hpgl", "second-name.hpgl", "single.hpgl"}));
}

// No w in its permissions: refused, whoever runs the program, as the
// shell's > refuses it for an ordinary user.
TEST_P(Replaced, ReadOnlyIsRefusedForEveryUser)
{
    const std::string folder = open_folder("read-only", GetParam());
    const std::string file = put_file(folder + "/kept.hpgl", "kept\n");
    chmod(file.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(GetParam().write(file, "new\n", error));
    EXPECT_EQ(error, "cannot write " + file + ": Permission denied");
    EXPECT_EQ(slurp(file), "kept\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"kept.hpgl"});
    if (geteuid() != 0)
        return;
    // The same for the ordinary user whose file it is.
    chown(file.c_str(), 65534, 65534);
    const Writer writer = GetParam();
    EXPECT_TRUE(as_nobody([&] {
        std::string e;
        return !writer.write(file, "new\n", e) && e == "cannot write " + file + ": Permission denied";
    }));
    EXPECT_EQ(slurp(file), "kept\n");
}

// A new file takes the permissions the umask leaves of rw for everyone,
// as the shell's > gives it.
TEST_P(Replaced, ANewFileHasThePermissionsTheUmaskLeaves)
{
    const std::string folder = open_folder("umask", GetParam());
    for (const mode_t mask : {mode_t{002}, mode_t{022}, mode_t{027}, mode_t{077}}) {
        const std::string file = folder + "/new-" + std::to_string(mask) + ".hpgl";
        SCOPED_TRACE(file);
        const mode_t before = umask(mask);
        std::string error;
        const bool written = GetParam().write(file, "new\n", error);
        umask(before);
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(status_of(file).st_mode & 07777, 0666u & ~mask);
    }
}

// A w anywhere in its permissions: root writes it, as the shell's > does;
// it keeps them.
TEST_P(Replaced, WritableOnlyByItsGroupIsWrittenByRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "root writes where its permissions' owner may not";
    const std::string folder = open_folder("group-writable", GetParam());
    const std::string file = put_file(folder + "/plot.hpgl", "old\n");
    chmod(file.c_str(), 0460);
    std::string error;
    ASSERT_TRUE(GetParam().write(file, "new\n", error)) << error;
    EXPECT_EQ(slurp(file), "new\n");
    EXPECT_EQ(status_of(file).st_mode & 07777, 0460u);
}

// Root replacing an ordinary user's file gives the new file that user and
// group back, and the permissions, so the user can still read it.
TEST_P(Replaced, ByRootKeepsTheOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "gives a file another owner: root's case";
    const std::string folder = open_folder("root", GetParam());
    const std::string file = put_file(folder + "/users.hpgl", "old\n");
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    chmod(file.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(GetParam().write(file, "new\n", error)) << error;
    const struct stat st = status_of(file);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(as_nobody([&] { return slurp(file) == "new\n"; })) << "its owner can't read it";
}

// An ordinary user writing another user's group-writable file can't give
// a new file that owner: the file is written over, and stays the owner's.
TEST_P(Replaced, ByAnotherUserOfTheGroupKeepsTheOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file of a user other than the one running: made as root";
    const std::string folder = open_folder("group", GetParam());
    const std::string file = put_file(folder + "/shared.hpgl", "old\n");
    ASSERT_EQ(chown(file.c_str(), 1, 65534), 0);
    chmod(file.c_str(), 0660);
    const Writer writer = GetParam();
    EXPECT_TRUE(as_nobody([&] {
        std::string e;
        return writer.write(file, "new\n", e);
    }));
    const struct stat st = status_of(file);
    EXPECT_EQ(slurp(file), "new\n");
    EXPECT_EQ(st.st_uid, 1u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"shared.hpgl"});
}

INSTANTIATE_TEST_SUITE_P(Each, Replaced, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer> &info) { return std::string(info.param.name); });

}  // namespace
