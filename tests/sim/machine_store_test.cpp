// The machine folder as the programs' store, tried with the programs
// themselves: a save killed after any of its steps leaves a folder that loads
// as the old or the new state, with nothing of the interrupted save left, and
// two programs on one folder at once lose nothing of each other's run.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

namespace {

const std::string kLumivex = std::string(LUMIVEX_BINARY_DIR) + "/lumivex";
const std::string kUninstaller = std::string(LUMIVEX_BINARY_DIR) + "/uninstaller";

// lumivex's run in these tests: the desktop correction switched on with red
// brightened by 20, confirmed with OK.
const char* const kBrightenRed = "tray lbuttondown\n"
                                 "menu desktop\n"
                                 "check onoff\n"
                                 "uncheck lock\n"
                                 "replace red 20\n"
                                 "press ok\n"
                                 "quit\n";

// Starts a host on the folder, its output discarded; killAfter > 0 ends its
// save after that step.
pid_t Start(const std::string& program, const fs::path& folder, long killAfter) {
    const std::string session = folder.string() + ".session";
    if (program == kLumivex) {
        std::ofstream(session) << kBrightenRed;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        unsetenv("LUMIVEX_MACHINE");
        if (killAfter > 0) {
            setenv(sim::machine::kKillAfterStepVariable, std::to_string(killAfter).c_str(), 1);
        }
        // The uninstaller's silent run; "--" ends the host's own options.
        if (program == kUninstaller) {
            execl(program.c_str(), program.c_str(), "--machine", folder.c_str(), "--", "x",
                  nullptr);
        } else {
            execl(program.c_str(), program.c_str(), "--machine", folder.c_str(), "--session",
                  session.c_str(), nullptr);
        }
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

int RunHost(const std::string& program, const fs::path& folder, long killAfter = 0) {
    return Wait(Start(program, folder, killAfter));
}

// Names an interrupted save may leave: its temporary files and its record.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".machine-tmp") != std::string::npos || name == "save.journal") {
            out.push_back(entry.path().lexically_relative(folder).string());
        }
    }
    return out;
}

// The machine a program starting on the folder would get, as text; the
// folder is opened as the hosts open it and left unlocked.
std::string StateOf(const fs::path& folder) {
    std::string error;
    if (!sim::machine::Open(folder.string(), &error)) {
        sim::machine::Release(folder.string());
        return "cannot be opened: " + error;
    }
    sim::machine::Release(folder.string());
    std::ostringstream out;
    out << sim::registry::ExportRegedit4();
    char directory[MAX_PATH] = "";
    GetSystemDirectory(directory, sizeof directory);
    out << "system " << directory << "\n";
    GetWindowsDirectory(directory, sizeof directory);
    out << "windows " << directory << "\n";
    for (const sim::files::File& file : sim::files::All()) {
        out << file.path << " " << file.contents.size() << " " << file.versionInfo.size() << " "
            << file.inUse << " " << std::string(file.contents.begin(), file.contents.end()) << "\n";
    }
    return out.str();
}

class MachineStore : public ::testing::Test {
  protected:
    void SetUp() override {
        base = fs::temp_directory_path() /
               ("machine_store_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base);
        ASSERT_TRUE(fs::exists(kLumivex)) << kLumivex;
        ASSERT_TRUE(fs::exists(kUninstaller)) << kUninstaller;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    // Kills the program's save after step 1, 2, ... until a run ends by
    // itself; each killed folder must be the old or the new state once a
    // program opens it, with nothing of the save left behind.
    void KillAtEveryStep(const std::string& program, const fs::path& start) {
        const std::string before = StateOf(start);
        const fs::path whole = base / "whole";
        fs::copy(start, whole, fs::copy_options::recursive);
        ASSERT_EQ(RunHost(program, whole), 0);
        ASSERT_TRUE(Leftovers(whole).empty());
        const std::string after = StateOf(whole);
        ASSERT_NE(before, after);

        int olds = 0;
        int news = 0;
        for (long step = 1;; ++step) {
            SCOPED_TRACE("killed after step " + std::to_string(step));
            ASSERT_LT(step, 200) << "the save never ends";
            const fs::path killed = base / ("killed" + std::to_string(step));
            fs::copy(start, killed, fs::copy_options::recursive);
            int status = RunHost(program, killed, step);
            if (status == 0) {
                EXPECT_EQ(StateOf(killed), after);
                break;
            }
            ASSERT_EQ(status, sim::machine::kKilledAtStepStatus);
            const std::string state = StateOf(killed);
            EXPECT_TRUE(state == before || state == after) << state;
            olds += state == before;
            news += state == after;
            EXPECT_EQ(Leftovers(killed), std::vector<std::string>{});
            fs::remove_all(killed);
        }
        // Both sides of the switch were tried.
        EXPECT_GT(olds, 1);
        EXPECT_GT(news, 1);
    }

    fs::path base;
};

TEST_F(MachineStore, ABoardRunKilledAtAnyStepOfItsFirstSaveLoadsAsOldOrNew) {
    fs::create_directories(base / "empty");
    KillAtEveryStep(kLumivex, base / "empty");
}

TEST_F(MachineStore, AnUninstallerRunKilledAtAnyStepOfItsSaveLoadsAsOldOrNew) {
    const fs::path used = base / "used";
    ASSERT_EQ(RunHost(kLumivex, used), 0);
    KillAtEveryStep(kUninstaller, used);
}

// Both programs started at once on one folder, round after round: each run
// is kept, whichever goes first.
TEST_F(MachineStore, TwoProgramsAtOnceKeepBothRuns) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path folder = base / ("round" + std::to_string(round));
        fs::create_directories(folder);
        pid_t first = Start(round % 2 == 0 ? kLumivex : kUninstaller, folder, 0);
        pid_t second = Start(round % 2 == 0 ? kUninstaller : kLumivex, folder, 0);
        EXPECT_EQ(Wait(first), 0);
        EXPECT_EQ(Wait(second), 0);
        StateOf(folder);
        // The board run's correction...
        EXPECT_EQ(sim::registry::GetString("Software\\Veridane\\Corvantis", "GAMMA_PalBrightCtrls"),
                  "20 0 0");
        // ...and the uninstaller's removal.
        EXPECT_FALSE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\zorb16qk.drv"));
        EXPECT_FALSE(sim::registry::KeyExists(
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorbital Kelvane"));
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    }
}

} // namespace
