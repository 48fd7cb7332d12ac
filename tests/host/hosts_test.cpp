// The built hosts as a user starts them: options and session files are
// checked before anything runs, a refused or stopped run leaves the machine
// folder as it was, and the default session reads the same on a kept machine.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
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

    // Runs a built host in the test's folder with these arguments and this
    // standard input (through a pipe), $LUMIVEX_MACHINE set to `machineVariable`
    // or unset.
    Result Run(const std::string& program, const std::vector<std::string>& args,
               const std::string& input = "", const std::string& machineVariable = "") {
        fs::path in = dir / "stdin.txt";
        std::ofstream(in, std::ios::binary) << input;
        std::string command =
            "cd " + ShellQuoted(dir.string()) + " && cat " + ShellQuoted(in.string()) +
            " | env -u LUMIVEX_MACHINE " +
            (machineVariable.empty() ? ""
                                     : "LUMIVEX_MACHINE=" + ShellQuoted(machineVariable) + " ") +
            ShellQuoted(std::string(LUMIVEX_BINARY_DIR) + "/" + program);
        for (const std::string& arg : args) {
            command += " " + ShellQuoted(arg);
        }
        fs::path out = dir / "stdout.txt";
        fs::path err = dir / "stderr.txt";
        command += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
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
    // The caller's own folder.
    Result relative = Run("lumivex", {"--session", "my.session"});
    EXPECT_EQ(relative.status, 2);
    EXPECT_EQ(relative.err.rfind("lumivex: my.session: line 4: expected a scroll code", 0), 0u)
        << relative.err;
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "lumivex: " + (dir / "none.session").string() + ": no such file\n");
}

// A session that cannot go on stops with status 3 and names its line in the
// session's own words; what it printed before is kept, the kept machine is not
// saved, and a folder the run made for the machine goes again.
TEST_F(Hosts, EveryStopNamesItsLineAndWhatIsOnTheScreen) {
    ASSERT_EQ(Run("lumivex", {"--machine", machine}).status, 0);
    const std::map<std::string, std::string> kept = Folder();
    const std::string menuHint = "choose an item with menu desktop, menu video or menu about, or "
                                 "close it with menu dismiss";
    struct Case {
        const char* session;
        std::string stopped; // after "lumivex: the session stopped "
        const char* lastPrinted;
    };
    const Case cases[] = {
        // The lines run out while something waits for the user.
        {"tray lbuttondown\nmenu desktop\ncheck onoff\n",
         "after its last line, line 3 (check onoff): the dialog \"Desktop Gamma Correction\" is "
         "still open; end it with press ok, press cancel or close, then quit",
         "> check onoff\n"},
        {"display 8\ntray lbuttondown\nmenu video\n",
         "after its last line, line 3 (menu video): the message box \"Lumivex\" is still open; "
         "answer it with answer ok, then quit",
         "  Video Gamma Correction is NOT AVAILABLE in 256 Color Mode.\n"},
        {"tray lbuttondown\n",
         "after its last line, line 1 (tray lbuttondown): the tray menu is still open; " +
             menuHint + ", then quit",
         "> tray lbuttondown\n"},
        {"say done\n",
         "after its last line, line 1 (say done): lumivex still runs; a session ends with quit",
         "done\n"},
        // Lines after quit.
        {"quit\nwait\nsay hi\n",
         "after line 1 (quit): lumivex ended (exit code 0), so line 2 (wait) and the line after it "
         "were not played: quit ends lumivex and must be the last line",
         "lumivex ended with exit code 0\n"},
        // An action that does not fit the screen.
        {"tray lbuttondown\npress ok\nquit\n",
         "at line 2 (press ok): it needs an open dialog, but the tray menu is open (" + menuHint +
             ")",
         "> press ok\n"},
        {"display 8\ntray lbuttondown\nmenu video\npress ok\n",
         "at line 4 (press ok): it needs an open dialog, but the message box \"Lumivex\" is open "
         "(answer it with answer ok)",
         "> press ok\n"},
        {"menu about\nquit\n",
         "at line 1 (menu about): it needs an open menu, but nothing is open: lumivex waits in the "
         "notification area (tray lbuttondown opens its menu)",
         "> menu about\n"},
        {"tray lbuttondown\nanswer ok\n",
         "at line 2 (answer ok): it needs an open message box, but the tray menu is open (" +
             menuHint + ")",
         "> answer ok\n"},
        {"display 8\ntray lbuttondown\nmenu desktop\nanswer cancel\nquit\n",
         "at line 4 (answer cancel): the message box \"Lumivex\" has no Cancel button (its only "
         "button is OK: answer it with answer ok)",
         "> answer cancel\n"},
        {"display 8\ntray lbuttondown\nmenu desktop\nkey tab\n",
         "at line 4 (key tab): the simulated message box takes answer, key enter, key esc and "
         "close, not key tab",
         "> key tab\n"},
        {"tray lbuttondown\nmenu about\npress reset\n",
         "at line 3 (press reset): the dialog \"About Gamma Correction Utility\" has no button "
         "reset",
         "> press reset\n"},
        {"tray lbuttondown\nmenu about\nscroll red left\n",
         "at line 3 (scroll red left): the dialog \"About Gamma Correction Utility\" has no "
         "scroll bar red",
         "> scroll red left\n"},
        {"tray lbuttondown\nmenu 40009\n",
         "at line 2 (menu 40009): the tray menu has no item 40009 (its items: 40001 \"Desktop "
         "Gamma Correction \", 40002 \"Video Chroma Correction \" and 40003 \"About\")",
         "> menu 40009\n"},
    };
    const std::string fresh = (dir / "fresh").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        for (const std::string& folder : {machine, fresh}) {
            Result r = Run("lumivex", {"--machine", folder, "--session", WriteSession(c.session)});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "lumivex: the session stopped " + c.stopped + "\nthe machine folder " +
                                 folder + " was not saved\n");
            const std::string last = c.lastPrinted;
            EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), last.size())), last)
                << r.out;
        }
        EXPECT_EQ(Folder(), kept);
        EXPECT_FALSE(fs::exists(fresh)) << "the stopped run left the folder it made";
    }
}

// Esc and the close box end the colour-depth box, which has only OK, as on
// Windows: the session goes on.
TEST_F(Hosts, EscAndTheCloseBoxEndAnOkOnlyMessageBox) {
    Result r = Run("lumivex", {"--session", WriteSession("display 8\ntray lbuttondown\nmenu "
                                                         "desktop\nkey esc\ntray lbuttondown\n"
                                                         "menu video\nclose\nquit\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  Video Gamma Correction is NOT AVAILABLE in 256 Color Mode.\n> close\n"
                         "> quit\n"),
              std::string::npos)
        << r.out;
}

// Relative folders are the caller's, and every folder is printed whole; the
// header says which machine runs.
TEST_F(Hosts, FoldersAreTheCallersAndTheHeaderSaysWhichMachine) {
    const std::string session = WriteSession("picture shot\nquit\n");
    Result made =
        Run("lumivex", {"--machine", "mym", "--pictures", "pics", "--session", "my.session"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string d = dir.string();
    EXPECT_NE(made.out.find("\nmachine: " + d + "/mym (fresh; saved at the end)\npictures go to " +
                            d + "/pics\n"),
              std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("  wrote " + d + "/pics/shot-"), std::string::npos) << made.out;
    EXPECT_TRUE(fs::exists(dir / "mym" / "registry.reg"));

    Result loaded = Run("lumivex", {"--session", session}, "", "mym");
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("\nmachine: " + d + "/mym (loaded; saved at the end)\n"),
              std::string::npos)
        << loaded.out;
    Result fresh = Run("lumivex", {"--session", session, "--pictures", "pics"});
    EXPECT_NE(fresh.out.find("\nmachine: fresh, not kept\n"), std::string::npos) << fresh.out;
}

// The options are checked before anything runs: a pictures folder that cannot
// take the pictures, and a session that is a folder, are refused with status 2.
// A session comes from any file that can be read, standard input included.
TEST_F(Hosts, OptionsAreCheckedBeforeAnythingRuns) {
    fs::create_directories(machine);
    const std::string session = WriteSession("picture shot\nquit\n");
    std::ofstream((dir / "afile").string()) << "x";
    const std::string d = dir.string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--pictures", "afile"}, "lumivex: --pictures " + d + "/afile: is a file, not a folder\n"},
        {{"--pictures", "afile/x"},
         "lumivex: --pictures " + d + "/afile/x: " + d + "/afile is a file, not a folder\n"},
        {{"--pictures", "/proc/pics"},
         "lumivex: --pictures /proc/pics: cannot be made: /proc/pics: No such file or "
         "directory\n"},
        {{"--pictures", "pics", "--session", d},
         "lumivex: " + d + ": is a folder, not a session file\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--machine", machine, "--session", session};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Run("lumivex", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(fs::is_empty(machine));
    }
    for (const std::string& from : {std::string("-"), std::string("/dev/stdin")}) {
        Result piped = Run("lumivex", {"--session", from}, "say \"from the pipe\"\nquit\n");
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_NE(piped.out.find("from the pipe\n"), std::string::npos) << piped.out;
    }
    Result named = Run("lumivex", {"--session", "-"}, "wait\nquit\n");
    EXPECT_NE(named.out.find(", session standard input\n"), std::string::npos) << named.out;
}

// Languages by name: what the resources have, and the loader's fallback for a
// language they lack; the uninstaller takes a language too.
TEST_F(Hosts, LanguagesAreNamedWithWhatTheyHave) {
    Result list = Run("lumivex", {"--languages"});
    EXPECT_EQ(list.status, 0);
    for (const char* line :
         {"  1033 English (United States): strings, dialogs 103 104 105\n",
          "  1031 German: strings, dialogs 103 104 105\n", "  1049 Russian: strings\n",
          "  1054 Thai: strings\n", "  1028 Chinese (Taiwan): strings\n"}) {
        EXPECT_NE(list.out.find(line), std::string::npos) << list.out;
    }
    const std::string quit = WriteSession("quit\n");
    struct Case {
        const char* language;
        const char* note; // "" for none
    };
    const Case cases[] = {
        {"1034",
         "language 1034 Spanish (traditional sort): lumivex has no texts of its own in it; the "
         "loader falls back to 1033 English (United States)\n"},
        {"9999", "language 9999 (a language without a name here): lumivex has no texts of its own "
                 "in it; the loader falls back to 1033 English (United States)\n"},
        {"1049", "language 1049 Russian: lumivex has no dialogs of its own in it; the loader falls "
                 "back to 1033 English (United States)\n"},
        {"1031", ""},
    };
    for (const Case& c : cases) {
        Result r = Run("lumivex", {"--lang", c.language, "--session", quit});
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t header = r.out.find('\n') + 1;
        EXPECT_EQ(r.out.substr(header, r.out.find("machine:") - header), c.note) << r.out;
    }

    Result german = Run("uninstaller", {"--lang", "1031"}, "n\n");
    EXPECT_NE(german.out.find("[Ardenvale] Sind Sie sicher"), std::string::npos) << german.out;
    EXPECT_EQ(german.out.find("language "), std::string::npos) << german.out;
    Result russian = Run("uninstaller", {"--lang", "1049"}, "n\n");
    EXPECT_NE(russian.out.find("language 1049 Russian: the uninstaller has no texts in it and asks "
                               "in 1033 English (United States)\n[Ardenvale] Do you really"),
              std::string::npos)
        << russian.out;
}

// The uninstaller's questions on the terminal: a bad answer asks again on a line
// of its own, and the end of input answers No, saying so.
TEST_F(Hosts, TheUninstallersPromptAsksAgainAndSaysWhatTheEndOfInputAnswers) {
    const std::string question =
        "[Ardenvale] Do you really want to uninstall your Ardenvale ? (y/n) ";
    Result again = Run("uninstaller", {}, "maybe\n\nn\n");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "machine: fresh, not kept\n" + question +
                             "maybe\nplease answer y (yes) or n (no): \n"
                             "please answer y (yes) or n (no): n\nexit code 0\n");
    Result ended = Run("uninstaller", {}, "");
    EXPECT_EQ(ended.out, "machine: fresh, not kept\n" + question +
                             "\n(end of input: the answer is No)\nexit code 0\n");
}

// The default session sets states instead of toggling them, so a second run
// on the same machine shows and stores what the first did.
TEST_F(Hosts, TheDefaultSessionReadsTheSameOnASecondRunOfAKeptMachine) {
    Result first = Run("lumivex", {"--machine", machine, "--pictures", "pics"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::map<std::string, std::string> afterFirst = Folder();
    Result second = Run("lumivex", {"--machine", machine, "--pictures", "pics"});
    ASSERT_EQ(second.status, 0) << second.err;

    EXPECT_NE(first.out.find("pictures go to " + (dir / "pics").string() + "\n"),
              std::string::npos);
    const std::string from = "dialog \"Desktop Gamma Correction\" (switched on";
    ASSERT_NE(first.out.find(from), std::string::npos) << first.out;
    ASSERT_NE(second.out.find(from), std::string::npos) << second.out;
    // Which file holds a picture depends on which earlier picture of the run
    // showed the same state first: the second run starts corrected, so its
    // first picture already shows what the first run's second one did. The
    // picture lines' file lists are left out of the comparison.
    auto withoutFiles = [](const std::string& text) {
        std::istringstream lines(text);
        std::string line, out;
        while (std::getline(lines, line)) {
            if (line.rfind("  wrote ", 0) != 0 && line.find(" unchanged: ") == std::string::npos) {
                out += line + "\n";
            }
        }
        return out;
    };
    EXPECT_EQ(withoutFiles(second.out.substr(second.out.find(from))),
              withoutFiles(first.out.substr(first.out.find(from))));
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

// A picture that cannot be written, here on a disk that fills up (a file-size
// limit of 24 KiB: the screens fit, the test pictures do not), is named with
// its reason, leaves no file, and the run ends with status 4 once the whole
// session has run.
TEST_F(Hosts, APictureThatCannotBeWrittenSaysWhyAndEndsWithStatus4) {
    fs::path out = dir / "stdout.txt";
    std::string command = "cd " + ShellQuoted(dir.string()) +
                          " && trap '' XFSZ && ulimit -f 24 && exec env -u LUMIVEX_MACHINE " +
                          ShellQuoted(std::string(LUMIVEX_BINARY_DIR) + "/lumivex") +
                          " --pictures pics </dev/null >" + ShellQuoted(out.string()) + " 2>" +
                          ShellQuoted((dir / "stderr.txt").string());
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 4);
    std::string printed = ReadText(out);
    // Printed folders are absolute, whatever the option said.
    std::string pics = (dir / "pics").string();
    EXPECT_NE(
        printed.find("  not written: " + pics + "/after-cancel-desktop.png: File too large\n"),
        std::string::npos)
        << printed;
    EXPECT_NE(printed.find("  wrote " + pics + "/after-ok-screen.png\n"), std::string::npos);
    EXPECT_NE(printed.find("lumivex ended with exit code 0\n"), std::string::npos);
    EXPECT_NE(ReadText(dir / "stderr.txt").find("could not write every file"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "pics" / "after-cancel-desktop.png"));
    for (const auto& entry : fs::directory_iterator(dir / "pics")) {
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path(); // no temporary file
        EXPECT_LE(fs::file_size(entry.path()), 24u * 1024);
    }
}

} // namespace
