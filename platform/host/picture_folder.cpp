// The pictures folder's check, made before a run: POSIX file calls, so it is
// built only into the Linux hosts (the Wine session player shares the rest of
// the options code).
#include "platform/host/options.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Makes each missing folder from the outermost down; *made lists them, deepest
// last, so that they can be removed again.
bool MakeFolders(const std::filesystem::path& folder, std::vector<std::filesystem::path>* made,
                 std::string* why) {
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
        std::filesystem::file_status status = std::filesystem::status(p, ec);
        if (std::filesystem::exists(status)) {
            if (!std::filesystem::is_directory(status)) {
                *why = p == folder ? "is a file, not a folder"
                                   : p.string() + " is a file, not a folder";
                return false;
            }
            break;
        }
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), 0777) != 0) {
            *why = "cannot be made: " + it->string() + ": " + std::strerror(errno);
            return false;
        }
        made->push_back(*it);
    }
    return true;
}

} // namespace

bool CheckPictureFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::absolute(folder, ec).lexically_normal();
    std::vector<fs::path> made;
    std::string why;
    bool ok = MakeFolders(path, &made, &why);
    if (ok) {
        // Even root cannot write into /proc or a read-only mount: a probe file
        // says what access() would not.
        fs::path probe = path / (".lumivex-probe-" + std::to_string(getpid()));
        int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            ok = false;
            why = std::string("cannot be written: ") + std::strerror(errno);
        } else {
            close(fd);
            unlink(probe.c_str());
        }
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        rmdir(it->c_str());
    }
    if (!ok) {
        *error = folder + ": " + why;
    }
    return ok;
}

} // namespace host
