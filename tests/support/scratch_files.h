// Files for the tests: a scratch directory of the test program's own, and
// writing, reading and listing files in it or anywhere.
#ifndef HPGL_TESTS_SCRATCH_FILES_H
#define HPGL_TESTS_SCRATCH_FILES_H

#include <string>
#include <vector>

// A directory of the test program's own, made on first use and removed
// with what it holds when the program exits.
const std::string &scratch_dir();
// The path of `name` in the scratch directory.
std::string scratch_path(const std::string &name);

// A file of the scratch directory holding content: the one of that name,
// or without a name a fresh file for every call. Returns its path.
std::string write_file(const std::string &name, const std::string &content);
std::string write_file(const std::string &content);
// Writes content to the file at path, replacing what it held; returns path.
std::string put_file(const std::string &path, const std::string &content);

// A directory of that name in the scratch directory, made if it is not
// there. Returns its path.
std::string fresh_dir(const std::string &name);

// A file's bytes, empty when it can't be read.
std::string slurp(const std::string &path);
// Whether path leads to something, following links.
bool exists(const std::string &path);
// Whether the name itself is there: a link to nothing counts.
bool name_exists(const std::string &path);
// The names in a folder but "." and "..", sorted; none when it can't be
// read.
std::vector<std::string> names_in(const std::string &folder);
// A listening Unix-domain socket bound at path (a file that is no file to
// read); its descriptor, or -1 with errno set.
int bound_socket(const std::string &path);
// The plots of a corpus folder: the paths of its regular files but its
// MANIFEST.md, sorted.
std::vector<std::string> corpus_plots(const std::string &folder);

#endif
