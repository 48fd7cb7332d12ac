// Session files as text: every action and observation parses into what it
// says, and a bad line is refused with the file, the line and what was
// expected, before anything runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/session.h"

namespace {

using host::SessionAction;
using Kind = SessionAction::Kind;

std::vector<SessionAction> Parse(const std::string& text) {
    std::vector<SessionAction> actions;
    std::string error;
    EXPECT_TRUE(host::ParseSession(text, "my.session", &actions, &error)) << error;
    return actions;
}

TEST(SessionParse, EveryActionAndObservationReadsAsWritten) {
    struct Case {
        const char* line;
        Kind kind;
        int number;
        int code;
        int position;
        int x;
        int y;
        const char* text;
    };
    const Case cases[] = {
        {"tray lbuttondown", Kind::Tray, 0x201, 0, 0, 0, 0, ""},
        {"tray rbuttondblclk", Kind::Tray, 0x206, 0, 0, 0, 0, ""},
        {"tray 1234", Kind::Tray, 1234, 0, 0, 0, 0, ""},
        {"menu desktop", Kind::Menu, 40001, 0, 0, 0, 0, ""},
        {"menu video", Kind::Menu, 40002, 0, 0, 0, 0, ""},
        {"menu about", Kind::Menu, 40003, 0, 0, 0, 0, ""},
        {"menu 7", Kind::Menu, 7, 0, 0, 0, 0, ""},
        {"menu dismiss", Kind::DismissMenu, 0, 0, 0, 0, 0, ""},
        {"press ok", Kind::Press, 1, 0, 0, 0, 0, ""},
        {"press cancel", Kind::Press, 2, 0, 0, 0, 0, ""},
        {"press reset", Kind::Press, 1013, 0, 0, 0, 0, ""},
        {"press contrast", Kind::Press, 1010, 0, 0, 0, 0, ""},
        {"press 1009", Kind::Press, 1009, 0, 0, 0, 0, ""},
        {"check onoff", Kind::Check, 1004, 0, 0, 0, 0, ""},
        {"uncheck lock", Kind::Uncheck, 1005, 0, 0, 0, 0, ""},
        {"scroll red pageright", Kind::Scroll, 1025, 3, 0, 0, 0, ""},
        {"scroll blue thumbposition -10", Kind::Scroll, 1027, 4, -10, 0, 0, ""},
        {"scroll green thumbtrack 32767", Kind::Scroll, 1026, 5, 32767, 0, 0, ""},
        {"scroll 1026 endscroll", Kind::Scroll, 1026, 8, 0, 0, 0, ""},
        {"scroll red 65535", Kind::Scroll, 1025, 65535, 0, 0, 0, ""},
        {"type red 12", Kind::Type, 1029, 0, 0, 0, 0, "12"},
        {"type green \"-1\\b5\"", Kind::Type, 1030, 0, 0, 0, 0, "-1\b5"},
        {"replace blue \"a \\\"b\\\" \\\\\"", Kind::Replace, 1031, 0, 0, 0, 0, "a \"b\" \\"},
        {"clear red", Kind::Clear, 1029, 0, 0, 0, 0, ""},
        {"key esc", Kind::Key, 0, 0, 0, 0, 0, "esc"},
        {"close", Kind::Close, 0, 0, 0, 0, 0, ""},
        {"answer no", Kind::Answer, 7, 0, 0, 0, 0, ""},
        {"answer ok", Kind::Answer, 1, 0, 0, 0, 0, ""},
        {"pointer -5 700", Kind::Pointer, 0, 0, 0, -5, 700, ""},
        {"display 8", Kind::Display, 8, 0, 0, 0, 0, ""},
        {"display 32 1024x768", Kind::Display, 32, 0, 0, 1024, 768, ""},
        {"panel chroma", Kind::Panel, 1, 0, 0, 0, 0, ""},
        {"quit", Kind::Quit, 0, 0, 0, 0, 0, ""},
        {"wait", Kind::Wait, 0, 0, 0, 0, 0, ""},
        {"show tooltip", Kind::ShowTooltip, 0, 0, 0, 0, 0, ""},
        {"show menu", Kind::ShowMenu, 0, 0, 0, 0, 0, ""},
        {"show dialog", Kind::ShowDialog, 0, 0, 0, 0, 0, ""},
        {"show dialog \"after OK\"", Kind::ShowDialog, 0, 0, 0, 0, 0, "after OK"},
        {"show registry", Kind::ShowRegistry, 0, 0, 0, 0, 0, ""},
        {"show board", Kind::ShowBoard, 0, 0, 0, 0, 0, ""},
        {"picture after-ok_2", Kind::Picture, 0, 0, 0, 0, 0, "after-ok_2"},
        {"say \"== hello  there\"", Kind::Say, 0, 0, 0, 0, 0, "== hello  there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<SessionAction> actions = Parse(std::string("  ") + c.line + "   # note\r\n");
        ASSERT_EQ(actions.size(), 1u);
        const SessionAction& a = actions[0];
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.number, c.number);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.position, c.position);
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.line, 1);
        EXPECT_EQ(a.source, c.line); // without the comment and the blanks around
    }
}

TEST(SessionParse, PanelValuesLinesAndCommentsKeepTheirPlace) {
    std::vector<SessionAction> actions =
        Parse("# a session\n\n   \ttray lbuttondown\n"
              "panel gamma GAMMA_ON/OFF=1 \"GAMMA_PalBrightCtrls=5 -6 7\" X= # the end\n"
              "say \"# not a comment\"\n");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].line, 3);
    EXPECT_EQ(actions[1].line, 4);
    EXPECT_EQ(actions[1].number, 0);
    std::vector<std::pair<std::string, std::string>> values = {
        {"GAMMA_ON/OFF", "1"}, {"GAMMA_PalBrightCtrls", "5 -6 7"}, {"X", ""}};
    EXPECT_EQ(actions[1].values, values);
    EXPECT_EQ(actions[2].text, "# not a comment");
}

TEST(SessionParse, ABadLineNamesFileLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        int line;
        const char* expected; // in the message after "my.session: line N: "
    };
    const Case cases[] = {
        {"tray lbuttondown\njump\n", 2, "expected an action (tray, menu"},
        {"tray\n", 1, "expected \"tray MESSAGE\""},
        {"tray leftclick\n", 1, "expected a mouse message (mousemove, lbuttondown"},
        {"tray 65536\n", 1, "expected a mouse message"},
        {"menu settings\n", 1, "expected a menu item (desktop, video or about)"},
        {"menu 0\n", 1, "expected a menu item"},
        {"press\n", 1, "expected \"press CONTROL\""},
        {"press apply\n", 1, "expected a button (ok, cancel, reset"},
        {"press ok cancel\n", 1, "expected \"press CONTROL\""},
        {"check reset\n", 1, "expected a check box (onoff or lock)"},
        {"scroll red sideways\n", 1, "expected a scroll code (lineleft"},
        {"scroll purple lineleft\n", 1, "expected a scroll bar (red, green or blue)"},
        {"scroll red thumbtrack\n", 1, "expected a position after the thumb code thumbtrack"},
        {"scroll red lineleft 5\n", 1, "expected nothing after the scroll code lineleft"},
        {"scroll red thumbposition 32768\n", 1, "expected a position -32768..32767"},
        {"scroll red thumbposition 1e3\n", 1, "expected a position"},
        {"type red\n", 1, "expected \"type BOX TEXT\""},
        {"type red \"\"\n", 1, "expected a text to type"},
        {"type red \"tab\there\"\n", 1, "expected text of printable ASCII characters"},
        {"type red \"12\n", 1, "a quoted text that is not closed"},
        {"type red \"1\\t\"\n", 1, "a quoted text with an unknown escape \\t"},
        {"key space\n", 1, "expected a key: enter, esc or tab"},
        {"answer maybe\n", 1, "expected \"answer BUTTON\" with ok, cancel"},
        {"pointer 1\n", 1, "expected \"pointer X Y\""},
        {"pointer 99999999999999999999 1\n", 1, "expected \"pointer X Y\""},
        {"display 0\n", 1, "expected a depth the display can have: 1, 2, 4, 8, 15, 16, 24 or 32"},
        {"display 256\n", 1, "expected a depth the display can have"},
        {"display -1\n", 1, "expected a depth the display can have"},
        {"display 16 800\n", 1, "expected a screen size WIDTHxHEIGHT, each 200..4096"},
        {"display 16 0x0\n", 1, "expected a screen size"},
        {"display 16 99999x600\n", 1, "expected a screen size"},
        {"panel video\n", 1, "expected \"panel gamma|chroma [NAME=VALUE]...\""},
        {"panel gamma GAMMA_ON/OFF\n", 1, "expected NAME=VALUE"},
        {"panel gamma =1\n", 1, "expected NAME=VALUE"},
        {"show\n", 1, "expected \"show tooltip|menu|registry|board\""},
        {"show screen\n", 1, "expected \"show tooltip"},
        {"show board now\n", 1, "expected \"show tooltip"},
        {"picture ../escape\n", 1, "expected \"picture STEM\""},
        {"picture\n", 1, "expected \"picture STEM\""},
        {"say\n", 1, "expected \"say TEXT\""},
        {"quit now\n", 1, "expected nothing after \"quit\""},
        {"wait\nwait 5\n", 2, "expected nothing after \"wait\""},
        {"", 1, "expected at least one action; the file holds none"},
        {"# only a comment\n\n", 2, "expected at least one action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<SessionAction> actions = {SessionAction{}};
        std::string error;
        EXPECT_FALSE(host::ParseSession(c.text, "my.session", &actions, &error));
        std::string where = "my.session: line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(actions.size(), 1u) << "a refused file gives no actions";
    }
}

TEST(SessionParse, AZeroByteInALineIsRefused) {
    std::vector<SessionAction> actions;
    std::string error;
    EXPECT_FALSE(
        host::ParseSession(std::string("wait\nqu\0it\n", 11), "z.session", &actions, &error));
    EXPECT_EQ(error, "z.session: line 2: expected text, found a zero byte");
}

// A line ends in LF or CR LF. Any other carriage return is refused rather than
// taken into a word: "say \r" would print a bare CR, and a file with CR-only
// line ends would run as one line.
TEST(SessionParse, ACarriageReturnInsideALineIsRefused) {
    for (const char* text : {"wait\r\nsay \r\r\n", "wait\nsay \"a\rb\"\n", "wait\nwait\rquit\r"}) {
        SCOPED_TRACE(text);
        std::vector<SessionAction> actions;
        std::string error;
        EXPECT_FALSE(host::ParseSession(text, "r.session", &actions, &error));
        EXPECT_EQ(error, "r.session: line 2: expected text, found a carriage return that does "
                         "not end the line");
    }
    EXPECT_EQ(Parse("wait\r\nquit\r\n").size(), 2u);
}

TEST(SessionParse, TheCommittedSessionsParse) {
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        std::vector<SessionAction> actions;
        std::string error;
        EXPECT_TRUE(host::ParseSession(host::DefaultSessionText(depth),
                                       host::DefaultSessionName(depth), &actions, &error))
            << error;
        EXPECT_EQ(actions.back().kind, Kind::Quit);
    }
}

// Any file that can be read is a session: a pipe as well as a regular file. A
// missing file, a folder and a device that never ends are named as such.
TEST(SessionParse, ASessionIsReadFromAnyReadableFile) {
    std::vector<SessionAction> actions;
    std::string error;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "wait\nquit\n";
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    EXPECT_TRUE(host::LoadSessionFile("/dev/fd/" + std::to_string(fds[0]), &actions, &error))
        << error;
    close(fds[0]);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].kind, Kind::Quit);

    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"/nonexistent/x.session", "/nonexistent/x.session: no such file"},
        {"/tmp", "/tmp: is a folder, not a session file"},
        {"/dev/zero", "/dev/zero: more than 16 MiB; a session file is a short text"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host::LoadSessionFile(c.path, &actions, &error));
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
