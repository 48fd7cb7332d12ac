// The simulated machine kept in a folder: what a save writes comes back on
// load, bad files load nothing, a save removes only what the run deleted, and
// a failed save leaves the folder as it was.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sim/faults.h"
#include "platform/sim/machine.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            out[entry.path().lexically_relative(folder).string()] = ReadText(entry.path());
        }
    }
    return out;
}

struct FileState {
    std::string path;
    std::vector<BYTE> contents;
    std::vector<BYTE> versionInfo;
    bool inUse;
    bool operator==(const FileState&) const = default;
};

std::vector<FileState> Files() {
    std::vector<FileState> out;
    for (const sim::files::File& f : sim::files::All()) {
        out.push_back({f.path, f.contents, f.versionInfo, f.inUse});
    }
    return out;
}

std::string SystemDirectory() {
    char buffer[MAX_PATH] = "";
    GetSystemDirectory(buffer, sizeof buffer);
    return buffer;
}

class MachineFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("machine_test_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }
    // Saves the default machine and loads it again, so the load is recorded.
    void SaveAndLoadDefault() {
        sim::machine::InstallDefault();
        std::string error;
        ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
        ASSERT_TRUE(sim::machine::Load(folder.string(), &error)) << error;
    }
    fs::path folder;
};

TEST_F(MachineFolder, RegistryFilesVersionsAndDirectoriesComeBackAsSaved) {
    sim::machine::InstallDefault();
    sim::registry::SetValue("Software\\Veridane\\Corvantis", "Curve", REG_BINARY,
                            {0x00, 0xFF, 0x0D, 0x0A, 0x22, 0x5C, 0x00});
    sim::registry::SetValue("Software\\Veridane\\Corvantis", "Count", REG_DWORD, {1, 2, 3, 4});
    sim::registry::SetString("Software\\Veridane\\Corvantis", "Name", "a \"quoted\" \\ text");
    sim::registry::CreateKey("Software\\Empty");
    const std::vector<BYTE> binary = {0, 1, 2, 0xFF, '\r', '\n', 0, 0x80};
    sim::files::AddFile("C:\\Data\\Deep\\Deeper\\table.bin", binary);
    sim::files::SetInUse("C:\\WINDOWS\\SYSTEM\\zorb16qk.drv", true);
    sim::files::SetSystemDirectory("C:\\WIN95\\SYSTEM");
    const std::string registry = sim::registry::ExportRegedit4();
    const std::vector<FileState> files = Files();

    std::string error;
    ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
    EXPECT_EQ(ReadText(folder / "drive_c" / "Data" / "Deep" / "Deeper" / "table.bin"),
              std::string(binary.begin(), binary.end()));

    // Another machine in between, so the load has everything to restore.
    sim::machine::InstallDefault();
    sim::files::AddFile("C:\\stray.txt");
    ASSERT_TRUE(sim::machine::Load(folder.string(), &error)) << error;

    EXPECT_EQ(sim::registry::ExportRegedit4(), registry);
    EXPECT_EQ(sim::registry::GetValue("Software\\Veridane\\Corvantis", "Curve")->type,
              static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(Files(), files);
    EXPECT_FALSE(sim::files::Exists("C:\\stray.txt"));
    EXPECT_EQ(SystemDirectory(), "C:\\WIN95\\SYSTEM");
    // A second save of an unchanged machine writes the same folder.
    std::map<std::string, std::string> before = Snapshot(folder);
    ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
    EXPECT_EQ(Snapshot(folder), before);
}

TEST(DefaultMachine, TheDriverAndPanelAnswerWithTheirProductVersions) {
    sim::files::AddFile("C:\\left\\over.txt");
    sim::registry::SetString("Software\\Left", "Over", "1");
    sim::machine::InstallDefault();
    EXPECT_FALSE(sim::files::Exists("C:\\left\\over.txt"));
    EXPECT_FALSE(sim::registry::KeyExists("Software\\Left"));
    EXPECT_TRUE(sim::registry::KeyExists(
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorbital Kelvane"));
    EXPECT_TRUE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\zorb16qk.drv"));

    for (const char* path :
         {"C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV", "C:\\WINDOWS\\SYSTEM\\QV26cpl.DLL"}) {
        SCOPED_TRACE(path);
        DWORD handle = 1;
        DWORD size = GetFileVersionInfoSize(path, &handle);
        ASSERT_GT(size, 0u);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(GetFileVersionInfo(path, handle, size, block.data()));
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValue(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
        EXPECT_EQ(info->dwProductVersionMS, sim::VersionHalf(4, 10));
        EXPECT_EQ(info->dwProductVersionLS, sim::VersionHalf(2, 1234));
    }
}

// A reader of the default machine's registry finds lumivex's board as the
// adapter in use, with the display driver lumivex asks and no correction
// values yet, and the other maker's installation only as a left-over.
TEST(DefaultMachine, TheAdapterInUseIsLumivexsBoardAndTheOtherBoardIsALeftOver) {
    sim::machine::InstallDefault();
    const std::string pci = "HKEY_LOCAL_MACHINE\\Enum\\PCI";
    const std::string display =
        "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\Display\\";
    // Display drivers named by the device instances, by the instance's vendor.
    std::map<std::string, std::string> drivers;
    for (const std::string& device : sim::registry::SubkeyNames(pci)) {
        for (const std::string& instance : sim::registry::SubkeyNames(pci + "\\" + device)) {
            std::string key = pci + "\\" + device + "\\" + instance;
            std::optional<std::string> driver = sim::registry::GetString(key, "Driver");
            ASSERT_TRUE(driver && driver->rfind("DISPLAY\\", 0) == 0) << key;
            std::optional<std::string> drv =
                sim::registry::GetString(display + driver->substr(8) + "\\DEFAULT", "drv");
            ASSERT_TRUE(drv) << key;
            drivers[device.substr(0, 8)] = *drv;
        }
    }
    EXPECT_EQ(drivers["VEN_1D5A"], "VOLDRA.DRV");
    EXPECT_EQ(drivers["VEN_5C3E"], "zorb16qk.drv");
    EXPECT_EQ(sim::registry::GetString(display + "0000\\DEFAULT", "drv"), "VOLDRA.DRV");
    EXPECT_TRUE(sim::files::Exists(SystemDirectory() + "\\VOLDRA.DRV"));
    EXPECT_TRUE(sim::files::Exists(SystemDirectory() + "\\QV26cpl.DLL"));
    // A first run: the store's keys do not exist yet.
    EXPECT_FALSE(sim::registry::KeyExists("HKEY_LOCAL_MACHINE\\Software\\Veridane"));
}

// Each case spoils one file of a saved machine; the load must fail, say which
// file and line, and leave both the running machine and the folder untouched.
TEST_F(MachineFolder, ABadMachineFileLoadsNothingAndNamesFileAndLine) {
    struct Case {
        const char* name;
        const char* file;
        std::string (*spoil)(const std::string& text);
        const char* expected; // in the error, after the file's name
    };
    const Case cases[] = {
        // Cut inside a list of bytes, the rest would still read as a shorter value.
        {"registry cut inside a line", "registry.reg",
         [](const std::string& t) { return t.substr(0, t.find("=hex:") + 10); }, ": line "},
        {"registry value of unknown form", "registry.reg",
         [](const std::string&) {
             return std::string("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n"
                                "\"x\"=bogus\r\n");
         },
         ": line 4: "},
        {"registry empty", "registry.reg", [](const std::string&) { return std::string(); },
         ": line 1: "},
        {"registry missing", "registry.reg", nullptr, ": missing"},
        // Cut at a line end: the display-class keys would be gone for good.
        {"registry cut at a line end", "registry.reg",
         [](const std::string& t) { return t.substr(0, t.find("\n", t.size() / 2) + 1); },
         ": line "},
        {"registry cut after its first line", "registry.reg",
         [](const std::string& t) { return t.substr(0, t.find('\n') + 1); },
         ": line 2: the file holds no key (truncated?)"},
        {"registry in UTF-16", "registry.reg",
         [](const std::string& t) {
             std::string wide = "\xFF\xFE";
             for (char c : t) {
                 wide += c;
                 wide += '\0';
             }
             return wide;
         },
         ": line 1: a zero byte: not a text file (binary or UTF-16?)"},
        {"manifest version block shorter than its length word", "machine.txt",
         [](const std::string& t) { return t + "version 2000aabb C:\\WINDOWS\\SYSTEM\\vga.drv\n"; },
         ": line 6: a version block of 4 bytes is shorter than its length word says (32)"},
        {"manifest version block of one byte", "machine.txt",
         [](const std::string& t) { return t + "version 02 C:\\WINDOWS\\SYSTEM\\vga.drv\n"; },
         ": line 6: a version block of 1 bytes is too short for its length word"},
        {"manifest unknown entry", "machine.txt",
         [](const std::string& t) { return t + "hidden C:\\WINDOWS\\SYSTEM\\vga.drv\n"; },
         ": line 6: "},
        {"manifest version of a file not there", "machine.txt",
         [](const std::string& t) { return t + "version 00ff C:\\nowhere.dll\n"; }, ": line 6: "},
        {"manifest version with odd hex", "machine.txt",
         [](const std::string& t) { return t + "version 0ff C:\\WINDOWS\\vga.drv\n"; },
         ": line 6: "},
        {"manifest cut inside a line", "machine.txt",
         [](const std::string& t) { return t.substr(0, t.size() - 3); }, ": line "},
        // The save could not write it back: the whole run's work would be lost.
        {"manifest directory holding a carriage return", "machine.txt",
         [](const std::string& t) { return t + "windows-directory C:\\WIN\rDOWS\n"; },
         ": line 6: a carriage return inside the line"},
        {"manifest directory ending in two carriage returns", "machine.txt",
         [](const std::string& t) { return t + "system-directory C:\\SYS\r\r\n"; },
         ": line 6: a carriage return inside the line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        sim::machine::InstallDefault();
        sim::registry::SetValue("Software\\Veridane\\Corvantis", "Curve", REG_BINARY,
                                {1, 2, 3, 4, 5, 6});
        std::string error;
        ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
        fs::path spoiled = folder / c.file;
        if (c.spoil == nullptr) {
            fs::remove(spoiled);
        } else {
            WriteText(spoiled, c.spoil(ReadText(spoiled)));
        }
        std::map<std::string, std::string> onDisk = Snapshot(folder);

        // The running machine differs from the folder's in registry and files.
        sim::registry::SetString("Software\\Marker", "Kept", "yes");
        sim::files::AddFile("C:\\marker.txt");
        sim::files::Remove("C:\\WINDOWS\\SYSTEM\\vga.drv");
        const std::string registry = sim::registry::ExportRegedit4();
        const std::vector<FileState> files = Files();

        EXPECT_FALSE(sim::machine::Load(folder.string(), &error));
        EXPECT_NE(error.find(spoiled.string() + c.expected), std::string::npos) << error;
        EXPECT_EQ(sim::registry::ExportRegedit4(), registry);
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(Snapshot(folder), onDisk);
    }
}

TEST_F(MachineFolder, OpenInstallsTheDefaultOnlyForAnEmptyOrMissingFolder) {
    std::string error;
    ASSERT_TRUE(sim::machine::Open(folder.string(), &error)) << error;
    EXPECT_TRUE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV"));

    fs::create_directories(folder);
    sim::files::Remove("C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV");
    ASSERT_TRUE(sim::machine::Open(folder.string(), &error)) << error;
    EXPECT_TRUE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV"));

    // A folder holding something else is not a machine to start afresh in.
    WriteText(folder / "notes.txt", "mine");
    sim::files::Remove("C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV");
    EXPECT_FALSE(sim::machine::Open(folder.string(), &error));
    EXPECT_NE(error.find("registry.reg"), std::string::npos) << error;
    EXPECT_FALSE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV"));
}

TEST_F(MachineFolder, SaveRemovesFilesDeletedInTheRunAndKeepsFilesItNeverLoaded) {
    SaveAndLoadDefault();
    const fs::path drive = folder / "drive_c";
    // Put there by someone else after the load.
    WriteText(drive / "WINDOWS" / "SYSTEM" / "foreign.dll", "theirs");
    WriteText(folder / "notes.txt", "mine");
    WriteText(drive / "WINDOWS" / "INF" / "OTHER" / "later.inf", "theirs");

    ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\zorbqkps.dll"));
    ASSERT_TRUE(DeleteFile("C:\\windows\\inf\\quenor.inf"));
    ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\INF\\OTHER\\quenor.inf"));
    ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\INF\\OTHER\\BrisantaQuenor.inf"));

    // A folder this machine was not loaded from loses nothing.
    const fs::path other = folder / "other";
    WriteText(other / "drive_c" / "WINDOWS" / "SYSTEM" / "zorbqkps.dll", "old");
    std::string error;
    ASSERT_TRUE(sim::machine::Save(other.string(), &error)) << error;
    EXPECT_EQ(ReadText(other / "drive_c" / "WINDOWS" / "SYSTEM" / "zorbqkps.dll"), "old");

    ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;

    EXPECT_FALSE(fs::exists(drive / "WINDOWS" / "SYSTEM" / "zorbqkps.dll"));
    EXPECT_FALSE(fs::exists(drive / "WINDOWS" / "INF" / "quenor.inf"));
    EXPECT_TRUE(fs::exists(drive / "WINDOWS" / "SYSTEM" / "zorb16qk.drv"));
    EXPECT_EQ(ReadText(drive / "WINDOWS" / "SYSTEM" / "foreign.dll"), "theirs");
    EXPECT_EQ(ReadText(drive / "WINDOWS" / "INF" / "OTHER" / "later.inf"), "theirs");
    EXPECT_EQ(ReadText(folder / "notes.txt"), "mine");
}

TEST_F(MachineFolder, SaveWritesNewFilesIntoTheFoldersAlreadyThere) {
    SaveAndLoadDefault();
    sim::files::AddFile("c:\\windows\\system\\added.dll", {'x'});
    std::string error;
    ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
    EXPECT_EQ(ReadText(folder / "drive_c" / "WINDOWS" / "SYSTEM" / "added.dll"), "x");
    EXPECT_FALSE(fs::exists(folder / "drive_c" / "windows"));
}

TEST_F(MachineFolder, SavingOutsideDriveCIsRefusedAndWritesNothing) {
    SaveAndLoadDefault();
    std::map<std::string, std::string> before = Snapshot(folder);
    sim::registry::SetString("Software\\Changed", "x", "y");
    for (const char* path : {"D:\\data.bin", "C:\\..\\..\\escaped.txt"}) {
        SCOPED_TRACE(path);
        sim::files::AddFile(path, {'x'});
        std::string error;
        EXPECT_FALSE(sim::machine::Save(folder.string(), &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(Snapshot(folder), before);
        sim::files::Remove(path);
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.txt"));
}

// A save whose temporary files cannot all be written replaces none of the old
// files, removes none, and leaves no temporary file behind.
TEST_F(MachineFolder, AFailedSaveLeavesTheOldFolderIntact) {
    struct Case {
        const char* name;
        void (*block)(const fs::path& folder);
        const char* expected;
    };
    const Case cases[] = {
        // An old save's fixed temporary name no longer stands in the way.
        {"a new file's place taken by a folder",
         [](const fs::path& f) {
             fs::create_directories(f / "drive_c" / "WINDOWS" / "SYSTEM" / "added.dll" / "x");
         },
         "in the way"},
        {"the manifest's place taken by a folder",
         [](const fs::path& f) {
             fs::remove(f / "machine.txt");
             fs::create_directories(f / "machine.txt" / "x");
         },
         "in the way"},
        {"a read-only folder",
         [](const fs::path& f) {
             for (const fs::path& p : {f, f / "drive_c" / "WINDOWS" / "SYSTEM"}) {
                 fs::permissions(
                     p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                     fs::perm_options::remove);
             }
         },
         "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a read-only folder" && geteuid() == 0) {
            continue; // permissions do not bind the superuser
        }
        TearDown();
        SaveAndLoadDefault();
        std::map<std::string, std::string> before = Snapshot(folder);
        c.block(folder);

        sim::registry::SetString("Software\\Changed", "x", "y");
        sim::files::AddFile("C:\\WINDOWS\\SYSTEM\\zorb32qk.dll", {'n', 'e', 'w'});
        sim::files::AddFile("C:\\WINDOWS\\SYSTEM\\added.dll", {'n', 'e', 'w'});
        ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\vga.drv"));
        std::string error;
        std::map<std::string, std::string> blocked = Snapshot(folder);
        EXPECT_FALSE(sim::machine::Save(folder.string(), &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(Snapshot(folder), blocked);
        if (std::string(c.name) != "the manifest's place taken by a folder") {
            EXPECT_EQ(blocked, before);
        }
    }
}

// The folder holds regular files and folders only; anything else is refused
// with what it is, at once (a FIFO used to hang the load), and loads nothing.
TEST_F(MachineFolder, AnythingButRegularFilesAndFoldersIsRefused) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& folder);
        const char* path;     // the one named in the error, under the folder
        const char* expected; // in the error, after the path
    };
    const Case cases[] = {
        {"a manifest that is a folder",
         [](const fs::path& f) {
             fs::remove(f / "machine.txt");
             fs::create_directories(f / "machine.txt");
         },
         "machine.txt", ": a folder, not a file"},
        {"a registry that is a FIFO",
         [](const fs::path& f) {
             fs::remove(f / "registry.reg");
             ASSERT_EQ(mkfifo((f / "registry.reg").c_str(), 0644), 0);
         },
         "registry.reg", ": not a regular file"},
        {"a registry that is a symbolic link",
         [](const fs::path& f) {
             fs::rename(f / "registry.reg", f / "elsewhere.reg");
             fs::create_symlink("elsewhere.reg", f / "registry.reg");
         },
         "registry.reg", ": a symbolic link"},
        {"a symbolic link inside drive_c",
         [](const fs::path& f) {
             fs::create_symlink("/etc/hostname", f / "drive_c" / "WINDOWS" / "host.txt");
         },
         "drive_c/WINDOWS/host.txt", ": a symbolic link"},
        {"a FIFO inside drive_c",
         [](const fs::path& f) { ASSERT_EQ(mkfifo((f / "drive_c" / "pipe").c_str(), 0644), 0); },
         "drive_c/pipe", ": not a regular file"},
        {"drive_c that is a file",
         [](const fs::path& f) {
             fs::remove_all(f / "drive_c");
             WriteText(f / "drive_c", "x");
         },
         "drive_c", ": not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SaveAndLoadDefault();
        c.spoil(folder);
        sim::registry::SetString("Software\\Marker", "Kept", "yes");
        const std::string registry = sim::registry::ExportRegedit4();
        const std::vector<FileState> files = Files();
        std::string error;
        EXPECT_FALSE(sim::machine::Load(folder.string(), &error));
        EXPECT_EQ(error.rfind((folder / c.path).string() + c.expected, 0), 0u) << error;
        EXPECT_EQ(sim::registry::ExportRegedit4(), registry);
        EXPECT_EQ(Files(), files);
    }
}

TEST_F(MachineFolder, AFileGivenAsTheFolderIsNamedSo) {
    WriteText(folder, "not a folder");
    for (bool open : {false, true}) {
        std::string error;
        EXPECT_FALSE(open ? sim::machine::Open(folder.string(), &error)
                          : sim::machine::Load(folder.string(), &error));
        EXPECT_EQ(error, folder.string() + ": not a folder (a file of that name)");
    }
}

// What the text files cannot carry byte for byte is refused before anything
// is written: the folder keeps its old state whole.
TEST_F(MachineFolder, ASaveRefusesWhatTheFilesCannotCarryAndWritesNothing) {
    struct Case {
        const char* name;
        void (*change)();
        const char* expected;
    };
    const Case cases[] = {
        {"a value name with LF",
         [] { sim::registry::SetString("Software\\Veridane", "two\nlines", "x"); },
         "registry.reg: cannot hold the registry"},
        {"a value name with CR",
         [] { sim::registry::SetString("Software\\Veridane", "cr\r", "x"); },
         "registry.reg: cannot hold the registry"},
        {"a key name with LF", [] { sim::registry::SetString("Software\\Veri\ndane", "v", "x"); },
         "registry.reg: cannot hold the registry"},
        {"a key path longer than the registry allows",
         [] { sim::registry::SetString("Software\\" + std::string(300, 'k'), "v", "x"); },
         "registry.reg: cannot hold the registry"},
        {"a system directory with LF", [] { sim::files::SetSystemDirectory("C:\\WIN\nDOWS"); },
         "machine.txt: cannot hold it"},
        {"a Windows directory ending in CR",
         [] { sim::files::SetWindowsDirectory("C:\\WINDOWS\r"); }, "machine.txt: cannot hold it"},
        {"a file name with LF", [] { sim::files::AddFile("C:\\two\nlines.txt", {'x'}); },
         "not a file that drive_c can hold"},
        {"a short version block",
         [] {
             sim::files::SetVersionInfo("C:\\WINDOWS\\SYSTEM\\vga.drv", {0x40, 0, 1});
         },
         "machine.txt: cannot hold it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SaveAndLoadDefault();
        const std::map<std::string, std::string> before = Snapshot(folder);
        // Other changes of the run, which must not be written either.
        sim::registry::SetString("Software\\Changed", "x", "y");
        ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\zorbqkps.dll"));
        c.change();
        std::string error;
        EXPECT_FALSE(sim::machine::Save(folder.string(), &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("nothing was written"), std::string::npos) << error;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST_F(MachineFolder, ValuesOnTheRootKeyAndEveryOtherByteComeBack) {
    sim::machine::InstallDefault();
    sim::registry::SetString("HKEY_LOCAL_MACHINE", "Root", "on the root");
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            bytes += static_cast<char>(b);
        }
    }
    sim::registry::SetString("Software\\Veridane", bytes, bytes + "\r\n");
    sim::files::SetSystemDirectory("C:\\WIN 95\\SYST\xC8M ");
    const std::string registry = sim::registry::ExportRegedit4();
    std::string error;
    ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
    sim::machine::InstallDefault();
    ASSERT_TRUE(sim::machine::Load(folder.string(), &error)) << error;
    EXPECT_EQ(sim::registry::GetString("HKEY_LOCAL_MACHINE", "Root"), "on the root");
    EXPECT_EQ(sim::registry::GetString("Software\\Veridane", bytes), bytes + "\r\n");
    EXPECT_EQ(sim::registry::ExportRegedit4(), registry);
    EXPECT_EQ(SystemDirectory(), "C:\\WIN 95\\SYST\xC8M ");
}

// A second user of the folder waits for the first one's lock, for a bounded
// time, and then refuses with a message that says why.
TEST_F(MachineFolder, AFolderInUseIsWaitedForAndThenRefused) {
    SaveAndLoadDefault();
    sim::machine::Release(folder.string());
    // Another program's lock: a lock of its own on the folder.
    int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    sim::machine::SetLockWait(std::chrono::milliseconds(100));
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        std::string error;
        bool ok = which == 0   ? sim::machine::Open(folder.string(), &error)
                  : which == 1 ? sim::machine::Load(folder.string(), &error)
                               : sim::machine::Save(folder.string(), &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, folder.string() +
                             ": another program is using this machine folder (waited 100 ms); "
                             "run again when it has ended");
    }
    // Once it is gone, the folder is ours from the load to the save.
    close(other);
    std::string error;
    ASSERT_TRUE(sim::machine::Open(folder.string(), &error)) << error;
    other = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

// A folder the run could not save into is refused before the run starts.
TEST_F(MachineFolder, OpenRefusesAFolderItCannotWrite) {
    SaveAndLoadDefault();
    sim::machine::Release(folder.string());
    for (const fs::path& unwritable : {folder, folder / "drive_c" / "WINDOWS" / "SYSTEM"}) {
        SCOPED_TRACE(unwritable.string());
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_directory()) {
                fs::permissions(entry.path(), fs::perms::all);
            }
        }
        fs::permissions(folder, fs::perms::all);
        fs::permissions(unwritable,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // The superuser is bound by no permission: the check runs as nobody.
        EXPECT_EXIT(
            {
                if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                    _exit(9);
                }
                std::string error;
                bool opened = sim::machine::Open(folder.string(), &error);
                std::fprintf(stderr, "%s\n", error.c_str());
                _exit(opened ? 0 : 3);
            },
            ::testing::ExitedWithCode(3), (unwritable.string() + ": cannot be written").c_str());
    }
}

// The record of an interrupted save that does not read as one is not guessed
// at: the folder is refused as it is, and the message names the record.
TEST_F(MachineFolder, ADamagedSaveRecordIsRefusedAndKept) {
    SaveAndLoadDefault();
    sim::machine::Release(folder.string());
    for (const char* text :
         {"", "machine-save 1\ncommitted\nrename zz 00\nend\n", "machine-save 1\npending\n",
          "machine-save 1\ncommitted\n"
          "remove 2e2e2f6574632f686f73746e616d65\n"
          "end\n"}) {
        SCOPED_TRACE(text);
        WriteText(folder / "save.journal", text);
        const std::map<std::string, std::string> before = Snapshot(folder);
        std::string error;
        EXPECT_FALSE(sim::machine::Load(folder.string(), &error));
        EXPECT_EQ(error.rfind((folder / "save.journal").string() +
                                  ": the record of an interrupted save is damaged",
                              0),
                  0u)
            << error;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// A folder under drive_c replaced by a link after the load: the save never
// follows it out of the machine folder (it used to delete the files the link
// led to), refuses with the reason, and writes nothing.
TEST_F(MachineFolder, ALinkPutInAfterTheLoadIsNeverFollowedBySave) {
    struct Case {
        const char* name;
        const char* replaced; // under the folder, replaced by a link to the outside copy
        const char* expected; // in the error
    };
    const Case cases[] = {
        {"the folder of a deleted file", "drive_c/WINDOWS/SYSTEM", "drive_c/WINDOWS/SYSTEM: "},
        {"a folder further up", "drive_c/WINDOWS", "drive_c/WINDOWS: "},
        {"drive_c itself", "drive_c", "drive_c: "},
        {"the deleted file itself", "drive_c/WINDOWS/SYSTEM/zorbqkps.dll",
         "drive_c/WINDOWS/SYSTEM/zorbqkps.dll: a symbolic link"},
    };
    const fs::path outside = folder.string() + ".outside";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        fs::remove_all(outside);
        SaveAndLoadDefault();
        ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\zorbqkps.dll"));
        sim::registry::SetString("Software\\Changed", "x", "y");
        // The outside holds what the folder held; the folder a link to it.
        fs::copy(folder / c.replaced, outside, fs::copy_options::recursive);
        auto outsideNow = [&] {
            return fs::is_directory(outside)
                       ? Snapshot(outside)
                       : std::map<std::string, std::string>{{"", ReadText(outside)}};
        };
        const std::map<std::string, std::string> outsideBefore = outsideNow();
        fs::remove_all(folder / c.replaced);
        if (fs::is_directory(outside)) {
            fs::create_directory_symlink(outside, folder / c.replaced);
        } else {
            fs::create_symlink(outside, folder / c.replaced);
        }
        const std::string registryBefore = ReadText(folder / "registry.reg");

        std::string error;
        EXPECT_FALSE(sim::machine::Save(folder.string(), &error));
        EXPECT_NE(error.find((folder / c.expected).string()), std::string::npos) << error;
        EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
        EXPECT_NE(error.find("nothing was written"), std::string::npos) << error;
        EXPECT_EQ(outsideNow(), outsideBefore);
        EXPECT_TRUE(fs::is_symlink(folder / c.replaced));
        EXPECT_EQ(ReadText(folder / "registry.reg"), registryBefore);
    }
    fs::remove_all(outside);
}

// The folder moved away during the run, and another made at its name (which
// another program may have locked and saved meanwhile), or only removed: the
// save writes into neither and says why. It used to save into the new
// folder without its lock, or make a new folder.
TEST_F(MachineFolder, AFolderMovedOrRemovedDuringTheRunIsNotSavedInto) {
    const fs::path moved = folder.string() + ".moved";
    for (bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "moved and replaced" : "removed");
        TearDown();
        fs::remove_all(moved);
        SaveAndLoadDefault();
        sim::registry::SetString("Software\\Changed", "x", "y");
        const std::map<std::string, std::string> before = Snapshot(folder);
        fs::rename(folder, moved);
        std::map<std::string, std::string> other;
        if (replaced) {
            WriteText(folder / "registry.reg", "theirs");
            other = Snapshot(folder);
        }
        std::string error;
        EXPECT_FALSE(sim::machine::Save(folder.string(), &error));
        EXPECT_EQ(error, folder.string() +
                             (replaced ? ": the machine folder was moved or replaced during the "
                                         "run (the name no longer leads to the folder that was "
                                         "locked); nothing was written"
                                       : ": the machine folder was removed during the run; "
                                         "nothing was written"));
        EXPECT_EQ(Snapshot(moved), before);
        EXPECT_EQ(fs::exists(folder), replaced);
        if (replaced) {
            EXPECT_EQ(Snapshot(folder), other);
        }
        // The lock went with the refused save: the folder can be saved anew.
        ASSERT_TRUE(sim::machine::Save(folder.string(), &error)) << error;
    }
    fs::remove_all(moved);
}

// One folder under two spellings, which Windows' names cannot tell apart:
// refused at the load, naming both, before a save merged them into one.
TEST_F(MachineFolder, TwoSpellingsOfOneNameAreRefusedNamingBoth) {
    struct Case {
        const char* made;     // under drive_c
        const char* expected; // the error, after the folder
    };
    const Case cases[] = {
        {"WiNDOWS/extra.txt", "/drive_c/WiNDOWS: the same folder for Windows as "},
        {"windows", "/drive_c/windows: the same file for Windows as "},
        {"WINDOWS/system/x.dll", "/drive_c/WINDOWS/system: the same folder for Windows as "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        TearDown();
        SaveAndLoadDefault();
        sim::machine::Release(folder.string());
        WriteText(folder / "drive_c" / c.made, "x");
        sim::registry::SetString("Software\\Marker", "Kept", "yes");
        const std::string registry = sim::registry::ExportRegedit4();
        std::string error;
        EXPECT_FALSE(sim::machine::Load(folder.string(), &error));
        EXPECT_EQ(error.rfind(folder.string() + c.expected, 0), 0u) << error;
        EXPECT_NE(error.find("(names differ only in case)"), std::string::npos) << error;
        EXPECT_EQ(sim::registry::ExportRegedit4(), registry);
    }
}

// Another program makes the folder at the instant this one would: that is
// the folder to lock, not an error ("cannot be created: Success").
TEST_F(MachineFolder, AFolderMadeByAnotherAtTheSameInstantIsOpened) {
    ASSERT_TRUE(sim::faults::Set("mkdir#1=EEXIST"));
    std::string error;
    EXPECT_TRUE(sim::machine::Open(folder.string(), &error)) << error;
    EXPECT_TRUE(fs::is_directory(folder));
    sim::machine::Release(folder.string());
    // An error of the look at the folder is never taken for "no machine here".
    ASSERT_TRUE(sim::faults::Set("stat#1=EIO"));
    EXPECT_FALSE(sim::machine::Open(folder.string(), &error));
    EXPECT_EQ(error, folder.string() + ": cannot be examined: Input/output error");
    sim::faults::Set("");
}

// A file that cannot be removed (immutable): the save fails with the reason
// and the folder keeps its old state; the save used to report success.
TEST_F(MachineFolder, AFileThatCannotBeRemovedFailsTheSaveAndKeepsTheOldState) {
    SaveAndLoadDefault();
    const fs::path stuck = folder / "drive_c" / "WINDOWS" / "SYSTEM" / "zorbqkps.dll";
    int fd = open(stuck.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    close(fd);
    if (!immutable) {
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    }
    struct Unstick {
        fs::path path;
        ~Unstick() {
            int fd = open(path.c_str(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) {
                close(fd);
            }
        }
    } unstick{stuck};
    const std::map<std::string, std::string> before = Snapshot(folder);
    sim::registry::SetString("Software\\Changed", "x", "y");
    ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\zorbqkps.dll"));
    ASSERT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\vga.drv"));
    std::string error;
    EXPECT_FALSE(sim::machine::Save(folder.string(), &error));
    EXPECT_NE(error.find("zorbqkps.dll"), std::string::npos) << error;
    EXPECT_NE(error.find("Operation not permitted"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(folder), before);
}

} // namespace
