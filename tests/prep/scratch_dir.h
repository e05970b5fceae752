// A directory of the test program's own, removed with what it holds when
// the program exits.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string &scratch_dir()
{
    // Never destroyed, so that it is still there when the exit handler runs.
    static const std::string *dir = [] {
        char tmpl[] = "/tmp/hpglprep-test-XXXXXX";
        const char *made = mkdtemp(tmpl);
        if (!made) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        auto *path = new std::string(made);
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(*dir, ignored); });
        return path;
    }();
    return *dir;
}
