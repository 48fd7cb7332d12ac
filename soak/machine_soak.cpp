// The machine folder's soak run (scripts/soak.sh): round after round, the
// built programs run on machine folders and are killed at a random instant,
// run two at once, or meet an injected I/O error; after each round the folder
// is opened as the next start opens it and must hold the old or the new state,
// every run that ended well must have its change kept, and nothing of a run's
// own may be left in it.
//
//   machine_soak ROUNDS [SEED]
//
// Prints the figures at the end; exits 1 when a round broke a promise.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/sim/faults.h"
#include "platform/sim/machine.h"
#include "platform/win32.h"
#include "tests/support/machine_state.h"

namespace fs = std::filesystem;

namespace {

const std::string kLumivex = std::string(LUMIVEX_BINARY_DIR) + "/lumivex";
const std::string kUninstaller = std::string(LUMIVEX_BINARY_DIR) + "/uninstaller";

// lumivex's run: the desktop correction on, red brightened by 20, OK.
const char* const kBrightenRed = "tray lbuttondown\nmenu desktop\ncheck onoff\nuncheck lock\n"
                                 "replace red 20\npress ok\nquit\n";

fs::path g_base;

// Starts a program on the folder; faults go into its environment.
pid_t Start(const std::string& program, const fs::path& folder, const std::string& faults) {
    const std::string session = (g_base / "brighten.session").string();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        unsetenv("LUMIVEX_MACHINE");
        if (!faults.empty()) {
            setenv(sim::faults::kVariable, faults.c_str(), 1);
        }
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

// The exit status, or 128 + the signal that ended it.
int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunOnce(const std::string& program, const fs::path& folder, const std::string& faults = "") {
    return Wait(Start(program, folder, faults));
}

// Files of a save's own: its journal and temporary files.
bool HoldsTraces(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.find(".machine-tmp") != std::string::npos || name == "save.journal") {
            return true;
        }
    }
    return false;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove_all(to, ec);
    if (fs::exists(from)) {
        fs::copy(from, to, fs::copy_options::recursive);
    }
}

// One program's run from a start: where it starts, the state it ends with,
// how many calls on the folder it makes, and how long it takes.
struct Single {
    std::string program;
    fs::path start;
    std::string before;
    std::string after;
    long calls = 0;
    long micros = 0;
};

long Now() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

// The smallest N at which "any#N=kill" no longer kills: the run's call count.
long CountCalls(const Single& s) {
    const fs::path run = g_base / "count";
    long low = 1;
    long high = 1;
    for (;;) {
        CopyFolder(s.start, run);
        if (RunOnce(s.program, run, "any#" + std::to_string(high) + "=kill") == 0) {
            break;
        }
        low = high;
        high *= 2;
    }
    while (low + 1 < high) {
        long mid = (low + high) / 2;
        CopyFolder(s.start, run);
        if (RunOnce(s.program, run, "any#" + std::to_string(mid) + "=kill") == 0) {
            high = mid;
        } else {
            low = mid;
        }
    }
    return low;
}

struct Figures {
    long rounds = 0;
    long kills = 0;
    long killsDuringSave = 0;
    long concurrent = 0;
    long errors = 0;
    long errorsRefused = 0;
    long neither = 0;
    long lost = 0;
    long leftBehind = 0;
    long unexpectedStatus = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: machine_soak ROUNDS [SEED]\n");
        return 2;
    }
    const long rounds = std::strtol(argv[1], nullptr, 10);
    const unsigned long long seed =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10) : static_cast<unsigned long long>(Now());
    std::mt19937_64 random(seed);
    auto pick = [&](long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random);
    };

    // A memory file system where there is one: a round then takes milliseconds.
    const char* tmp = std::getenv("TMPDIR");
    fs::path root = fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0
                        ? fs::path("/dev/shm")
                        : fs::path(tmp != nullptr ? tmp : "/tmp");
    g_base = root / ("lumivex-soak." + std::to_string(getpid()));
    fs::remove_all(g_base);
    fs::create_directories(g_base);
    std::ofstream(g_base / "brighten.session") << kBrightenRed;

    // The starts and the states each run and each pair of runs ends with.
    const fs::path missing = g_base / "start-missing";
    const fs::path empty = g_base / "start-empty";
    fs::create_directories(empty);
    const fs::path corrected = g_base / "start-corrected";
    const fs::path uninstalled = g_base / "start-uninstalled";
    if (RunOnce(kLumivex, corrected) != 0 || RunOnce(kUninstaller, uninstalled) != 0) {
        std::fprintf(stderr, "machine_soak: the programs do not run\n");
        return 2;
    }
    std::vector<Single> singles = {
        {kLumivex, missing, "", "", 0, 0},
        {kUninstaller, empty, "", "", 0, 0},
        {kLumivex, uninstalled, "", "", 0, 0},
        {kUninstaller, corrected, "", "", 0, 0},
    };
    for (Single& s : singles) {
        const fs::path run = g_base / "reference";
        CopyFolder(s.start, run);
        s.before = MachineStateOf(run);
        CopyFolder(s.start, run);
        long started = Now();
        RunOnce(s.program, run);
        s.micros = Now() - started;
        s.after = MachineStateOf(run);
        s.calls = CountCalls(s);
    }
    // Both programs on a folder not yet there: either order of their runs.
    const std::string none = singles[0].before;
    const std::string onlyLumivex = singles[0].after;
    const std::string onlyUninstaller = singles[1].after;
    std::string both[2];
    {
        const fs::path run = g_base / "reference";
        CopyFolder(corrected, run);
        RunOnce(kUninstaller, run);
        both[0] = MachineStateOf(run);
        CopyFolder(uninstalled, run);
        RunOnce(kLumivex, run);
        both[1] = MachineStateOf(run);
    }
    std::printf("seed %llu; calls on the folder per run: lumivex %ld (a new folder) and %ld, "
                "uninstaller %ld (a new folder) and %ld\n",
                seed, singles[0].calls, singles[2].calls, singles[1].calls, singles[3].calls);

    const char* const kErrors[] = {"EIO", "ENOSPC", "EACCES", "EPERM", "EROFS", "EDQUOT"};
    const char* const kCalls[] = {"create", "write", "fsync", "rename", "unlink",
                                  "link",   "mkdir", "stat",  "read",   "list"};
    Figures f;
    const fs::path run = g_base / "run";
    for (long round = 0; round < rounds; ++round) {
        ++f.rounds;
        const int kind = static_cast<int>(pick(0, 3));
        if (kind < 3) {
            Single& s = singles[pick(0, static_cast<long>(singles.size()) - 1)];
            CopyFolder(s.start, run);
            std::string faults;
            int status = 0;
            if (kind == 0) {
                // A kill between two calls of the run, any two.
                faults = "any#" + std::to_string(pick(1, s.calls)) + "=kill";
                status = RunOnce(s.program, run, faults);
            } else if (kind == 1) {
                // A kill at a random instant of the run's time.
                pid_t pid = Start(s.program, run, "");
                usleep(static_cast<useconds_t>(pick(0, s.micros)));
                kill(pid, SIGKILL);
                status = Wait(pid);
            } else {
                // An error of one call, or of every call of one kind (a full disk).
                const char* error = kErrors[pick(0, 5)];
                faults = pick(0, 9) == 0 ? std::string(kCalls[pick(0, 9)]) + "=" + error
                                         : "any#" + std::to_string(pick(1, s.calls)) + "=" + error;
                status = RunOnce(s.program, run, faults);
                ++f.errors;
            }
            const bool killed = status == sim::faults::kKilledStatus || status == 128 + SIGKILL;
            const bool traces = fs::exists(run) && HoldsTraces(run);
            const std::string state = MachineStateOf(run);
            if (state != s.before && state != s.after) {
                ++f.neither;
                std::printf("round %ld: %s %s (status %d): neither old nor new\n", round,
                            s.program.c_str(), faults.c_str(), status);
            }
            if (killed) {
                ++f.kills;
                f.killsDuringSave += traces || state == s.after;
            } else if (status == 0) {
                if (state != s.after) {
                    ++f.lost;
                    std::printf("round %ld: %s %s ended well but its change is lost\n", round,
                                s.program.c_str(), faults.c_str());
                }
            } else if ((status == 2 || status == 3) && kind == 2) {
                // Refused (2), or the session stopped unsaved (3: the error hit
                // the code-page converter): the folder as it was.
                ++f.errorsRefused;
                if (state != s.before) {
                    ++f.neither;
                    std::printf("round %ld: %s %s stopped but did not keep the old state\n", round,
                                s.program.c_str(), faults.c_str());
                }
            } else {
                ++f.unexpectedStatus;
                std::printf("round %ld: %s %s: status %d\n", round, s.program.c_str(),
                            faults.c_str(), status);
            }
            if (HoldsTraces(run)) {
                ++f.leftBehind;
                std::printf("round %ld: files of a run left behind\n", round);
            }
        } else {
            // Both programs at once on a folder not yet there, one of them
            // perhaps killed or failing at a random call.
            ++f.concurrent;
            CopyFolder(pick(0, 1) == 0 ? missing : empty, run);
            std::string faults[2];
            const int hurt = static_cast<int>(pick(0, 3));
            if (hurt < 2) {
                faults[hurt] = "any#" + std::to_string(pick(1, singles[hurt].calls)) +
                               (pick(0, 1) == 0 ? "=kill" : "=EIO");
            }
            pid_t lumivex = Start(kLumivex, run, faults[0]);
            pid_t uninstaller = Start(kUninstaller, run, faults[1]);
            const int statuses[2] = {Wait(lumivex), Wait(uninstaller)};
            const bool traces = HoldsTraces(run);
            const std::string state = MachineStateOf(run);
            const bool hasLumivex = state == onlyLumivex || state == both[0] || state == both[1];
            const bool hasUninstaller =
                state == onlyUninstaller || state == both[0] || state == both[1];
            if (!hasLumivex && !hasUninstaller && state != none) {
                ++f.neither;
                std::printf("round %ld: two at once (%s|%s, status %d %d): neither old nor new\n",
                            round, faults[0].c_str(), faults[1].c_str(), statuses[0], statuses[1]);
            }
            for (int i = 0; i < 2; ++i) {
                const bool has = i == 0 ? hasLumivex : hasUninstaller;
                if (statuses[i] == 0 && !has) {
                    ++f.lost;
                    std::printf("round %ld: two at once (%s|%s): %s ended well, its change lost\n",
                                round, faults[0].c_str(), faults[1].c_str(),
                                i == 0 ? "lumivex" : "the uninstaller");
                }
                if (statuses[i] == sim::faults::kKilledStatus) {
                    ++f.kills;
                    f.killsDuringSave += traces;
                } else if (statuses[i] != 0 && statuses[i] != 2 &&
                           !(statuses[i] == 3 && !faults[i].empty())) {
                    ++f.unexpectedStatus;
                    std::printf("round %ld: two at once: status %d\n", round, statuses[i]);
                }
            }
            if (HoldsTraces(run)) {
                ++f.leftBehind;
                std::printf("round %ld: files of a run left behind\n", round);
            }
        }
    }
    fs::remove_all(g_base);

    std::printf("rounds: %ld\n", f.rounds);
    std::printf("kills: %ld, of them during a save: %ld\n", f.kills, f.killsDuringSave);
    std::printf("two programs at once: %ld\n", f.concurrent);
    std::printf("injected I/O errors: %ld, of them refused or stopped unsaved: %ld\n", f.errors,
                f.errorsRefused);
    std::printf("folders neither old nor new: %ld\n", f.neither);
    std::printf("lost updates: %ld\n", f.lost);
    std::printf("folders holding files of a run after the next start: %ld\n", f.leftBehind);
    std::printf("unexpected exit statuses: %ld\n", f.unexpectedStatus);
    return f.neither + f.lost + f.leftBehind + f.unexpectedStatus == 0 ? 0 : 1;
}
