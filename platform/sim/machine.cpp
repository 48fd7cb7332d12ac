#include "platform/sim/machine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What the last Load read, so that Save removes only files that were there
// and have been deleted since, never files put into the folder by others.
struct LoadRecord {
    fs::path folder;
    std::map<std::string, fs::path> files; // normalized machine path -> path under drive_c
};

LoadRecord& Loaded() {
    static LoadRecord record;
    return record;
}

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

// Reads a regular file whole. Anything else is refused without waiting on
// it: a folder, a FIFO, a device, and a symbolic link, which the machine
// folder may not hold (a save would replace the link, not its target).
bool ReadRegular(const fs::path& path, std::string* text, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        *why = err == ENOENT ? "missing"
               : err == ELOOP
                   ? "a symbolic link; the machine folder holds only regular files and folders"
                   : std::string("unreadable: ") + std::strerror(err);
        return false;
    }
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a folder, not a file"
                                   : "not a regular file (a FIFO, device or socket)";
        close(fd);
        return false;
    }
    text->clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = std::string("unreadable: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        text->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

// Writes a new file and flushes it to the disk before returning.
bool WriteDurably(const fs::path& path, const std::string& contents, std::string* why) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t put = write(fd, contents.data() + done, contents.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            *why = std::strerror(errno);
            close(fd);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    if (fsync(fd) != 0) {
        *why = std::strerror(errno);
        close(fd);
        return false;
    }
    if (close(fd) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

// Flushes a folder's entries, so that a rename in it outlasts a crash.
void SyncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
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
// written; false for a path that is not on C: or would leave the folder.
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
            if (part == "." || part == "..") {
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
// so that it goes with the process however the process ends.
std::map<std::string, int>& Locks() {
    static std::map<std::string, int> locks;
    return locks;
}

std::chrono::milliseconds& LockWait() {
    static std::chrono::milliseconds wait{10000};
    return wait;
}

bool AcquireLock(const fs::path& root, std::string* error) {
    const std::string key = SameFolder(root).string();
    if (Locks().count(key) != 0) {
        return true;
    }
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = root.string() + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + LockWait();
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = root.string() + ": cannot be locked: " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = root.string() + ": another program is using this machine folder (waited " +
                     std::to_string(LockWait().count()) + " ms); run again when it has ended";
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Locks()[key] = fd;
    return true;
}

void ReleaseLock(const fs::path& root) {
    auto held = Locks().find(SameFolder(root).string());
    if (held != Locks().end()) {
        close(held->second);
        Locks().erase(held);
    }
}

// ---- The save's record ----
//
// A save writes every changed file beside its place under a temporary name,
// records the renames and removals that make the new state in the journal,
// and only then renames and removes. Before the journal says "committed" the
// folder holds the old state plus temporary files; after, the journal lets
// the next load finish the save. Either way every prefix of the steps loads
// as the old or the new state.

struct Journal {
    bool committed = false;
    std::vector<std::string> folders;                         // created by the save
    std::vector<std::pair<std::string, std::string>> renames; // temporary, final
    std::vector<std::string> removals;                        // files the run deleted
};

std::string JournalText(const Journal& j) {
    // Paths relative to the machine folder, in hex: any byte a name holds.
    std::string out = "machine-save 1\n";
    out += j.committed ? "committed\n" : "pending\n";
    for (const std::string& f : j.folders) {
        out += "folder " + Hex(f) + "\n";
    }
    for (const auto& [temp, final] : j.renames) {
        out += "rename " + Hex(temp) + " " + Hex(final) + "\n";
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
    if (!std::getline(in, line) || line != "machine-save 1" || !std::getline(in, line) ||
        (line != "pending" && line != "committed")) {
        return false;
    }
    j->committed = line == "committed";
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, a, b;
        words >> word >> a >> b;
        if (word == "end") {
            return !std::getline(in, line);
        }
        std::string first, second;
        if (word == "folder" && path(a, &first)) {
            j->folders.push_back(first);
        } else if (word == "rename" && path(a, &first) && path(b, &second)) {
            j->renames.emplace_back(first, second);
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

// Puts the journal in place in one rename, flushed.
bool InstallJournal(const fs::path& root, const Journal& j, std::string* why) {
    fs::path temp = root / (std::string(kJournalFile) + OwnTempSuffix());
    if (!WriteDurably(temp, JournalText(j), why)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    std::error_code ec;
    fs::rename(temp, root / kJournalFile, ec);
    if (ec) {
        *why = ec.message();
        fs::remove(temp, ec);
        return false;
    }
    SyncFolder(root);
    return true;
}

void RemoveJournal(const fs::path& root) {
    std::error_code ec;
    fs::remove(root / kJournalFile, ec);
    SyncFolder(root);
}

// Removes a file and the folders under drive_c its removal left empty.
void RemoveWithEmptyFolders(const fs::path& root, const fs::path& relative) {
    std::error_code ec;
    fs::remove(root / relative, ec);
    for (fs::path dir = relative.parent_path(); !dir.empty() && dir != fs::path(kDriveFolder);
         dir = dir.parent_path()) {
        if (!fs::is_empty(root / dir, ec) || ec || !fs::remove(root / dir, ec)) {
            break;
        }
    }
}

// Undoes a save that did not commit: its temporary files and the folders it
// created go; the old files were never touched.
void RollBack(const fs::path& root, const Journal& j) {
    std::error_code ec;
    for (const auto& [temp, final] : j.renames) {
        fs::remove(root / temp, ec);
    }
    for (auto it = j.folders.rbegin(); it != j.folders.rend(); ++it) {
        if (fs::is_empty(root / *it, ec) && !ec) {
            fs::remove(root / *it, ec);
        }
    }
}

// Carries out a committed save; a rename already done is skipped, so a save
// interrupted anywhere here is finished by running this again.
bool RollForward(const fs::path& root, const Journal& j, Steps* steps, std::string* error) {
    std::set<fs::path> touched;
    for (const auto& [temp, final] : j.renames) {
        std::error_code ec;
        if (fs::symlink_status(root / temp, ec).type() == fs::file_type::not_found) {
            continue;
        }
        fs::rename(root / temp, root / final, ec);
        if (ec) {
            *error = (root / final).string() + ": cannot be replaced: " + ec.message() +
                     "; the next start finishes the save";
            return false;
        }
        touched.insert((root / final).parent_path());
        if (steps != nullptr) {
            steps->Done();
        }
    }
    for (const fs::path& folder : touched) {
        SyncFolder(folder);
    }
    for (const std::string& removal : j.removals) {
        RemoveWithEmptyFolders(root, removal);
        if (steps != nullptr) {
            steps->Done();
        }
    }
    return true;
}

// Finishes or undoes what an interrupted save left; the caller holds the lock.
bool Recover(const fs::path& root, std::string* error) {
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(kJournalFile, 0) == 0 && IsTempName(name)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    const fs::path journalPath = root / kJournalFile;
    if (fs::symlink_status(journalPath, ec).type() == fs::file_type::not_found) {
        return true;
    }
    std::string text;
    std::string why;
    Journal journal;
    if (!ReadRegular(journalPath, &text, &why) || !ParseJournal(text, &journal)) {
        *error = journalPath.string() + ": the record of an interrupted save is damaged" +
                 (why.empty() ? "" : " (" + why + ")") +
                 "; the folder was left as it is, check it and remove the record";
        return false;
    }
    if (journal.committed) {
        if (!RollForward(root, journal, nullptr, error)) {
            return false;
        }
    } else {
        RollBack(root, journal);
    }
    RemoveJournal(root);
    return true;
}

// A run whose save cannot be written is refused before it starts.
bool CheckWritable(const fs::path& root, std::string* error) {
    fs::path probe = root / (std::string("probe") + OwnTempSuffix());
    std::string why;
    bool written = WriteDurably(probe, "", &why);
    std::error_code ec;
    fs::remove(probe, ec);
    if (!written) {
        *error = root.string() + ": cannot be written (" + why + "); the run could not be saved";
        return false;
    }
    const fs::path drive = root / kDriveFolder;
    if (!fs::is_directory(fs::symlink_status(drive, ec))) {
        return true;
    }
    std::vector<fs::path> folders = {drive};
    for (fs::recursive_directory_iterator it(drive, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            folders.push_back(it->path());
        }
    }
    for (const fs::path& folder : folders) {
        if (access(folder.c_str(), W_OK | X_OK) != 0) {
            *error = folder.string() + ": cannot be written (" + std::strerror(errno) +
                     "); the run could not be saved";
            return false;
        }
    }
    return true;
}

// A file of the folder to be written: where, and what.
struct Output {
    fs::path relative; // to the machine folder
    std::string contents;
};

// Every existing part of a path to be written must be a folder and the file
// itself absent or a regular file; anything else would fail half-way.
bool CheckPlace(const fs::path& root, const fs::path& relative, std::string* error) {
    fs::path at = root;
    std::error_code ec;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        at /= *part;
        fs::file_status st = fs::symlink_status(at, ec);
        if (st.type() == fs::file_type::not_found) {
            return true;
        }
        bool last = std::next(part) == relative.end();
        if (last ? st.type() != fs::file_type::regular : st.type() != fs::file_type::directory) {
            *error = at.string() + ": in the way of the save (" +
                     (st.type() == fs::file_type::directory ? "a folder"
                      : st.type() == fs::file_type::symlink ? "a symbolic link"
                      : st.type() == fs::file_type::regular ? "a file"
                                                            : "not a regular file") +
                     " where " + (last ? "a file" : "a folder") + " goes); nothing was written";
            return false;
        }
    }
    return true;
}

} // namespace

void SetLockWait(std::chrono::milliseconds wait) {
    LockWait() = wait;
}

void Release(const std::string& folder) {
    ReleaseLock(fs::path(folder));
}

bool HoldsMachine(const std::string& folder) {
    // Anything there but an empty folder is taken for a machine, so that a
    // wrong or unreadable folder is reported by Load rather than overwritten.
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        return false;
    }
    bool empty = fs::is_directory(folder, ec) && fs::is_empty(folder, ec);
    return !empty || ec;
}

bool Load(const std::string& folder, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    const fs::path root(folder);
    std::error_code ec;
    fs::file_status rootStatus = fs::status(root, ec);
    if (!fs::is_directory(rootStatus)) {
        *error = folder + (fs::exists(rootStatus) ? ": not a folder (a file of that name)"
                                                  : ": no such folder");
        return false;
    }
    if (!AcquireLock(root, error)) {
        return false;
    }
    if (!Recover(root, error)) {
        ReleaseLock(root);
        return false;
    }
    auto fail = [&](const std::string& why) {
        *error = why;
        ReleaseLock(root);
        return false;
    };

    const fs::path registryPath = root / kRegistryFile;
    std::string registryText;
    std::string why;
    if (!ReadRegular(registryPath, &registryText, &why)) {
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
    const fs::path drive = root / kDriveFolder;
    fs::file_status driveStatus = fs::symlink_status(drive, ec);
    if (fs::exists(driveStatus) && !fs::is_directory(driveStatus)) {
        return fail(drive.string() + ": not a folder; the machine folder holds only regular "
                                     "files and folders");
    }
    if (fs::is_directory(driveStatus)) {
        fs::recursive_directory_iterator it(drive, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            std::string name = path.filename().string();
            fs::file_status st = it->symlink_status(ec);
            if (ec) {
                break;
            }
            if (st.type() == fs::file_type::directory) {
                continue;
            }
            if (st.type() == fs::file_type::regular && IsTempName(name)) {
                continue;
            }
            if (st.type() != fs::file_type::regular) {
                return fail(path.string() + ": " +
                            (st.type() == fs::file_type::symlink ? "a symbolic link"
                                                                 : "not a regular file") +
                            "; the machine folder holds only regular files and folders");
            }
            fs::path relative = path.lexically_relative(drive);
            if (relative.string().find('\\') != std::string::npos ||
                HasLineBreak(relative.string())) {
                return fail(path.string() + ": a name with a backslash or line break cannot be "
                                            "a file of drive C:");
            }
            files::File file;
            file.path = MachinePathOf(relative);
            std::string bytes;
            if (!ReadRegular(path, &bytes, &why)) {
                return fail(path.string() + ": " + why);
            }
            file.contents.assign(bytes.begin(), bytes.end());
            std::string key = Normalize(file.path);
            if (loaded.count(key) != 0) {
                return fail(path.string() + ": the same file as " + loaded[key].path +
                            " (names differ only in case)");
            }
            loaded[key] = file;
            diskPaths[key] = relative;
        }
        if (ec) {
            return fail(drive.string() + ": " + ec.message());
        }
    }

    Manifest manifest;
    const fs::path manifestPath = root / kManifestFile;
    if (fs::symlink_status(manifestPath, ec).type() != fs::file_type::not_found) {
        std::string text;
        if (!ReadRegular(manifestPath, &text, &why)) {
            return fail(manifestPath.string() + ": " + why);
        }
        if (NotText(text, manifestPath, error) ||
            !ParseManifest(text, loaded, manifestPath.string(), &manifest, error)) {
            return fail(*error);
        }
    }

    // The last check that can fail; the registry changes only when it passes.
    if (!registry::ImportRegedit4(registryText, &why)) {
        return fail(registryPath.string() + ": " + why);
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
    Loaded().folder = SameFolder(root);
    Loaded().files = diskPaths;
    return true;
}

bool Save(const std::string& folder, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    const fs::path root(folder);
    const fs::path drive(kDriveFolder);

    // Everything the folder is to hold is made and checked before it is touched.
    std::vector<Output> outputs(2);
    outputs[0].relative = kRegistryFile;
    outputs[1].relative = kManifestFile;
    std::string why;
    if (!registry::ExportRegedit4(&outputs[0].contents, &why)) {
        *error = (root / kRegistryFile).string() + ": cannot hold the registry: " + why +
                 "; nothing was written";
        return false;
    }
    if (!MakeManifest(&outputs[1].contents, &why)) {
        *error =
            (root / kManifestFile).string() + ": cannot hold it: " + why + "; nothing was written";
        return false;
    }

    std::error_code ec;
    fs::file_status rootStatus = fs::status(root, ec);
    if (fs::exists(rootStatus) && !fs::is_directory(rootStatus)) {
        *error = folder + ": not a folder (a file of that name); nothing was written";
        return false;
    }
    if (!fs::exists(rootStatus) && !fs::create_directories(root, ec)) {
        *error = folder + ": cannot be created: " + ec.message();
        return false;
    }
    if (!AcquireLock(root, error)) {
        return false;
    }
    // The lock ends with the save, whatever its outcome.
    struct Unlock {
        fs::path root;
        ~Unlock() { ReleaseLock(root); }
    } unlock{root};
    if (!Recover(root, error)) {
        return false;
    }
    const bool sameFolder = !Loaded().folder.empty() && SameFolder(root) == Loaded().folder;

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

    Journal journal;
    std::vector<const Output*> changed;
    std::set<fs::path> created;
    for (const Output& out : outputs) {
        if (!CheckPlace(root, out.relative, error)) {
            return false;
        }
        std::string current;
        if (ReadRegular(root / out.relative, &current, &why) && current == out.contents) {
            continue;
        }
        changed.push_back(&out);
        fs::path temp = out.relative;
        temp += OwnTempSuffix();
        journal.renames.emplace_back(temp.string(), out.relative.string());
        fs::path prefix;
        for (const fs::path& part : out.relative.parent_path()) {
            prefix /= part;
            if (!fs::exists(root / prefix, ec) && created.insert(prefix).second) {
                journal.folders.push_back(prefix.string());
            }
        }
    }
    // Files this machine loaded from here and has deleted since.
    if (sameFolder) {
        for (const auto& [key, relative] : Loaded().files) {
            if (saved.count(key) == 0 &&
                fs::symlink_status(root / drive / relative, ec).type() == fs::file_type::regular) {
                journal.removals.push_back((drive / relative).string());
            }
        }
    }

    if (!journal.renames.empty() || !journal.removals.empty()) {
        Steps steps;
        if (const char* kill = std::getenv(kKillAfterStepVariable)) {
            steps.killAfter = std::strtol(kill, nullptr, 10);
        }
        // 1. The plan, so that an interrupted save can be undone.
        if (!InstallJournal(root, journal, &why)) {
            *error = (root / kJournalFile).string() + ": cannot be written (" + why +
                     "); the folder is unchanged";
            return false;
        }
        steps.Done();
        // 2. The new files beside the old, each flushed.
        std::set<fs::path> parents;
        for (size_t i = 0; i < changed.size(); ++i) {
            const fs::path place = root / changed[i]->relative;
            const fs::path temp = root / journal.renames[i].first;
            fs::create_directories(place.parent_path(), ec);
            if (!WriteDurably(temp, changed[i]->contents, &why)) {
                *error =
                    temp.string() + ": cannot be written (" + why + "); the folder is unchanged";
                RollBack(root, journal);
                RemoveJournal(root);
                return false;
            }
            parents.insert(place.parent_path());
            steps.Done();
        }
        // The new folders' own entries too, or a crash could lose a temporary
        // file that the journal then takes for renamed.
        for (const std::string& created : journal.folders) {
            parents.insert((root / created).parent_path());
        }
        for (const fs::path& parent : parents) {
            SyncFolder(parent);
        }
        // 3. The switch: from here on the folder holds the new state.
        journal.committed = true;
        if (!InstallJournal(root, journal, &why)) {
            *error = (root / kJournalFile).string() + ": cannot be written (" + why +
                     "); the folder is unchanged";
            RollBack(root, journal);
            RemoveJournal(root);
            return false;
        }
        steps.Done();
        // 4. The renames and removals the journal records, then the journal.
        if (!RollForward(root, journal, &steps, error)) {
            return false;
        }
        RemoveJournal(root);
        steps.Done();
    }

    // The folder now holds what was saved; a record of another folder stays.
    if (sameFolder || Loaded().folder.empty()) {
        Loaded().folder = SameFolder(root);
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
    const fs::path root(folder);
    std::error_code ec;
    fs::file_status status = fs::status(root, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        *error = folder + ": not a folder (a file of that name)";
        return false;
    }
    // The folder comes into being now, so that it can be locked for the run.
    if (!fs::exists(status) && !fs::create_directories(root, ec)) {
        *error = folder + ": cannot be created: " + ec.message();
        return false;
    }
    if (!AcquireLock(root, error)) {
        return false;
    }
    if (!Recover(root, error) || !CheckWritable(root, error)) {
        ReleaseLock(root);
        return false;
    }
    if (!HoldsMachine(folder)) {
        InstallDefault();
        return true;
    }
    return Load(folder, error);
}

} // namespace sim::machine
