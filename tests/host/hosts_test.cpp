// The built hosts as a user starts them: options and session files are
// checked before anything runs, a refused or stopped run leaves the machine
// folder as it was, and the default session reads the same on a kept machine.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string ShellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

class Hosts : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("hosts_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        machine = (dir / "machine").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a built host with these arguments, standard input empty.
    Result Run(const std::string& program, const std::vector<std::string>& args) {
        std::string command = "cd " + ShellQuoted(dir.string()) + " && env -u LUMIVEX_MACHINE " +
                              ShellQuoted(std::string(LUMIVEX_BINARY_DIR) + "/" + program);
        for (const std::string& arg : args) {
            command += " " + ShellQuoted(arg);
        }
        fs::path out = dir / "stdout.txt";
        fs::path err = dir / "stderr.txt";
        command += " </dev/null >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
        int raw = std::system(command.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        r.out = ReadText(out);
        r.err = ReadText(err);
        return r;
    }

    std::string WriteSession(const std::string& text) {
        fs::path path = dir / "my.session";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Every file of the machine folder with its bytes.
    std::map<std::string, std::string> Folder() {
        std::map<std::string, std::string> files;
        if (!fs::exists(machine)) {
            return files;
        }
        for (const auto& entry : fs::recursive_directory_iterator(machine)) {
            if (entry.is_regular_file()) {
                files[entry.path().lexically_relative(machine).string()] = ReadText(entry.path());
            }
        }
        return files;
    }

    fs::path dir;
    std::string machine;
};

TEST_F(Hosts, HelpPrintsTheUsageAndExitsZeroWithoutRunning) {
    fs::create_directories(machine);
    for (const char* program : {"lumivex", "uninstaller"}) {
        SCOPED_TRACE(program);
        Result r = Run(program, {"--machine", machine, "--help"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("usage: ") + program, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(fs::is_empty(machine)) << "nothing ran, nothing was saved";
    }
}

TEST_F(Hosts, ABadOptionNamesItselfAndExitsTwoBeforeAnythingRuns) {
    fs::create_directories(machine);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* named;
    };
    const Case cases[] = {
        {"lumivex", {"--bpp", "abc"}, "--bpp abc: expected a depth"},
        {"lumivex", {"--bpp", "0"}, "--bpp 0: expected a depth"},
        {"lumivex", {"--bpp", "-1"}, "--bpp -1: expected a depth"},
        {"lumivex", {"--bpp", "256"}, "--bpp 256: expected a depth"},
        {"lumivex", {"--bpp", "4294967312"}, "--bpp 4294967312: expected a depth"},
        {"lumivex", {"--lang", "99999"}, "--lang 99999: expected a language id"},
        {"lumivex", {"--bpp"}, "--bpp needs a value"},
        {"lumivex", {"--frobnicate"}, "unknown option \"--frobnicate\""},
        {"uninstaller", {"x"}, "unknown option \"x\""},
        {"uninstaller", {"--silent"}, "unknown option \"--silent\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = {"--machine", machine};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Run(c.program, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string(c.program) + ": " + c.named, 0), 0u) << r.err;
        EXPECT_TRUE(fs::is_empty(machine));
    }
}

TEST_F(Hosts, ABadSessionLineStopsTheRunBeforeTheMachineIsTouched) {
    // A kept machine, saved by a first run, and an empty folder.
    ASSERT_EQ(Run("lumivex", {"--machine", machine}).status, 0);
    const std::map<std::string, std::string> kept = Folder();
    ASSERT_FALSE(kept.empty());
    std::string empty = (dir / "empty").string();
    fs::create_directories(empty);

    std::string session = WriteSession("# fine so far\ntray lbuttondown\nmenu desktop\n"
                                       "scroll red sideways\nquit\n");
    for (const std::string& folder : {machine, empty}) {
        Result r = Run("lumivex", {"--machine", folder, "--session", session});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "lumivex: " + session +
                             ": line 4: expected a scroll code (lineleft, lineright, pageleft, "
                             "pageright, thumbposition, thumbtrack, left, right or endscroll) or "
                             "a number 0..65535, not \"scroll red sideways\"\n");
    }
    EXPECT_EQ(Folder(), kept);
    EXPECT_TRUE(fs::is_empty(empty));

    Result missing = Run("lumivex", {"--session", (dir / "none.session").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "lumivex: " + (dir / "none.session").string() + ": no such file\n");
}

TEST_F(Hosts, AnActionThatCannotRunStopsTheSessionUnsaved) {
    ASSERT_EQ(Run("lumivex", {"--machine", machine}).status, 0);
    const std::map<std::string, std::string> kept = Folder();
    struct Case {
        const char* session;
        const char* stderrHas;
    };
    const Case cases[] = {
        // The dialog is not open yet: the click has nothing to land on.
        {"tray lbuttondown\npress ok\nquit\n",
         "line 2 (press ok): PressButton(1) cannot run: it needs a modal dialog"},
        // The session ends while the dialog waits for the user.
        {"tray lbuttondown\nmenu desktop\ncheck onoff\n",
         "has nothing left to dispatch and the scripted user has no action left"},
        // A message box nobody answers, at 8 bits per pixel.
        {"display 8\ntray lbuttondown\nmenu video\npress ok\n",
         "line 4 (press ok): PressButton(1) cannot run: it needs a modal dialog, but the "
         "innermost modal loop is MessageBox's modal loop of the box \"Lumivex\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        Result r = Run("lumivex", {"--machine", machine, "--session", WriteSession(c.session)});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err.rfind("lumivex: the session stopped: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the machine folder " + machine + " was not saved"), std::string::npos)
            << r.err;
        EXPECT_EQ(Folder(), kept);
    }
    // An answer the box has no button for stops the run as well, and what was
    // printed before it is kept.
    Result answer = Run("lumivex", {"--machine", machine, "--session",
                                    WriteSession("display 8\ntray lbuttondown\nmenu desktop\n"
                                                 "answer cancel\nquit\n")});
    EXPECT_EQ(answer.status, 3);
    EXPECT_NE(answer.out.find("message box \"Lumivex\", exclamation mark:\n"), std::string::npos)
        << answer.out;
    EXPECT_NE(answer.err.find("line 4 (answer cancel)"), std::string::npos) << answer.err;
    EXPECT_EQ(Folder(), kept);
    // Lines after the program has ended never run: that is a stop, too.
    Result r = Run("lumivex", {"--machine", machine, "--session", WriteSession("quit\nwait\n")});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(Folder(), kept);
}

// The default session sets states instead of toggling them, so a second run
// on the same machine shows and stores what the first did.
TEST_F(Hosts, TheDefaultSessionReadsTheSameOnASecondRunOfAKeptMachine) {
    Result first = Run("lumivex", {"--machine", machine, "--pictures", "pics"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::map<std::string, std::string> afterFirst = Folder();
    Result second = Run("lumivex", {"--machine", machine, "--pictures", "pics"});
    ASSERT_EQ(second.status, 0) << second.err;

    EXPECT_NE(first.out.find("pictures go to pics\n"), std::string::npos);
    const std::string from = "dialog \"Desktop Gamma Correction\" (switched on";
    ASSERT_NE(first.out.find(from), std::string::npos) << first.out;
    ASSERT_NE(second.out.find(from), std::string::npos) << second.out;
    EXPECT_EQ(second.out.substr(second.out.find(from)), first.out.substr(first.out.find(from)));
    EXPECT_NE(second.out.find("(switched on, red brightened by 20):\n  [x] ON/OFF\n"),
              std::string::npos);
    EXPECT_NE(second.out.find("  R scroll   20  box \"20\"\n"), std::string::npos);
    EXPECT_EQ(Folder(), afterFirst);
    // What the default session promises to show.
    for (const char* shown :
         {"dialog \"Desktop Gamma Correction\"", "dialog \"Video Chroma Correction\"",
          "lock button: a closed padlock", "(o) Contrast", "> display 32 1024x768",
          "> press cancel", "> press ok", "message box \"Lumivex\"",
          "dialog \"About Gamma Correction Utility\""}) {
        EXPECT_NE(first.out.find(shown), std::string::npos) << shown;
    }
}

// The uninstaller takes the previous board's left-over; lumivex then still
// finds its own board and corrects it.
TEST_F(Hosts, TheUninstallerRunsOnlyWithTheProgramsCommandLineAfterTheMarker) {
    ASSERT_EQ(Run("lumivex", {"--machine", machine, "--session", WriteSession("quit\n")}).status,
              0);
    const std::map<std::string, std::string> kept = Folder();
    ASSERT_EQ(kept.count("drive_c/WINDOWS/SYSTEM/zorb16qk.drv"), 1u);

    Result refused = Run("uninstaller", {"--machine", machine, "s"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(Folder(), kept);

    Result silent = Run("uninstaller", {"--machine", machine, "--", "s"});
    EXPECT_EQ(silent.status, 0) << silent.err;
    EXPECT_NE(silent.out.find("deleted: DeleteFile C:\\WINDOWS\\SYSTEM\\zorb16qk.drv"),
              std::string::npos)
        << silent.out;
    EXPECT_EQ(Folder().count("drive_c/WINDOWS/SYSTEM/zorb16qk.drv"), 0u);
    EXPECT_EQ(Folder().count("drive_c/WINDOWS/SYSTEM/VOLDRA.DRV"), 1u);

    Result after = Run("lumivex", {"--machine", machine});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.out.find("the desktop goes through the 32-entry palette"), std::string::npos)
        << after.out;
}

} // namespace
