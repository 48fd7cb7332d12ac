// The machine folder as the programs' store, tried with the programs
// themselves: a save killed after any of its steps leaves a folder that loads
// as the old or the new state, with nothing of the interrupted save left, and
// two programs on one folder at once lose nothing of each other's run.
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sim/faults.h"
#include "platform/sim/machine.h"
#include "platform/win32.h"
#include "tests/support/machine_state.h"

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

// Starts a host on the folder, its output discarded (its error output kept
// in FOLDER.err); killAfter > 0 ends its save after that step, faults are
// the simulator's injected faults (LUMIVEX_SIM_FAULTS) for the run.
pid_t Start(const std::string& program, const fs::path& folder, long killAfter,
            const std::string& faults = "") {
    const std::string session = folder.string() + ".session";
    if (program == kLumivex) {
        std::ofstream(session) << kBrightenRed;
    }
    const std::string errors = folder.string() + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(err >= 0 ? err : null, STDERR_FILENO);
        unsetenv("LUMIVEX_MACHINE");
        if (killAfter > 0) {
            setenv(sim::machine::kKillAfterStepVariable, std::to_string(killAfter).c_str(), 1);
        }
        if (!faults.empty()) {
            setenv(sim::faults::kVariable, faults.c_str(), 1);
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

int RunHost(const std::string& program, const fs::path& folder, long killAfter = 0,
            const std::string& faults = "") {
    return Wait(Start(program, folder, killAfter, faults));
}

std::string ErrorsOf(const fs::path& folder) {
    std::ifstream in(folder.string() + ".err", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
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

class MachineStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // A memory file system where there is one: the tests run hundreds of
        // saves, and their flushes to a disk would take most of the time.
        const fs::path memory = "/dev/shm";
        base = (fs::is_directory(memory) && access(memory.c_str(), W_OK) == 0
                    ? memory
                    : fs::temp_directory_path()) /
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
        const std::string before = MachineStateOf(start);
        const fs::path whole = base / "whole";
        fs::copy(start, whole, fs::copy_options::recursive);
        ASSERT_EQ(RunHost(program, whole), 0);
        ASSERT_TRUE(Leftovers(whole).empty());
        const std::string after = MachineStateOf(whole);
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
                EXPECT_EQ(MachineStateOf(killed), after);
                break;
            }
            ASSERT_EQ(status, sim::machine::kKilledAtStepStatus);
            const std::string state = MachineStateOf(killed);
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

    // Runs the program from a copy of start with rule(N) injected, for N = 1,
    // 2, ... until three runs in a row end by themselves (status 0: the Nth
    // call is past the run's last, or one the run may lose, as the removal of
    // a file of its own after the save). Each run ends with the new state, or
    // stops with the old one (status 2, saying why) or is killed (either
    // state); the next start finds nothing of the run's own in the folder.
    // Counts the runs that ended with the old and with the new state.
    void EveryCall(const std::string& program, const fs::path& start,
                   const std::function<std::string(long)>& rule, int* olds, int* news) {
        const std::string before = MachineStateOf(start);
        const fs::path whole = base / "whole";
        fs::remove_all(whole);
        fs::copy(start, whole, fs::copy_options::recursive);
        ASSERT_EQ(RunHost(program, whole), 0);
        const std::string after = MachineStateOf(whole);
        ASSERT_TRUE(before != after) << "the run changes nothing";
        int clean = 0;
        for (long n = 1; clean < 3; ++n) {
            SCOPED_TRACE(rule(n));
            ASSERT_LT(n, 600) << "the run never ends";
            const fs::path run = base / "run";
            fs::remove_all(run);
            fs::copy(start, run, fs::copy_options::recursive);
            const int status = RunHost(program, run, 0, rule(n));
            const std::string state = MachineStateOf(run);
            clean = status == 0 ? clean + 1 : 0;
            if (status == 0) {
                EXPECT_TRUE(state == after) << "ended by itself, but not with the new state";
            } else if (status == 2) {
                EXPECT_TRUE(state == before)
                    << "stopped, but not with the old state: " << ErrorsOf(run);
                EXPECT_NE(ErrorsOf(run).find("the machine"), std::string::npos) << ErrorsOf(run);
            } else {
                ASSERT_EQ(status, sim::faults::kKilledStatus) << ErrorsOf(run);
                EXPECT_TRUE(state == before || state == after) << "killed: neither old nor new";
            }
            *olds += state == before;
            *news += state == after;
            EXPECT_EQ(Leftovers(run), std::vector<std::string>{});
        }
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
        MachineStateOf(folder);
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

// A kill at any instant of a run, between any two of its calls on the
// folder (the start-up's check that the folder can be written, its recovery,
// the load, every step of the save): the folder is the old or the new state
// and holds nothing of the killed run. A kill right after the start-up's
// probe used to leave the probe, and a new folder holding it was then refused
// for good ("registry.reg: missing").
TEST_F(MachineStore, ARunKilledAtAnyCallLoadsAsOldOrNewAndLeavesNothingOfItsOwn) {
    fs::create_directories(base / "empty");
    const fs::path used = base / "used";
    ASSERT_EQ(RunHost(kLumivex, used), 0);
    for (const auto& [program, start] :
         {std::pair{kLumivex, base / "empty"}, std::pair{kUninstaller, used}}) {
        SCOPED_TRACE(program);
        int olds = 0;
        int news = 0;
        EveryCall(
            program, start, [](long n) { return "any#" + std::to_string(n) + "=kill"; }, &olds,
            &news);
        EXPECT_GT(olds, 1);
        EXPECT_GT(news, 1);
    }
}

// The start-up's probe of a folder that cannot make a file without a name:
// a named one, which a kill or a failed removal must not leave for good.
TEST_F(MachineStore, AProbeLeftByAStoppedStartIsRemovedByTheNext) {
    const struct {
        const char* faults;
        int status;
        const char* says;
    } cases[] = {
        {"create#1=kill", sim::faults::kKilledStatus, ""},
        {"create#1=EOPNOTSUPP,create#2=kill", sim::faults::kKilledStatus, ""},
        {"create#1=EOPNOTSUPP,unlink#1=EIO", 2,
         "the probe of the folder cannot be removed (Input/output error)"},
    };
    const fs::path whole = base / "whole";
    ASSERT_EQ(RunHost(kLumivex, whole), 0);
    const std::string after = MachineStateOf(whole);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        const fs::path folder = base / "new";
        fs::remove_all(folder);
        EXPECT_EQ(RunHost(kLumivex, folder, 0, c.faults), c.status);
        EXPECT_NE(ErrorsOf(folder).find(c.says), std::string::npos) << ErrorsOf(folder);
        EXPECT_EQ(RunHost(kLumivex, folder), 0) << ErrorsOf(folder);
        EXPECT_EQ(MachineStateOf(folder), after);
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    }
}

// An error of any single call on the folder: the run saves its state whole,
// or stops with status 2 and the reason, the folder as it was. A failed
// removal used to be ignored (status 0, the file still there), and one failed
// look at the folder at the start made the run save the fresh default
// machine over the user's.
TEST_F(MachineStore, AnErrorOfAnyCallSavesAllOrLeavesTheOldState) {
    const fs::path used = base / "used";
    ASSERT_EQ(RunHost(kLumivex, used), 0);
    const fs::path uninstalled = base / "uninstalled";
    ASSERT_EQ(RunHost(kUninstaller, uninstalled), 0);
    const fs::path fresh = base / "fresh";
    fs::create_directories(fresh);
    const struct {
        std::string program;
        fs::path start;
        std::vector<std::string> calls;
        const char* error;
    } cases[] = {
        {kUninstaller,
         used,
         {"stat", "open", "read", "create", "write", "fsync", "link", "rename", "unlink", "list"},
         "EIO"},
        {kUninstaller, used, {"create", "write"}, "ENOSPC"},
        // As an immutable file answers.
        {kUninstaller, used, {"unlink", "rename"}, "EPERM"},
        {kLumivex, uninstalled, {"stat", "list", "open", "read"}, "EIO"},
        {kLumivex, fresh, {"mkdir", "create", "write", "fsync", "rename"}, "EIO"},
    };
    for (const auto& c : cases) {
        for (const std::string& call : c.calls) {
            SCOPED_TRACE(c.program + " " + call + "=" + c.error);
            int olds = 0;
            int news = 0;
            EveryCall(
                c.program, c.start,
                [&](long n) { return call + "#" + std::to_string(n) + "=" + c.error; }, &olds,
                &news);
            EXPECT_GT(olds, 0) << "the call was never made";
        }
    }
}

// Two programs started at once on a folder that is not there yet: each
// makes it or finds it made, and both runs are kept. The loser of the race
// to make it used to stop with "cannot be created: Success".
TEST_F(MachineStore, TwoProgramsAtOnceOnAFolderNotYetThereBothRun) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path folder = base / ("round" + std::to_string(round)) / "machine";
        fs::create_directories(folder.parent_path());
        pid_t first = Start(kLumivex, folder, 0);
        pid_t second = Start(kUninstaller, folder, 0);
        EXPECT_EQ(Wait(first), 0);
        EXPECT_EQ(Wait(second), 0);
        MachineStateOf(folder);
        EXPECT_EQ(sim::registry::GetString("Software\\Veridane\\Corvantis", "GAMMA_PalBrightCtrls"),
                  "20 0 0");
        EXPECT_FALSE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\zorb16qk.drv"));
    }
}

// A committed save interrupted, and a folder on the way of its removals then
// replaced by a link: the next start refuses to finish it through the link,
// says so, and leaves both the link and what it leads to as they are.
TEST_F(MachineStore, AnInterruptedSaveIsNeverFinishedThroughALink) {
    const fs::path folder = base / "used";
    ASSERT_EQ(RunHost(kLumivex, folder), 0);
    // The uninstaller's second rename is the journal's switch to committed.
    ASSERT_EQ(RunHost(kUninstaller, folder, 0, "rename#2=kill"), sim::faults::kKilledStatus);
    ASSERT_TRUE(fs::exists(folder / "save.journal"));
    const fs::path outside = base / "outside";
    fs::copy(folder / "drive_c" / "WINDOWS", outside, fs::copy_options::recursive);
    fs::remove_all(folder / "drive_c" / "WINDOWS");
    fs::create_directory_symlink(outside, folder / "drive_c" / "WINDOWS");
    const size_t outsideFiles = std::distance(fs::recursive_directory_iterator(outside),
                                              fs::recursive_directory_iterator());

    auto files = [](const fs::path& where) {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(where)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                out[entry.path().filename().string()] = bytes.str();
            }
        }
        return out;
    };
    const std::map<std::string, std::string> before = files(folder);

    std::string error;
    EXPECT_FALSE(sim::machine::Open(folder.string(), &error));
    EXPECT_NE(error.find("drive_c/WINDOWS: a symbolic link"), std::string::npos) << error;
    // Neither finished nor undone in part: the record and the files as they were.
    EXPECT_EQ(files(folder), before);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(outside),
                            fs::recursive_directory_iterator()),
              static_cast<std::ptrdiff_t>(outsideFiles));
    EXPECT_TRUE(fs::is_symlink(folder / "drive_c" / "WINDOWS"));
    EXPECT_TRUE(fs::exists(outside / "SYSTEM" / "zorb16qk.drv"));
}

// When the system's code-page converter cannot be opened, lumivex stops with
// the reason (status 3) instead of dying on an uncaught exception, and the
// machine folder is not saved.
TEST_F(MachineStore, AConverterThatCannotBeOpenedStopsLumivexWithAReason) {
    const fs::path folder = base / "used";
    ASSERT_EQ(RunHost(kLumivex, folder), 0);
    const std::string before = MachineStateOf(folder);
    EXPECT_EQ(RunHost(kLumivex, folder, 0, "iconv_open=ENOENT"), 3);
    EXPECT_NE(ErrorsOf(folder).find("the system's converter for code page 1252 cannot be "
                                    "opened (No such file or directory)"),
              std::string::npos)
        << ErrorsOf(folder);
    EXPECT_NE(ErrorsOf(folder).find("was not saved"), std::string::npos) << ErrorsOf(folder);
    EXPECT_EQ(MachineStateOf(folder), before);
}

} // namespace
