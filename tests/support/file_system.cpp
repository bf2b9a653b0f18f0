/*
 * Finds out by trial what the file system under the working folder supports, and words the skips
 * of tests that need more. folder_has() keeps one set of answers per device number; the first
 * question about a device makes try_them() create real links, a FIFO and files in a scratch
 * folder. lacks() turns a missing feature into a printed skip for one case of a table.
 */
#include "support/file_system.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct features {
    bool symbolic_links, hard_links, permissions, fifos, case_sensitive_names;
};

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

bool make_file(const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

features try_them()
{
    features found = {};
    char folder[] = ".fs-probe-XXXXXX";
    // With no scratch folder every feature stays false, and folder_has() keeps that answer for the
    // device.
    if (!mkdtemp(folder))
        return found;
    const std::string in = std::string(folder) + "/";
    struct stat st;
    if (make_file(in + "file")) {
        found.symbolic_links = symlink("file", (in + "symbolic").c_str()) == 0;
        found.hard_links = link((in + "file").c_str(), (in + "hard").c_str()) == 0;
        // The mode is read back, because a chmod that reports success need not have stored the
        // bits.
        found.permissions = chmod((in + "file").c_str(), 0640) == 0 &&
                            stat((in + "file").c_str(), &st) == 0 && (st.st_mode & 0777) == 0640;
    }
    found.fifos = mkfifo((in + "fifo").c_str(), 0644) == 0;
    // Where case is folded, lstat finds "Aa" under the name "aA", so only a failed lookup proves
    // two names.
    found.case_sensitive_names = make_file(in + "Aa") && lstat((in + "aA").c_str(), &st) != 0;
    // Depth first, since remove() fails on a folder that still has entries.
    nftw(folder, remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    return found;
}

} // namespace

bool folder_has(folder_feature feature)
{
    static std::map<dev_t, features> known;
    struct stat here;
    if (stat(".", &here) != 0)
        return false;
    // Keyed by device, so a test that moves to another file system gets a trial of its own.
    auto at = known.find(here.st_dev);
    if (at == known.end())
        at = known.emplace(here.st_dev, try_them()).first;
    const features &f = at->second;
    switch (feature) {
    case folder_feature::any: return true;
    case folder_feature::symbolic_links: return f.symbolic_links;
    case folder_feature::hard_links: return f.hard_links;
    case folder_feature::permissions: return f.permissions;
    case folder_feature::fifos: return f.fifos;
    case folder_feature::case_sensitive_names: return f.case_sensitive_names;
    }
    return false;
}

const char *feature_name(folder_feature feature)
{
    switch (feature) {
    case folder_feature::any: return "files";
    case folder_feature::symbolic_links: return "symbolic links";
    case folder_feature::hard_links: return "hard links";
    case folder_feature::permissions: return "file permissions";
    case folder_feature::fifos: return "FIFOs";
    case folder_feature::case_sensitive_names: return "names that differ only in case";
    }
    return "?";
}

bool lacks(folder_feature feature, const char *label)
{
    if (folder_has(feature))
        return false;
    printf("[  SKIPPED ] case \"%s\": the test folder's file system has no %s\n", label, feature_name(feature));
    return true;
}
