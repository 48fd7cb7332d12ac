// The machine folder: registry.reg, machine.txt and the files of drive_c,
// written into a temporary folder and loaded. Properties:
//   - a failed load changes nothing in the machine and says why;
//   - a loaded machine saved back into its folder, with a file deleted since,
//     loads again as the same machine;
//   - saved into a new folder it loads as the same machine, or the save fails
//     and writes no file (as it must when a folder stands where the manifest
//     or the registry file goes);
//   - a loaded folder is locked until its save or release, and no failed load
//     or save leaves a lock behind.
//
// Input: parts separated by the line "--8<--". The first part is registry.reg,
// the second (when present) machine.txt, each further part one file of drive_c:
// its path below drive_c with '/' between folders on the first line, then its
// bytes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/sim/machine.h"
#include "platform/sim/version.h"

namespace fs = std::filesystem;

namespace {

const char kSeparator[] = "\n--8<--\n";
const size_t kMaxFiles = 6;

fs::path& Base() {
    static fs::path base;
    return base;
}

void RemoveBase() {
    std::error_code ec;
    fs::remove_all(Base(), ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A relative path that stays inside drive_c: non-empty parts, none "." or
// "..", no zero byte; nothing when the input's path is not one.
bool SafeRelative(const std::string& text, fs::path* out) {
    if (text.empty() || text.size() > 200 || text.find('\0') != std::string::npos) {
        return false;
    }
    fs::path path;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find('/', start);
        std::string part = text.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        path /= part;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    *out = path;
    return true;
}

// Writes the input's folder; false when the input cannot be laid out as one.
bool LayOut(const std::string& input, const fs::path& folder) {
    std::vector<std::string> parts = fuzz::Split(input, kSeparator);
    if (parts.size() > 2 + kMaxFiles) {
        return false;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "drive_c");
    WriteFile(folder / "registry.reg", parts[0]);
    if (parts.size() > 1) {
        WriteFile(folder / "machine.txt", parts[1]);
    }
    for (size_t i = 2; i < parts.size(); ++i) {
        size_t newline = parts[i].find('\n');
        fs::path relative;
        if (newline == std::string::npos || !SafeRelative(parts[i].substr(0, newline), &relative)) {
            return false;
        }
        fs::create_directories((folder / "drive_c" / relative).parent_path(), ec);
        if (ec || fs::exists(folder / "drive_c" / relative)) {
            return false;
        }
        WriteFile(folder / "drive_c" / relative, parts[i].substr(newline + 1));
    }
    return true;
}

std::string Snapshot() {
    return fuzz::RegistrySnapshot() + "--\n" + fuzz::FilesSnapshot();
}

bool HoldsNoFile(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            return false;
        }
    }
    return true;
}

// Whether another holder would find the folder locked: flock conflicts between
// two opens of the folder even within one process.
bool Locked(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd); // ends the lock taken here, if any
    return locked;
}

std::string Pack(const fs::path& folder) {
    std::string out = ReadFile(folder / "registry.reg");
    out += kSeparator + ReadFile(folder / "machine.txt");
    for (const auto& entry : fs::recursive_directory_iterator(folder / "drive_c")) {
        if (entry.is_regular_file()) {
            out += kSeparator + entry.path().lexically_relative(folder / "drive_c").string() +
                   "\n" + ReadFile(entry.path());
        }
    }
    return out;
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    std::string error;
    sim::machine::InstallDefault();
    // The default machine, as its own save lays it out.
    sim::files::SetInUse("C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV", true);
    sim::files::AddFile("C:\\WINDOWS\\SYSTEM\\notes.txt", {'h', 'i', '\r', '\n', 0});
    FUZZ_CHECK(sim::machine::Save((Base() / "seed").string(), &error), "the seed machine saves");
    seeds.push_back(Pack(Base() / "seed"));
    const std::string reg = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"1\"\r\n";
    seeds.push_back(reg);
    seeds.push_back(reg + kSeparator + "system-directory C:\\SYS\nwindows-directory C:\\WIN\n" +
                    "; a comment\n\nin-use C:\\WIN\\a.drv\nversion " +
                    fuzz::Hex(sim::MakeVersionInfo({})) + " C:\\win\\A.DRV\n" + kSeparator +
                    "WIN/a.drv\nbytes");
    // Damaged folders: each must leave the machine as it was.
    seeds.push_back(reg + kSeparator + "in-use C:\\missing.drv\n");
    seeds.push_back(reg + kSeparator + "version 0 C:\\a\n" + kSeparator + "a\n");
    seeds.push_back(reg + kSeparator + "system-directory C:\\cut");
    seeds.push_back("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=\"cut");
    seeds.push_back(reg + kSeparator + "" + kSeparator + "A/b\none" + kSeparator + "a/B\ntwo");
    seeds.push_back(reg + kSeparator + "" + kSeparator + "back\\slash\n");
    // Once found: a file name with a carriage return (saved where it could not
    // load), and a save over a folder in the manifest's place (left the
    // registry file written).
    seeds.push_back(std::string("REGEDIT4\r\n") + kSeparator + "in-use C:\\a\r\r\n" + kSeparator +
                    "a\r\nbytes" + kSeparator + "0\nzero..");
    seeds.push_back("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"123\"\r\n");
    // Once found: one folder under two spellings (a save into a new folder
    // merged them), and a directory line holding a carriage return (loaded,
    // then refused by the save).
    seeds.push_back(reg + kSeparator + "" + kSeparator + "WINDOWS/a\none" + kSeparator +
                    "WiNDOWS/b\ntwo");
    seeds.push_back(reg + kSeparator + "windows-directory C:\\WIN\rDOWS\n");
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/machine_fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
    Base() = pattern;
    std::atexit(RemoveBase);
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path folder = Base() / "machine";
    const fs::path other = Base() / "other";
    if (!LayOut(input, folder)) {
        return -1;
    }

    sim::machine::InstallDefault();
    const std::string before = Snapshot();
    std::string error;
    if (!sim::machine::Load(folder.string(), &error)) {
        FUZZ_CHECK(Snapshot() == before, "a failed load changes nothing");
        FUZZ_CHECK(!error.empty(), "a failed load says why");
        FUZZ_CHECK(!Locked(folder), "a failed load leaves the folder unlocked");
        return 0;
    }
    FUZZ_CHECK(Locked(folder), "a loaded folder stays locked until the save");

    // Back into its own folder, with one file deleted since the load.
    std::vector<sim::files::File> all = sim::files::All();
    if (!all.empty()) {
        sim::files::Remove(all.front().path);
    }
    const std::string loaded = Snapshot();
    error.clear();
    const bool saved = sim::machine::Save(folder.string(), &error);
    if (!saved) {
        std::fprintf(stderr, "save refused: %s\n", error.c_str());
    }
    FUZZ_CHECK(saved, "a loaded machine saves back into its folder");
    FUZZ_CHECK(!Locked(folder), "a save ends the lock");
    sim::machine::InstallDefault();
    error.clear();
    const bool reloaded = sim::machine::Load(folder.string(), &error);
    if (!reloaded) {
        std::fprintf(stderr, "saved folder does not load: %s\n", error.c_str());
    }
    FUZZ_CHECK(reloaded, "a saved folder loads");
    FUZZ_CHECK(Snapshot() == loaded, "a saved folder loads as the same machine");
    sim::machine::Release(folder.string());
    FUZZ_CHECK(!Locked(folder), "a release ends the lock");

    // Into a new folder.
    std::error_code ec;
    fs::remove_all(other, ec);
    fs::create_directories(other);
    // Some inputs find a folder where the new folder's manifest or registry
    // file goes: the save must then fail as a whole.
    const char* const kObstacles[] = {"machine.txt", "registry.reg"};
    const bool obstacle = size % 4 < 2;
    if (obstacle) {
        fs::create_directories(other / kObstacles[size % 4]);
    }
    error.clear();
    if (!sim::machine::Save(other.string(), &error)) {
        FUZZ_CHECK(HoldsNoFile(other), "a failed save writes no file");
        FUZZ_CHECK(!error.empty(), "a failed save says why");
        FUZZ_CHECK(!Locked(other), "a failed save leaves the folder unlocked");
        return 0;
    }
    FUZZ_CHECK(!Locked(other), "a save into a new folder ends its lock");
    sim::machine::InstallDefault();
    error.clear();
    const bool loadedOther = sim::machine::Load(other.string(), &error);
    if (!loadedOther) {
        std::fprintf(stderr, "new folder does not load: %s\n", error.c_str());
    }
    FUZZ_CHECK(!obstacle, "a save over a folder in a file's place fails");
    FUZZ_CHECK(loadedOther, "a machine saved into a new folder loads");
    FUZZ_CHECK(Snapshot() == loaded, "a new folder loads as the same machine");
    sim::machine::Release(other.string());
    return 0;
}
