#include "platform/sim/machine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sim/faults.h"
#include "platform/sim/files.h"
#include "platform/sim/registry.h"
#include "platform/sim/version.h"

namespace fs = std::filesystem;

namespace sim::machine {

namespace {

const char* const kRegistryFile = "registry.reg";
const char* const kManifestFile = "machine.txt";
const char* const kDriveFolder = "drive_c";
// The record of a save in progress (see Save); gone once the save is done.
const char* const kJournalFile = "save.journal";
// In the name of every temporary file of a save, followed by the saving
// process's id; such files are never loaded as files of C:.
const char* const kTempMark = ".machine-tmp";
const char* const kDefaultSystemDirectory = "C:\\WINDOWS\\SYSTEM";
const char* const kDefaultWindowsDirectory = "C:\\WINDOWS";

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Normalize(const std::string& path) {
    std::string out;
    for (char c : Lower(path)) {
        char n = c == '/' ? '\\' : c;
        if (n == '\\' && !out.empty() && out.back() == '\\') {
            continue;
        }
        out += n;
    }
    return out;
}

fs::path SameFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(folder, ec);
    return ec ? folder : canonical;
}

bool IsTempName(const std::string& name) {
    return name.find(kTempMark) != std::string::npos;
}

std::string OwnTempSuffix() {
    return std::string(kTempMark) + "." + std::to_string(getpid());
}

// ---- The file layer ----
//
// Every call on the machine folder goes through here: relative to a folder
// held open, never following a symbolic link out of it, and open to the
// simulator's injected faults (faults.h), so that tests can fail or end any
// single call.

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

template <class Call> auto Sys(const char* op, Call call) -> decltype(call()) {
    if (int injected = faults::Before(op)) {
        errno = injected;
        return -1;
    }
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    const int saved = errno;
    faults::After(op);
    errno = saved;
    return result;
}

std::string Why(int err) {
    return std::strerror(err);
}

const char* const kOnlyRegular = "; the machine folder holds only regular files and folders";

// What stands at a name, the name itself if it is a link.
int StatAt(int dir, const std::string& name, struct stat* st) {
    return Sys("stat", [&] { return fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW); });
}

std::string KindOf(const struct stat& st) {
    return S_ISLNK(st.st_mode)   ? "a symbolic link"
           : S_ISDIR(st.st_mode) ? "a folder"
           : S_ISREG(st.st_mode) ? "a file"
                                 : "not a regular file (a FIFO, device or socket)";
}

// A folder inside dir; a symbolic link there fails with ELOOP, a file with ENOTDIR.
Fd OpenDirAt(int dir, const std::string& name) {
    Fd fd(Sys("open", [&] {
        return openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }));
    struct stat st = {};
    if (!fd.ok() && errno == ENOTDIR && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
        errno = ELOOP; // a link to a folder is refused as a link
    }
    return fd;
}

std::string OpenWhy(int err) {
    return err == ELOOP     ? std::string("a symbolic link") + kOnlyRegular
           : err == ENOTDIR ? std::string("not a folder") + kOnlyRegular
                            : Why(err);
}

// The folder that holds the last part of relative, opened part by part from
// root. On failure *err is the errno of the part that failed (ENOENT: it is
// missing) and *at that part, relative to root.
Fd OpenParent(int root, const fs::path& relative, int* err, fs::path* at) {
    Fd dir(fcntl(root, F_DUPFD_CLOEXEC, 0));
    at->clear();
    for (const fs::path& part : relative.parent_path()) {
        *at /= part;
        Fd next = OpenDirAt(dir.get(), part.string());
        if (!next.ok()) {
            *err = errno;
            return Fd();
        }
        dir = std::move(next);
    }
    if (!dir.ok()) {
        *err = errno;
    }
    return dir;
}

// Reads a regular file whole. Anything else is refused without waiting on
// it: a folder, a FIFO, a device, and a symbolic link, which the machine
// folder may not hold (a save would replace the link, not its target).
// *err is the failing call's errno, 0 for a wrong kind of file.
bool ReadAt(int dir, const std::string& name, std::string* text, std::string* why,
            int* err = nullptr) {
    int ignored = 0;
    err = err != nullptr ? err : &ignored;
    *err = 0;
    Fd fd(Sys("open", [&] {
        return openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    }));
    if (!fd.ok()) {
        *err = errno;
        *why = errno == ENOENT  ? "missing"
               : errno == ELOOP ? std::string("a symbolic link") + kOnlyRegular
                                : "unreadable: " + Why(errno);
        if (errno == ELOOP) {
            *err = 0;
        }
        return false;
    }
    struct stat st = {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a folder, not a file"
                                   : "not a regular file (a FIFO, device or socket)";
        return false;
    }
    text->clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = Sys("read", [&] { return read(fd.get(), buffer, sizeof buffer); });
        if (got < 0) {
            *err = errno;
            *why = "unreadable: " + Why(errno);
            return false;
        }
        if (got == 0) {
            return true;
        }
        text->append(buffer, static_cast<size_t>(got));
    }
}

// Writes a new file in dir and flushes it to the disk before returning.
bool WriteAt(int dir, const std::string& name, const std::string& contents, std::string* why) {
    Fd fd(Sys("create", [&] {
        return openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0644);
    }));
    if (!fd.ok()) {
        *why = Why(errno);
        return false;
    }
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t put = Sys("write", [&] {
            return write(fd.get(), contents.data() + done, contents.size() - done);
        });
        if (put < 0) {
            *why = Why(errno);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    if (Sys("fsync", [&] { return fsync(fd.get()); }) != 0) {
        *why = Why(errno);
        return false;
    }
    return true;
}

// Flushes a folder's entries, so that a rename in it outlasts a crash.
bool SyncDir(int dir, std::string* why) {
    if (Sys("fsync", [&] { return fsync(dir); }) != 0) {
        *why = Why(errno);
        return false;
    }
    return true;
}

int UnlinkAt(int dir, const std::string& name) {
    return Sys("unlink", [&] { return unlinkat(dir, name.c_str(), 0); });
}

int RmdirAt(int dir, const std::string& name) {
    return Sys("rmdir", [&] { return unlinkat(dir, name.c_str(), AT_REMOVEDIR); });
}

int RenameAt(int dir, const std::string& from, const std::string& to) {
    return Sys("rename", [&] { return renameat(dir, from.c_str(), dir, to.c_str()); });
}

// The names in a folder, sorted; false with *err when it cannot be listed.
bool ListDir(int dir, std::vector<std::string>* names, int* err) {
    int fd = Sys("list", [&] { return openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) {
        *err = errno;
        return false;
    }
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        *err = errno;
        close(fd);
        return false;
    }
    names->clear();
    for (;;) {
        errno = 0;
        dirent* entry = readdir(d);
        if (entry == nullptr) {
            if (errno != 0) {
                *err = errno;
                closedir(d);
                return false;
            }
            break;
        }
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names->push_back(name);
        }
    }
    closedir(d);
    std::sort(names->begin(), names->end());
    return true;
}

// Visits every entry under drive_c, depth first and in name order, with the
// folder holding it open; descends into folders, never through a link.
// visit returns false (with *error set) to stop the walk.
using Visit = std::function<bool(int dir, const fs::path& relative, const struct stat& st)>;

bool WalkFolder(int dir, const fs::path& relative, const fs::path& shownRoot, const Visit& visit,
                std::string* error) {
    std::vector<std::string> names;
    int err = 0;
    if (!ListDir(dir, &names, &err)) {
        *error = (shownRoot / relative).string() + ": cannot be listed: " + Why(err);
        return false;
    }
    for (const std::string& name : names) {
        struct stat st = {};
        if (StatAt(dir, name, &st) != 0) {
            if (errno == ENOENT) {
                continue; // gone since the listing
            }
            *error = (shownRoot / relative / name).string() + ": cannot be examined: " + Why(errno);
            return false;
        }
        if (!visit(dir, relative / name, st)) {
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            Fd sub = OpenDirAt(dir, name);
            if (!sub.ok()) {
                *error = (shownRoot / relative / name).string() + ": " + OpenWhy(errno);
                return false;
            }
            if (!WalkFolder(sub.get(), relative / name, shownRoot, visit, error)) {
                return false;
            }
        }
    }
    return true;
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// A zero byte never occurs in the machine's text files.
bool NotText(const std::string& text, const fs::path& path, std::string* error) {
    size_t zero = text.find('\0');
    if (zero == std::string::npos) {
        return false;
    }
    *error = path.string() + ": line " + std::to_string(LineCount(text.substr(0, zero))) +
             ": a zero byte: not a text file (binary or UTF-16?)";
    return true;
}

// Text the line-based machine files cannot carry in an entry.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The path under drive_c for a machine path on drive C:, its components as
// written; false for a path that is not on C:, would leave the folder, or
// takes a name the store keeps for its own files.
bool DrivePath(const std::string& machinePath, std::vector<std::string>* parts) {
    std::string n = Normalize(machinePath);
    if (n.size() < 3 || n.compare(0, 3, "c:\\") != 0 || HasLineBreak(machinePath)) {
        return false;
    }
    parts->clear();
    std::string part;
    for (size_t i = 3; i <= machinePath.size(); ++i) {
        char c = i < machinePath.size() ? machinePath[i] : '\\';
        if (c == '\\' || c == '/') {
            // Names of the store's own temporary files are never files of C:.
            if (part == "." || part == ".." || IsTempName(part)) {
                return false;
            }
            if (!part.empty()) {
                parts->push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    return !parts->empty();
}

std::string MachinePathOf(const fs::path& relative) {
    std::string out = "C:";
    for (const fs::path& part : relative) {
        out += "\\" + part.string();
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Hex(const std::vector<BYTE>& bytes) {
    return Hex(std::string(bytes.begin(), bytes.end()));
}

bool ParseHex(const std::string& text, std::vector<BYTE>* bytes) {
    if (text.empty() || text.size() % 2 != 0 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        bytes->push_back(static_cast<BYTE>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// A version block starts with its own length in a little-endian word; one
// shorter than that word says would be read past its end.
bool VersionBlockWhole(const std::vector<BYTE>& block, std::string* why) {
    if (block.size() < 2) {
        *why = "a version block of " + std::to_string(block.size()) +
               " bytes is too short for its length word";
        return false;
    }
    size_t length = block[0] | (block[1] << 8);
    if (length > block.size()) {
        *why = "a version block of " + std::to_string(block.size()) +
               " bytes is shorter than its length word says (" + std::to_string(length) + ")";
        return false;
    }
    return true;
}

std::string CurrentDirectory(UINT (*get)(LPSTR, UINT)) {
    std::vector<char> buffer(get(nullptr, 0) + 1);
    get(buffer.data(), static_cast<UINT>(buffer.size()));
    return buffer.data();
}

struct Manifest {
    std::string systemDirectory = kDefaultSystemDirectory;
    std::string windowsDirectory = kDefaultWindowsDirectory;
    std::map<std::string, std::vector<BYTE>> versions; // by normalized path
    std::set<std::string> inUse;                       // normalized paths
};

bool ParseManifest(const std::string& text, const std::map<std::string, files::File>& loaded,
                   const std::string& shownName, Manifest* manifest, std::string* error) {
    auto fail = [&](int line, const std::string& why) {
        *error = shownName + ": line " + std::to_string(line) + ": " + why;
        return false;
    };
    if (!text.empty() && text.back() != '\n') {
        return fail(LineCount(text), "the file ends in the middle of a line (truncated?)");
    }
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The save cannot write such an entry back: it is refused before the run.
        if (line.find('\r') != std::string::npos) {
            return fail(lineNo, "a carriage return inside the line (the save could not write it "
                                "back)");
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "system-directory" || word == "windows-directory") {
            if (rest.empty()) {
                return fail(lineNo, word + " names no directory");
            }
            (word == "system-directory" ? manifest->systemDirectory : manifest->windowsDirectory) =
                rest;
            continue;
        }
        std::vector<BYTE> block;
        if (word == "version") {
            size_t split = rest.find(' ');
            if (split == std::string::npos || !ParseHex(rest.substr(0, split), &block)) {
                return fail(lineNo, "a version entry is not <hex bytes> <path>");
            }
            std::string why;
            if (!VersionBlockWhole(block, &why)) {
                return fail(lineNo, why);
            }
            rest = rest.substr(split + 1);
        } else if (word != "in-use") {
            return fail(lineNo, "unknown entry \"" + word + "\"");
        }
        std::string key = Normalize(rest);
        if (loaded.count(key) == 0) {
            return fail(lineNo, "names a file that drive_c does not hold: " + rest);
        }
        if (word == "version") {
            manifest->versions[key] = block;
        } else {
            manifest->inUse.insert(key);
        }
    }
    return true;
}

// The manifest of the running machine; false, and why, for anything the
// manifest's lines cannot carry as it is.
bool MakeManifest(std::string* text, std::string* error) {
    std::string out = "; The simulated machine: what the files under drive_c do not hold.\n";
    const std::pair<const char*, std::string> directories[] = {
        {"system-directory", CurrentDirectory(GetSystemDirectory)},
        {"windows-directory", CurrentDirectory(GetWindowsDirectory)},
    };
    for (const auto& [word, path] : directories) {
        if (path.empty() || HasLineBreak(path)) {
            *error = std::string("the ") + word + " \"" + path +
                     "\" is empty or holds a line break or zero byte";
            return false;
        }
        out += std::string(word) + " " + path + "\n";
    }
    for (const files::File& file : files::All()) {
        if (!file.versionInfo.empty()) {
            std::string why;
            if (!VersionBlockWhole(file.versionInfo, &why)) {
                *error = file.path + ": " + why;
                return false;
            }
            out += "version " + Hex(file.versionInfo) + " " + file.path + "\n";
        }
    }
    for (const files::File& file : files::All()) {
        if (file.inUse) {
            out += "in-use " + file.path + "\n";
        }
    }
    *text = out;
    return true;
}

// ---- The folder lock ----

// Held from the load to the end of the save: an flock on the folder itself,
// so that it goes with the process however the process ends. The save writes
// into the folder it holds open, never into whatever the name leads to later.
struct Held {
    std::string path; // as the caller named it
    Fd fd;
    dev_t dev = 0;
    ino_t ino = 0;
};

std::map<std::string, std::unique_ptr<Held>>& Locks() {
    static std::map<std::string, std::unique_ptr<Held>> locks;
    return locks;
}

std::chrono::milliseconds& LockWait() {
    static std::chrono::milliseconds wait{10000};
    return wait;
}

std::string LockKey(const std::string& folder) {
    return SameFolder(fs::path(folder)).string();
}

// Whether the name still leads to the folder held open.
bool StillThere(const Held& held, std::string* error) {
    struct stat st = {};
    if (Sys("stat", [&] { return stat(held.path.c_str(), &st); }) != 0) {
        *error = held.path + (errno == ENOENT ? ": the machine folder was removed during the run"
                                              : ": cannot be examined: " + Why(errno));
        return false;
    }
    if (st.st_dev != held.dev || st.st_ino != held.ino) {
        *error = held.path + ": the machine folder was moved or replaced during the run (the "
                             "name no longer leads to the folder that was locked)";
        return false;
    }
    return true;
}

// Locks the folder, creating it first when create is set. A folder made,
// removed or replaced by another program meanwhile is looked at again, so
// what ends up locked is what the name leads to.
Held* AcquireLock(const std::string& folder, bool create, std::string* error) {
    const std::string key = LockKey(folder);
    auto found = Locks().find(key);
    if (found != Locks().end()) {
        return found->second.get();
    }
    const auto deadline = std::chrono::steady_clock::now() + LockWait();
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat st = {};
        if (Sys("stat", [&] { return stat(folder.c_str(), &st); }) != 0) {
            if (errno != ENOENT) {
                *error = folder + ": cannot be examined: " + Why(errno);
                return nullptr;
            }
            if (!create) {
                *error = folder + ": no such folder";
                return nullptr;
            }
            std::error_code ec;
            fs::path parent = fs::path(folder).parent_path();
            if (!parent.empty()) {
                fs::create_directories(parent, ec);
            }
            // Another program may make it at the same instant: then it is there.
            if (Sys("mkdir", [&] { return mkdir(folder.c_str(), 0755); }) != 0 && errno != EEXIST) {
                *error = folder + ": cannot be created: " + Why(errno);
                return nullptr;
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            *error = folder + ": not a folder (a file of that name)";
            return nullptr;
        }
        auto held = std::make_unique<Held>();
        held->path = folder;
        held->fd = Fd(
            Sys("open", [&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
        if (!held->fd.ok()) {
            if (errno == ENOENT || errno == ENOTDIR) {
                continue;
            }
            *error = folder + ": cannot be opened: " + Why(errno);
            return nullptr;
        }
        while (flock(held->fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                *error = folder + ": cannot be locked: " + Why(errno);
                return nullptr;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                *error = folder + ": another program is using this machine folder (waited " +
                         std::to_string(LockWait().count()) + " ms); run again when it has ended";
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        struct stat opened = {};
        fstat(held->fd.get(), &opened);
        held->dev = opened.st_dev;
        held->ino = opened.st_ino;
        std::string moved;
        if (!StillThere(*held, &moved)) {
            continue; // removed or replaced while this waited
        }
        Held* result = held.get();
        Locks()[key] = std::move(held);
        return result;
    }
    *error = folder + ": cannot be locked: it keeps being removed or replaced";
    return nullptr;
}

void ReleaseLock(const std::string& folder) {
    Locks().erase(LockKey(folder));
}

// ---- The save's record ----
//
// A save writes every changed file beside its place under a temporary name,
// keeps a second name (a hard link, or a copy) for every old file it replaces
// or removes, records all of it in the journal, and only then renames and
// removes. Before the journal says "committed" the folder holds the old state
// plus files of the save's own; after, the journal lets the next start finish
// the save, or, when a step of it fails, put every old file back. Every
// prefix of the steps thus loads as the old or the new state.

struct Journal {
    enum class State { Pending, Committed, Undoing } state = State::Pending;
    int version = 2;                  // the first form kept no second names: it cannot be undone
    std::vector<std::string> folders; // created by the save
    std::vector<std::pair<std::string, std::string>> renames; // temporary, final
    std::vector<std::pair<std::string, std::string>> keeps;   // second name of the old, final
    std::vector<std::string> removals;                        // files the run deleted
};

std::string JournalText(const Journal& j) {
    // Paths relative to the machine folder, in hex: any byte a name holds.
    std::string out = "machine-save 2\n";
    out += j.state == Journal::State::Committed ? "committed\n"
           : j.state == Journal::State::Undoing ? "undoing\n"
                                                : "pending\n";
    for (const std::string& f : j.folders) {
        out += "folder " + Hex(f) + "\n";
    }
    for (const auto& [temp, final] : j.renames) {
        out += "rename " + Hex(temp) + " " + Hex(final) + "\n";
    }
    for (const auto& [kept, final] : j.keeps) {
        out += "keep " + Hex(kept) + " " + Hex(final) + "\n";
    }
    for (const std::string& r : j.removals) {
        out += "remove " + Hex(r) + "\n";
    }
    return out + "end\n";
}

bool ParseJournal(const std::string& text, Journal* j) {
    std::istringstream in(text);
    std::string line;
    auto path = [](const std::string& hex, std::string* out) {
        std::vector<BYTE> bytes;
        if (!ParseHex(hex, &bytes)) {
            return false;
        }
        out->assign(bytes.begin(), bytes.end());
        // Never outside the folder, whatever the record says.
        fs::path p(*out);
        return !p.is_absolute() &&
               std::none_of(p.begin(), p.end(), [](const fs::path& c) { return c == ".."; });
    };
    if (!std::getline(in, line) || (line != "machine-save 1" && line != "machine-save 2")) {
        return false;
    }
    const bool second = line == "machine-save 2";
    j->version = second ? 2 : 1;
    if (!std::getline(in, line)) {
        return false;
    }
    if (line == "pending") {
        j->state = Journal::State::Pending;
    } else if (line == "committed") {
        j->state = Journal::State::Committed;
    } else if (line == "undoing" && second) {
        j->state = Journal::State::Undoing;
    } else {
        return false;
    }
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, a, b;
        words >> word >> a >> b;
        if (word == "end") {
            return !std::getline(in, line);
        }
        std::string first, other;
        if (word == "folder" && path(a, &first)) {
            j->folders.push_back(first);
        } else if (word == "rename" && path(a, &first) && path(b, &other)) {
            j->renames.emplace_back(first, other);
        } else if (word == "keep" && second && path(a, &first) && path(b, &other)) {
            j->keeps.emplace_back(first, other);
        } else if (word == "remove" && path(a, &first)) {
            j->removals.push_back(first);
        } else {
            return false;
        }
    }
    return false; // no end line
}

// The save's steps can be counted: with the variable set to N the process ends
// at once after step N, as a crash would, for the tests of every prefix.
struct Steps {
    long killAfter = 0;
    long done = 0;
    void Done() {
        if (++done == killAfter) {
            _exit(kKilledAtStepStatus);
        }
    }
};

void Step(Steps* steps) {
    if (steps != nullptr) {
        steps->Done();
    }
}

// Puts the journal in place in one rename, flushed.
bool InstallJournal(int root, const Journal& j, std::string* why) {
    const std::string temp = std::string(kJournalFile) + OwnTempSuffix();
    if (!WriteAt(root, temp, JournalText(j), why)) {
        UnlinkAt(root, temp);
        return false;
    }
    if (RenameAt(root, temp, kJournalFile) != 0) {
        *why = Why(errno);
        UnlinkAt(root, temp);
        return false;
    }
    return SyncDir(root, why);
}

bool RemoveJournal(int root, std::string* why) {
    if (UnlinkAt(root, kJournalFile) != 0 && errno != ENOENT) {
        *why = std::string(kJournalFile) + ": cannot be removed: " + Why(errno);
        return false;
    }
    return SyncDir(root, why);
}

// Removes the file at relative when it is there; a link or folder on the way
// is never followed. False, and why, when it cannot be removed.
bool RemoveIfThere(int root, const fs::path& relative, std::string* why) {
    int err = 0;
    fs::path at;
    Fd dir = OpenParent(root, relative, &err, &at);
    if (!dir.ok()) {
        if (err == ENOENT) {
            return true;
        }
        *why = at.string() + ": " + OpenWhy(err);
        return false;
    }
    if (UnlinkAt(dir.get(), relative.filename().string()) != 0 && errno != ENOENT) {
        *why = relative.string() + ": cannot be removed: " + Why(errno);
        return false;
    }
    return true;
}

// Removes the folders the save created, last first, where they are empty.
bool RemoveCreatedFolders(int root, const Journal& j, std::string* why) {
    for (auto it = j.folders.rbegin(); it != j.folders.rend(); ++it) {
        int err = 0;
        fs::path at;
        fs::path relative(*it);
        Fd dir = OpenParent(root, relative, &err, &at);
        if (!dir.ok()) {
            if (err == ENOENT) {
                continue;
            }
            *why = at.string() + ": " + OpenWhy(err);
            return false;
        }
        if (RmdirAt(dir.get(), relative.filename().string()) != 0 && errno != ENOENT &&
            errno != ENOTEMPTY && errno != EEXIST) {
            *why = relative.string() + ": cannot be removed: " + Why(errno);
            return false;
        }
    }
    return true;
}

// Undoes a save that did not commit: its own files and the folders it
// created go; the old files were never touched.
bool RollBack(int root, const Journal& j, std::string* why) {
    for (const auto& [temp, final] : j.renames) {
        if (!RemoveIfThere(root, temp, why)) {
            return false;
        }
    }
    for (const auto& [kept, final] : j.keeps) {
        if (!RemoveIfThere(root, kept, why)) {
            return false;
        }
    }
    return RemoveCreatedFolders(root, j, why);
}

// Carries out a committed save; a step already done is skipped, so a save
// interrupted anywhere here is finished by running this again.
bool RollForward(int root, const Journal& j, Steps* steps, std::string* why) {
    std::set<fs::path> touched;
    auto sync = [&]() {
        for (const fs::path& folder : touched) {
            int err = 0;
            fs::path at;
            Fd dir = OpenParent(root, folder / "x", &err, &at);
            if (!dir.ok() || !SyncDir(dir.get(), why)) {
                if (!dir.ok()) {
                    *why = at.string() + ": " + OpenWhy(err);
                }
                return false;
            }
        }
        return true;
    };
    for (const auto& [temp, final] : j.renames) {
        int err = 0;
        fs::path at;
        Fd dir = OpenParent(root, fs::path(final), &err, &at);
        if (!dir.ok()) {
            *why = at.string() + ": " + OpenWhy(err);
            return false;
        }
        struct stat st = {};
        const std::string tempName = fs::path(temp).filename().string();
        if (StatAt(dir.get(), tempName, &st) != 0) {
            if (errno == ENOENT) {
                continue; // renamed before
            }
            *why = temp + ": cannot be examined: " + Why(errno);
            return false;
        }
        if (RenameAt(dir.get(), tempName, fs::path(final).filename().string()) != 0) {
            *why = final + ": cannot be replaced: " + Why(errno);
            return false;
        }
        touched.insert(fs::path(final).parent_path());
        Step(steps);
    }
    for (const std::string& removal : j.removals) {
        int err = 0;
        fs::path at;
        Fd dir = OpenParent(root, fs::path(removal), &err, &at);
        if (!dir.ok()) {
            if (err == ENOENT) {
                continue;
            }
            *why = at.string() + ": " + OpenWhy(err);
            return false;
        }
        struct stat st = {};
        const std::string name = fs::path(removal).filename().string();
        if (StatAt(dir.get(), name, &st) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            *why = removal + ": cannot be examined: " + Why(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *why = removal + ": " + KindOf(st) + kOnlyRegular;
            return false;
        }
        if (UnlinkAt(dir.get(), name) != 0) {
            *why = removal + ": cannot be removed: " + Why(errno);
            return false;
        }
        touched.insert(fs::path(removal).parent_path());
        Step(steps);
    }
    return sync();
}

// Puts every old file back after a committed save that could not be
// finished; running it again after a crash goes on where it stopped.
bool Undo(int root, const Journal& j, std::string* why) {
    std::set<std::string> kept;
    std::map<std::string, std::string> tempOf;
    for (const auto& [temp, final] : j.renames) {
        tempOf[final] = temp;
    }
    for (const auto& [second, final] : j.keeps) {
        kept.insert(final);
        int err = 0;
        fs::path at;
        Fd dir = OpenParent(root, fs::path(final), &err, &at);
        if (!dir.ok()) {
            *why = at.string() + ": " + OpenWhy(err);
            return false;
        }
        const std::string secondName = fs::path(second).filename().string();
        const std::string finalName = fs::path(final).filename().string();
        struct stat st = {};
        if (StatAt(dir.get(), secondName, &st) != 0) {
            if (errno == ENOENT) {
                continue; // put back before
            }
            *why = second + ": cannot be examined: " + Why(errno);
            return false;
        }
        // The old file is still in place while its replacement is not yet
        // renamed in (the temporary file is there) or its removal not done.
        auto temp = tempOf.find(final);
        const std::string looked = temp != tempOf.end() ? temp->second : final;
        bool inPlace = true;
        if (StatAt(dir.get(), fs::path(looked).filename().string(), &st) != 0) {
            if (errno != ENOENT) {
                *why = looked + ": cannot be examined: " + Why(errno);
                return false;
            }
            inPlace = false;
        }
        if (inPlace ? UnlinkAt(dir.get(), secondName) != 0
                    : RenameAt(dir.get(), secondName, finalName) != 0) {
            *why = final + ": cannot be put back: " + Why(errno);
            return false;
        }
    }
    for (const auto& [temp, final] : j.renames) {
        int err = 0;
        fs::path at;
        Fd dir = OpenParent(root, fs::path(final), &err, &at);
        if (!dir.ok()) {
            if (err == ENOENT) {
                continue;
            }
            *why = at.string() + ": " + OpenWhy(err);
            return false;
        }
        const std::string tempName = fs::path(temp).filename().string();
        if (UnlinkAt(dir.get(), tempName) == 0) {
            continue;
        }
        if (errno != ENOENT) {
            *why = temp + ": cannot be removed: " + Why(errno);
            return false;
        }
        // Renamed into place: a file the old state did not have.
        if (kept.count(final) == 0 &&
            UnlinkAt(dir.get(), fs::path(final).filename().string()) != 0 && errno != ENOENT) {
            *why = final + ": cannot be removed: " + Why(errno);
            return false;
        }
    }
    if (!RemoveCreatedFolders(root, j, why)) {
        return false;
    }
    return SyncDir(root, why);
}

// After the journal is gone: the second names of the old files, and the
// folders under drive_c that the removals left empty. What a crash leaves of
// this the next start removes (Sweep).
void CleanUp(int root, const Journal& j) {
    std::string ignored;
    for (const auto& [second, final] : j.keeps) {
        RemoveIfThere(root, second, &ignored);
    }
    for (const std::string& removal : j.removals) {
        std::vector<fs::path> dirs;
        for (fs::path dir = fs::path(removal).parent_path();
             !dir.empty() && dir != fs::path(kDriveFolder); dir = dir.parent_path()) {
            dirs.push_back(dir);
        }
        for (const fs::path& dir : dirs) {
            int err = 0;
            fs::path at;
            Fd parent = OpenParent(root, dir, &err, &at);
            if (!parent.ok() || RmdirAt(parent.get(), dir.filename().string()) != 0) {
                break;
            }
        }
    }
}

// Removes every file of the store's own (a temporary name) left in the
// folder or under drive_c by a run that ended before it could.
bool Sweep(int root, const std::string& shown, std::string* error) {
    std::vector<std::string> names;
    int err = 0;
    if (!ListDir(root, &names, &err)) {
        *error = shown + ": cannot be listed: " + Why(err);
        return false;
    }
    auto sweep = [&](int dir, const fs::path& relative, const struct stat& st) {
        if (S_ISREG(st.st_mode) && IsTempName(relative.filename().string()) &&
            UnlinkAt(dir, relative.filename().string()) != 0 && errno != ENOENT) {
            *error = (fs::path(shown) / relative).string() + ": cannot be removed: " + Why(errno);
            return false;
        }
        return true;
    };
    for (const std::string& name : names) {
        struct stat st = {};
        if (StatAt(root, name, &st) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            *error = (fs::path(shown) / name).string() + ": cannot be examined: " + Why(errno);
            return false;
        }
        if (!sweep(root, name, st)) {
            return false;
        }
        if (name == kDriveFolder && S_ISDIR(st.st_mode)) {
            Fd drive = OpenDirAt(root, name);
            if (!drive.ok()) {
                *error = (fs::path(shown) / name).string() + ": " + OpenWhy(errno);
                return false;
            }
            if (!WalkFolder(drive.get(), kDriveFolder, shown, sweep, error)) {
                return false;
            }
        }
    }
    return true;
}

// Finishes a committed save, or puts the old state back when a step of it
// fails; an undo once begun is carried to its end. The journal is gone after.
bool Finish(int root, Journal j, Steps* steps, std::string* why) {
    if (j.state == Journal::State::Committed && RollForward(root, j, steps, why)) {
        return RemoveJournal(root, why);
    }
    return false;
}

// Puts the old state back (the journal says "undoing" first, so that a crash
// in between goes on undoing); false with why when that fails too.
bool UndoAll(int root, Journal j, std::string* why) {
    if (j.state != Journal::State::Undoing) {
        j.state = Journal::State::Undoing;
        if (!InstallJournal(root, j, why)) {
            return false;
        }
    }
    return Undo(root, j, why) && RemoveJournal(root, why);
}

// Every place the journal names is reached without a link; otherwise neither
// finishing nor undoing may start, so that the folder stays as it is.
bool ReachableWithoutLinks(int root, const Journal& j, std::string* why) {
    std::vector<std::string> places = j.removals;
    for (const auto& [temp, final] : j.renames) {
        places.push_back(final);
    }
    for (const auto& [second, final] : j.keeps) {
        places.push_back(final);
    }
    for (const std::string& place : places) {
        int err = 0;
        fs::path at;
        if (!OpenParent(root, fs::path(place), &err, &at).ok() && err != ENOENT) {
            *why = at.string() + ": " + OpenWhy(err);
            return false;
        }
    }
    return true;
}

// Finishes or undoes what an interrupted save left, and removes the files of
// the store's own that any run left; the caller holds the lock.
bool Recover(int root, const std::string& shown, std::string* error) {
    const std::string journalPath = (fs::path(shown) / kJournalFile).string();
    struct stat st = {};
    if (StatAt(root, kJournalFile, &st) != 0) {
        if (errno != ENOENT) {
            *error = journalPath + ": cannot be examined: " + Why(errno);
            return false;
        }
    } else {
        std::string text;
        std::string why;
        int err = 0;
        Journal journal;
        if (!ReadAt(root, kJournalFile, &text, &why, &err) && err != 0) {
            *error = journalPath + ": the record of an interrupted save cannot be read (" + why +
                     "); the folder was left as it is";
            return false;
        }
        if (!why.empty() || !ParseJournal(text, &journal)) {
            *error = journalPath + ": the record of an interrupted save is damaged" +
                     (why.empty() ? "" : " (" + why + ")") +
                     "; the folder was left as it is, check it and remove the record";
            return false;
        }
        bool done = false;
        if (!ReachableWithoutLinks(root, journal, &why)) {
            done = false;
        } else if (journal.state == Journal::State::Pending) {
            done = RollBack(root, journal, &why) && RemoveJournal(root, &why);
        } else if (journal.state == Journal::State::Committed) {
            done = Finish(root, journal, nullptr, &why);
            if (!done && journal.version == 2) {
                std::string undoWhy;
                done = UndoAll(root, journal, &undoWhy);
            }
        } else {
            done = UndoAll(root, journal, &why);
        }
        if (!done) {
            *error = journalPath + ": an interrupted save can be neither finished nor undone (" +
                     why + "); the folder was left as it is";
            return false;
        }
    }
    return Sweep(root, shown, error);
}

// A run whose save cannot be written is refused before it starts. The probe
// is a file without a name where the system can make one, so that no crash
// leaves it behind; elsewhere a named one, which the next start removes.
bool CheckWritable(int root, const std::string& shown, std::string* error) {
    auto refuse = [&](const std::string& where, const std::string& why) {
        *error = where + ": cannot be written (" + why + "); the run could not be saved";
        return false;
    };
    int probe =
        Sys("create", [&] { return openat(root, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
    if (probe >= 0) {
        close(probe);
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        const std::string name = std::string("probe") + OwnTempSuffix();
        std::string why;
        if (!WriteAt(root, name, "", &why)) {
            UnlinkAt(root, name);
            return refuse(shown, why);
        }
        if (UnlinkAt(root, name) != 0) {
            *error = (fs::path(shown) / name).string() +
                     ": the probe of the folder cannot be removed (" + Why(errno) +
                     "); the run could not be saved";
            return false;
        }
    } else {
        return refuse(shown, Why(errno));
    }
    struct stat st = {};
    if (StatAt(root, kDriveFolder, &st) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        *error = (fs::path(shown) / kDriveFolder).string() + ": cannot be examined: " + Why(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        return true; // the load refuses it
    }
    if (faccessat(root, kDriveFolder, W_OK | X_OK, 0) != 0) {
        return refuse((fs::path(shown) / kDriveFolder).string(), Why(errno));
    }
    Fd drive = OpenDirAt(root, kDriveFolder);
    if (!drive.ok()) {
        *error = (fs::path(shown) / kDriveFolder).string() + ": " + OpenWhy(errno);
        return false;
    }
    return WalkFolder(
        drive.get(), kDriveFolder, shown,
        [&](int dir, const fs::path& relative, const struct stat& entry) {
            if (S_ISDIR(entry.st_mode) &&
                faccessat(dir, relative.filename().c_str(), W_OK | X_OK, 0) != 0) {
                return refuse((fs::path(shown) / relative).string(), Why(errno));
            }
            return true;
        },
        error);
}

// A file of the folder to be written: where, and what.
struct Output {
    fs::path relative; // to the machine folder
    std::string contents;
};

// What the folder holds at a place the save writes: the folders on the way
// that are missing (to be created), and whether the file is there and holds
// these bytes already. Anything but a folder on the way or a regular file at
// the end is in the way; an error is never taken for "missing".
struct Place {
    std::vector<fs::path> missing; // folders to create, outermost first
    bool exists = false;
    bool same = false;
};

std::string InTheWay(const std::string& shown, const fs::path& at, const std::string& kind,
                     bool last) {
    return (fs::path(shown) / at).string() + ": in the way of the save (" + kind + " where " +
           (last ? "a file" : "a folder") + " goes); nothing was written";
}

bool ExaminePlace(int root, const std::string& shown, const Output& out, Place* place,
                  std::string* error) {
    Fd dir(fcntl(root, F_DUPFD_CLOEXEC, 0));
    fs::path at;
    std::vector<fs::path> parts(out.relative.begin(), out.relative.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        at /= parts[i];
        const bool last = i + 1 == parts.size();
        struct stat st = {};
        if (StatAt(dir.get(), parts[i].string(), &st) != 0) {
            if (errno != ENOENT) {
                *error = (fs::path(shown) / at).string() + ": cannot be examined: " + Why(errno) +
                         "; nothing was written";
                return false;
            }
            for (size_t k = i; k + 1 < parts.size(); ++k) {
                place->missing.push_back(at);
                at /= parts[k + 1];
            }
            return true;
        }
        if (last ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)) {
            *error = InTheWay(shown, at, KindOf(st), last);
            return false;
        }
        if (last) {
            place->exists = true;
            std::string current;
            std::string why;
            int err = 0;
            if (!ReadAt(dir.get(), parts[i].string(), &current, &why, &err)) {
                *error = (fs::path(shown) / at).string() + ": " + why + "; nothing was written";
                return false;
            }
            place->same = current == out.contents;
            return true;
        }
        Fd next = OpenDirAt(dir.get(), parts[i].string());
        if (!next.ok()) {
            *error =
                (fs::path(shown) / at).string() + ": " + OpenWhy(errno) + "; nothing was written";
            return false;
        }
        dir = std::move(next);
    }
    return true;
}

// A second name for the old file beside it, for the undo: a hard link where
// the file system has them, a flushed copy where not.
bool KeepOld(int dir, const std::string& name, const std::string& second, std::string* why) {
    if (Sys("link", [&] { return linkat(dir, name.c_str(), dir, second.c_str(), 0); }) == 0) {
        return true;
    }
    const int err = errno;
    if (err != EPERM && err != EXDEV && err != EMLINK && err != EOPNOTSUPP) {
        *why = Why(err);
        return false;
    }
    std::string bytes;
    return ReadAt(dir, name, &bytes, why) && WriteAt(dir, second, bytes, why);
}

// The record of what the last Load read, so that Save removes only files that
// were there and have been deleted since, never files put there by others.
struct LoadRecord {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::map<std::string, fs::path> files; // normalized machine path -> path under drive_c
};

LoadRecord& Loaded() {
    static LoadRecord record;
    return record;
}

bool LoadHeld(Held* held, std::string* error);

} // namespace

void SetLockWait(std::chrono::milliseconds wait) {
    LockWait() = wait;
}

void Release(const std::string& folder) {
    ReleaseLock(folder);
}

bool HoldsMachine(const std::string& folder) {
    // Anything there but an empty folder is taken for a machine, so that a
    // wrong or unreadable folder is reported by Load rather than overwritten.
    struct stat st = {};
    if (Sys("stat", [&] { return stat(folder.c_str(), &st); }) != 0) {
        return errno != ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return true;
    }
    Fd dir(Sys("open", [&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    std::vector<std::string> names;
    int err = 0;
    return !dir.ok() || !ListDir(dir.get(), &names, &err) || !names.empty();
}

namespace {

bool LoadHeld(Held* held, std::string* error) {
    const std::string folder = held->path;
    const int root = held->fd.get();
    const fs::path shown(folder);
    auto fail = [&](const std::string& why) {
        *error = why;
        ReleaseLock(folder);
        return false;
    };
    if (!Recover(root, folder, error)) {
        return fail(*error);
    }

    const fs::path registryPath = shown / kRegistryFile;
    std::string registryText;
    std::string why;
    if (!ReadAt(root, kRegistryFile, &registryText, &why)) {
        return fail(registryPath.string() + ": " + why);
    }
    if (NotText(registryText, registryPath, error)) {
        return fail(*error);
    }
    // The export ends every line; a file cut short ends inside one.
    if (!registryText.empty() && registryText.back() != '\n') {
        return fail(registryPath.string() + ": line " + std::to_string(LineCount(registryText)) +
                    ": the file ends in the middle of a line (truncated?)");
    }
    // Our export counts its keys after the first line; a file without that
    // line and without any key is one cut right after its first line.
    if (registryText.find("\n;") == std::string::npos &&
        registryText.find("\n[") == std::string::npos) {
        return fail(registryPath.string() + ": line " + std::to_string(LineCount(registryText)) +
                    ": the file holds no key (truncated?)");
    }

    std::map<std::string, files::File> loaded; // by normalized path
    std::map<std::string, fs::path> diskPaths;
    const fs::path drive = shown / kDriveFolder;
    struct stat driveStat = {};
    if (StatAt(root, kDriveFolder, &driveStat) != 0) {
        if (errno != ENOENT) {
            return fail(drive.string() + ": cannot be examined: " + Why(errno));
        }
    } else if (!S_ISDIR(driveStat.st_mode)) {
        return fail(drive.string() + ": not a folder" + kOnlyRegular);
    } else {
        Fd driveDir = OpenDirAt(root, kDriveFolder);
        if (!driveDir.ok()) {
            return fail(drive.string() + ": " + OpenWhy(errno));
        }
        // Windows' names ignore case: two names of one folder cannot both be.
        std::map<std::string, fs::path> byLowerName;
        std::string walkError;
        bool walked = WalkFolder(
            driveDir.get(), kDriveFolder, shown,
            [&](int dir, const fs::path& relative, const struct stat& st) {
                const std::string name = relative.filename().string();
                const fs::path path = shown / relative;
                if (S_ISREG(st.st_mode) && IsTempName(name)) {
                    return true;
                }
                if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
                    walkError = path.string() + ": " +
                                (S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file") +
                                kOnlyRegular;
                    return false;
                }
                const fs::path inDrive = relative.lexically_relative(kDriveFolder);
                if (name.find('\\') != std::string::npos || HasLineBreak(name)) {
                    walkError = path.string() +
                                ": a name with a backslash or line break cannot be a file of "
                                "drive C:";
                    return false;
                }
                auto [other, fresh] = byLowerName.emplace(Lower(relative.string()), relative);
                if (!fresh) {
                    walkError = path.string() + ": the same " +
                                (S_ISDIR(st.st_mode) ? "folder" : "file") + " for Windows as " +
                                (shown / other->second).string() + " (names differ only in case)";
                    return false;
                }
                if (S_ISDIR(st.st_mode)) {
                    return true;
                }
                files::File file;
                file.path = MachinePathOf(inDrive);
                std::string bytes;
                std::string readWhy;
                if (!ReadAt(dir, name, &bytes, &readWhy)) {
                    walkError = path.string() + ": " + readWhy;
                    return false;
                }
                file.contents.assign(bytes.begin(), bytes.end());
                const std::string key = Normalize(file.path);
                loaded[key] = file;
                diskPaths[key] = inDrive;
                return true;
            },
            &walkError);
        if (!walked) {
            return fail(walkError);
        }
    }

    Manifest manifest;
    const fs::path manifestPath = shown / kManifestFile;
    struct stat manifestStat = {};
    if (StatAt(root, kManifestFile, &manifestStat) == 0) {
        std::string text;
        if (!ReadAt(root, kManifestFile, &text, &why)) {
            return fail(manifestPath.string() + ": " + why);
        }
        if (NotText(text, manifestPath, error) ||
            !ParseManifest(text, loaded, manifestPath.string(), &manifest, error)) {
            return fail(*error);
        }
    } else if (errno != ENOENT) {
        return fail(manifestPath.string() + ": cannot be examined: " + Why(errno));
    }

    // The last check that can fail; the registry changes only when it passes.
    std::string before;
    const bool restorable = registry::ExportRegedit4(&before, &why);
    if (!registry::ImportRegedit4(registryText, &why)) {
        return fail(registryPath.string() + ": " + why);
    }
    // What the save could not write back is refused now, before the run.
    std::string exported;
    if (!registry::ExportRegedit4(&exported, &why)) {
        if (restorable) {
            registry::ImportRegedit4(before, nullptr);
        }
        return fail(registryPath.string() + ": the save could not write it back: " + why);
    }

    for (const files::File& file : files::All()) {
        files::Remove(file.path);
    }
    for (auto& [key, file] : loaded) {
        files::AddFile(file.path, file.contents);
        if (manifest.versions.count(key) != 0) {
            files::SetVersionInfo(file.path, manifest.versions[key]);
        }
        files::SetInUse(file.path, manifest.inUse.count(key) != 0);
    }
    files::SetSystemDirectory(manifest.systemDirectory);
    files::SetWindowsDirectory(manifest.windowsDirectory);
    Loaded().valid = true;
    Loaded().dev = held->dev;
    Loaded().ino = held->ino;
    Loaded().files = diskPaths;
    return true;
}

} // namespace

bool Load(const std::string& folder, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    const bool wasHeld = Locks().count(LockKey(folder)) != 0;
    Held* held = AcquireLock(folder, false, error);
    if (held == nullptr) {
        return false;
    }
    if (wasHeld && !StillThere(*held, error)) {
        ReleaseLock(folder);
        return false;
    }
    return LoadHeld(held, error);
}

bool Save(const std::string& folder, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    const fs::path shown(folder);
    const fs::path drive(kDriveFolder);

    // Everything the folder is to hold is made and checked before it is touched.
    std::vector<Output> outputs(2);
    outputs[0].relative = kRegistryFile;
    outputs[1].relative = kManifestFile;
    std::string why;
    if (!registry::ExportRegedit4(&outputs[0].contents, &why)) {
        *error = (shown / kRegistryFile).string() + ": cannot hold the registry: " + why +
                 "; nothing was written";
        ReleaseLock(folder);
        return false;
    }
    if (!MakeManifest(&outputs[1].contents, &why)) {
        *error =
            (shown / kManifestFile).string() + ": cannot hold it: " + why + "; nothing was written";
        ReleaseLock(folder);
        return false;
    }

    // The folder locked at the load, still under its name; or, for a save
    // into another folder, that folder locked now.
    const bool wasHeld = Locks().count(LockKey(folder)) != 0;
    Held* held = AcquireLock(folder, true, error);
    if (held == nullptr) {
        return false;
    }
    // The lock ends with the save, whatever its outcome.
    struct Unlock {
        std::string folder;
        ~Unlock() { ReleaseLock(folder); }
    } unlock{folder};
    if (wasHeld && !StillThere(*held, error)) {
        *error += "; nothing was written";
        return false;
    }
    const int root = held->fd.get();
    if (!Recover(root, folder, error)) {
        return false;
    }
    const bool sameFolder =
        Loaded().valid && Loaded().dev == held->dev && Loaded().ino == held->ino;

    // Folders keep the spelling they first had, so C:\WINDOWS and C:\windows
    // do not become two folders on a case-sensitive host.
    std::map<std::string, std::string> spelling;
    std::map<std::string, fs::path> saved;
    if (sameFolder) {
        for (const auto& [key, relative] : Loaded().files) {
            fs::path prefix;
            for (const fs::path& part : relative.parent_path()) {
                prefix /= part;
                spelling.emplace(Lower(prefix.string()), prefix.string());
            }
        }
    }
    for (const files::File& file : files::All()) {
        std::string key = Normalize(file.path);
        fs::path relative;
        auto known = Loaded().files.find(key);
        if (sameFolder && known != Loaded().files.end()) {
            relative = known->second;
        } else {
            std::vector<std::string> parts;
            if (!DrivePath(file.path, &parts)) {
                *error = file.path + ": not a file that drive_c can hold; nothing was written";
                return false;
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                fs::path next = relative / parts[i];
                if (i + 1 < parts.size()) {
                    next = spelling.emplace(Lower(next.string()), next.string()).first->second;
                }
                relative = next;
            }
        }
        saved[key] = relative;
        outputs.push_back(
            {drive / relative, std::string(file.contents.begin(), file.contents.end())});
    }

    // The plan, from what the folder holds now.
    Journal journal;
    std::vector<const Output*> changed;
    std::set<fs::path> created;
    const std::string pid = OwnTempSuffix();
    for (const Output& out : outputs) {
        Place place;
        if (!ExaminePlace(root, folder, out, &place, error)) {
            return false;
        }
        if (place.same) {
            continue;
        }
        changed.push_back(&out);
        for (const fs::path& missing : place.missing) {
            if (created.insert(missing).second) {
                journal.folders.push_back(missing.string());
            }
        }
        journal.renames.emplace_back(out.relative.string() + pid, out.relative.string());
        if (place.exists) {
            journal.keeps.emplace_back(out.relative.string() + pid + ".old", out.relative.string());
        }
    }
    // Files this machine loaded from here and has deleted since.
    if (sameFolder) {
        for (const auto& [key, relative] : Loaded().files) {
            if (saved.count(key) != 0) {
                continue;
            }
            const fs::path removal = drive / relative;
            int err = 0;
            fs::path at;
            Fd dir = OpenParent(root, removal, &err, &at);
            if (!dir.ok()) {
                if (err == ENOENT) {
                    continue; // removed by others since
                }
                *error = (shown / at).string() + ": " + OpenWhy(err) + "; nothing was written";
                return false;
            }
            struct stat st = {};
            if (StatAt(dir.get(), removal.filename().string(), &st) != 0) {
                if (errno == ENOENT) {
                    continue;
                }
                *error = (shown / removal).string() + ": cannot be examined: " + Why(errno) +
                         "; nothing was written";
                return false;
            }
            if (!S_ISREG(st.st_mode)) {
                *error = (shown / removal).string() + ": " + KindOf(st) + kOnlyRegular +
                         "; nothing was written";
                return false;
            }
            journal.removals.push_back(removal.string());
            journal.keeps.emplace_back(removal.string() + pid + ".old", removal.string());
        }
    }

    if (!journal.renames.empty() || !journal.removals.empty()) {
        Steps steps;
        if (const char* kill = std::getenv(kKillAfterStepVariable)) {
            steps.killAfter = std::strtol(kill, nullptr, 10);
        }
        auto unchanged = [&](const std::string& what) {
            std::string rollback;
            if (!RollBack(root, journal, &rollback) || !RemoveJournal(root, &rollback)) {
                *error = what + "; the next start removes what the save left (" + rollback + ")";
            } else {
                *error = what + "; the folder is unchanged";
            }
            return false;
        };
        // 1. The plan, so that an interrupted save can be undone.
        if (!InstallJournal(root, journal, &why)) {
            UnlinkAt(root, kJournalFile);
            *error = (shown / kJournalFile).string() + ": cannot be written (" + why +
                     "); the folder is unchanged";
            return false;
        }
        steps.Done();
        // 2. The new folders, the new files beside the old, and a second name
        // for every old file, each flushed.
        std::set<fs::path> parents;
        for (const std::string& folderMade : journal.folders) {
            int err = 0;
            fs::path at;
            fs::path relative(folderMade);
            Fd dir = OpenParent(root, relative, &err, &at);
            if (!dir.ok() || Sys("mkdir", [&] {
                                 return mkdirat(dir.get(), relative.filename().c_str(), 0755);
                             }) != 0) {
                return unchanged((shown / (dir.ok() ? relative : at)).string() +
                                 ": cannot be created (" + (dir.ok() ? Why(errno) : OpenWhy(err)) +
                                 ")");
            }
            parents.insert(relative.parent_path());
        }
        for (size_t i = 0; i < changed.size(); ++i) {
            const fs::path temp(journal.renames[i].first);
            int err = 0;
            fs::path at;
            Fd dir = OpenParent(root, temp, &err, &at);
            if (!dir.ok()) {
                return unchanged((shown / at).string() + ": " + OpenWhy(err));
            }
            if (!WriteAt(dir.get(), temp.filename().string(), changed[i]->contents, &why)) {
                return unchanged((shown / temp).string() + ": cannot be written (" + why + ")");
            }
            parents.insert(temp.parent_path());
            steps.Done();
        }
        for (const auto& [second, final] : journal.keeps) {
            int err = 0;
            fs::path at;
            Fd dir = OpenParent(root, fs::path(final), &err, &at);
            if (!dir.ok()) {
                return unchanged((shown / at).string() + ": " + OpenWhy(err));
            }
            if (!KeepOld(dir.get(), fs::path(final).filename().string(),
                         fs::path(second).filename().string(), &why)) {
                return unchanged((shown / final).string() + ": the old file cannot be kept (" +
                                 why + ")");
            }
            parents.insert(fs::path(final).parent_path());
            steps.Done();
        }
        for (const fs::path& parent : parents) {
            int err = 0;
            fs::path at;
            Fd dir = OpenParent(root, parent / "x", &err, &at);
            if (!dir.ok() || !SyncDir(dir.get(), &why)) {
                return unchanged((shown / parent).string() + ": cannot be flushed (" +
                                 (dir.ok() ? why : OpenWhy(err)) + ")");
            }
        }
        // 3. The switch: from here on the folder holds the new state.
        journal.state = Journal::State::Committed;
        if (!InstallJournal(root, journal, &why)) {
            journal.state = Journal::State::Pending;
            return unchanged((shown / kJournalFile).string() + ": cannot be written (" + why + ")");
        }
        steps.Done();
        // 4. The renames and removals the journal records, then the journal;
        // a step that fails puts every old file back.
        if (!RollForward(root, journal, &steps, &why) || !RemoveJournal(root, &why)) {
            std::string undoWhy;
            if (!UndoAll(root, journal, &undoWhy)) {
                *error = shown.string() + ": the save failed (" + why +
                         ") and could not be undone (" + undoWhy +
                         "); the next start finishes or undoes it";
            } else {
                *error = shown.string() + ": the save failed (" + why +
                         "); the folder holds its old state";
            }
            return false;
        }
        steps.Done();
        CleanUp(root, journal);
    }

    // The folder now holds what was saved; a record of another folder stays.
    if (sameFolder || !Loaded().valid) {
        Loaded().valid = true;
        Loaded().dev = held->dev;
        Loaded().ino = held->ino;
        Loaded().files = saved;
    }
    return true;
}

void InstallDefault() {
    namespace reg = registry;
    reg::ImportRegedit4("REGEDIT4\r\n", nullptr);
    for (const files::File& file : files::All()) {
        files::Remove(file.path);
    }
    files::SetSystemDirectory(kDefaultSystemDirectory);
    files::SetWindowsDirectory(kDefaultWindowsDirectory);

    // The active adapter: lumivex's board, its device instance pointing at
    // display-class key 0000, whose driver is the display driver lumivex asks.
    const std::string pci = "HKEY_LOCAL_MACHINE\\Enum\\PCI\\";
    const std::string board =
        pci + "VEN_1D5A&DEV_5D17&SUBSYS_00011D5A&REV_02\\BUS_01&DEV_00&FUNC_00";
    reg::SetString(board, "Class", "DISPLAY");
    reg::SetString(board, "Driver", "DISPLAY\\0000");
    reg::SetString(board, "DeviceDesc", "Veridane QV26");
    reg::SetString(board, "Mfg", "Veridane");

    const std::string display =
        "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\Display\\";
    reg::SetString(display + "0000", "DriverDesc", "Veridane QV26");
    reg::SetString(display + "0000", "ProviderName", "Veridane");
    reg::SetString(display + "0000\\DEFAULT", "drv", "VOLDRA.DRV");
    reg::SetString(display + "0000\\DEFAULT", "vdd", "*vdd");
    for (const char* mode : {"8\\640,480", "16\\640,480", "16\\800,600", "32\\1024,768"}) {
        reg::SetString(display + "0000\\MODES\\" + mode, "", "");
    }

    // A left-over of the board that was in the machine before: the other
    // maker's driver installation, which the uninstaller removes. Its device
    // instance and display-class key 0001 remain, but no adapter uses them.
    const std::string device =
        pci + "VEN_5C3E&DEV_0003&SUBSYS_00014D72&REV_03\\BUS_01&DEV_00&FUNC_00";
    reg::SetString(device, "Class", "DISPLAY");
    reg::SetString(device, "Driver", "DISPLAY\\0001");
    reg::SetString(device, "DeviceDesc", "Ardenvale");
    reg::SetString(device, "Mfg", "Zorbital");
    reg::SetString(display + "0001", "DriverDesc", "Ardenvale");
    reg::SetString(display + "0001\\DEFAULT", "drv", "zorb16qk.drv");
    reg::SetString(display + "0001\\DEFAULT", "vdd", "*vdd,zorbqk.vxd");
    reg::SetString(display + "0001\\MODES\\16\\640,480", "", "");
    reg::SetString(display + "0001\\shellex\\PropertySheetHandlers\\ZorbitalPages", "", "");

    reg::SetString("HKEY_LOCAL_MACHINE\\Software\\Zorbital\\Kelvane", "Version", "4.10");
    const std::string windows =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
    reg::SetString(windows + "Uninstall\\Zorbital Kelvane", "DisplayName",
                   "Ardenvale display driver");
    reg::SetString(windows + "Uninstall\\Zorbital Kelvane", "UninstallString",
                   "C:\\WINDOWS\\SYSTEM\\uninstaller.exe");
    reg::SetString(windows + "Run", "OrevalKelvane", "C:\\WINDOWS\\SYSTEM\\zorbqkps.dll");
    reg::SetString(windows + "Run", "SystemTray", "SysTray.Exe");

    const std::string system = std::string(kDefaultSystemDirectory) + "\\";
    for (const char* name : {"zorb16qk.drv", "zorbqk.vxd", "zorb32qk.dll", "plume3x.dll",
                             "zorbqkps.dll", "zorbqkps.hlp", "zorbspl3.dll", "vga.drv"}) {
        files::AddFile(system + name);
    }
    for (const char* name :
         {"INF\\quenor.inf", "INF\\OTHER\\quenor.inf", "INF\\OTHER\\BrisantaQuenor.inf"}) {
        files::AddFile(std::string(kDefaultWindowsDirectory) + "\\" + name);
    }

    // The display driver is a 16-bit module; the panel's library a 32-bit one.
    VersionInfoContents driver;
    driver.productVersionMS = VersionHalf(4, 10);
    driver.productVersionLS = VersionHalf(2, 1234);
    driver.fileVersionMS = driver.productVersionMS;
    driver.fileVersionLS = driver.productVersionLS;
    driver.sixteenBit = true;
    files::AddFile(system + "VOLDRA.DRV");
    files::SetVersionInfo(system + "VOLDRA.DRV", MakeVersionInfo(driver));
    VersionInfoContents panel = driver;
    panel.sixteenBit = false;
    files::AddFile(system + "QV26cpl.DLL");
    files::SetVersionInfo(system + "QV26cpl.DLL", MakeVersionInfo(panel));
}

bool Open(const std::string& folder, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    // The folder comes into being now, so that it can be locked for the run.
    Held* held = AcquireLock(folder, true, error);
    if (held == nullptr) {
        return false;
    }
    const int root = held->fd.get();
    if (!Recover(root, folder, error) || !CheckWritable(root, folder, error)) {
        ReleaseLock(folder);
        return false;
    }
    // Only a folder known to be empty starts afresh: one that cannot be
    // listed is refused, never taken for "no machine here".
    std::vector<std::string> names;
    int err = 0;
    if (!ListDir(root, &names, &err)) {
        *error = folder + ": cannot be listed: " + Why(err);
        ReleaseLock(folder);
        return false;
    }
    if (names.empty()) {
        Loaded() = LoadRecord{};
        InstallDefault();
        return true;
    }
    return LoadHeld(held, error);
}

} // namespace sim::machine
