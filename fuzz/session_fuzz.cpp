// Session files of the main command (--session FILE), parsed before anything
// runs. Properties:
//   - a parse succeeds, or fails with "FILE: line N: ..." where N is a line
//     of the text, and leaves the caller's actions alone;
//   - the same text parses the same way every time;
//   - each action's line is a line of the text, in order, and the action's
//     source alone (one line) parses to the same action;
//   - a text without carriage returns parses the same with CR LF line ends.
//
// Input: the session file's text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/host/session.h"

namespace {

const char kFileName[] = "fuzz.session";

using host::SessionAction;

bool Same(const SessionAction& a, const SessionAction& b, bool withLine = true) {
    return a.kind == b.kind && (!withLine || a.line == b.line) && a.source == b.source &&
           a.number == b.number && a.code == b.code && a.position == b.position && a.x == b.x &&
           a.y == b.y && a.text == b.text && a.values == b.values;
}

bool Same(const std::vector<SessionAction>& a, const std::vector<SessionAction>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

struct Parsed {
    bool ok = false;
    std::vector<SessionAction> actions;
    std::string error;
};

// A parse into actions that hold a marker beforehand, so that a failed parse
// can be seen to leave them alone.
Parsed Parse(const std::string& text) {
    Parsed p;
    SessionAction marker;
    marker.text = "untouched";
    p.actions.push_back(marker);
    p.ok = host::ParseSession(text, kFileName, &p.actions, &p.error);
    if (!p.ok) {
        FUZZ_CHECK(p.actions.size() == 1 && Same(p.actions[0], marker),
                   "a failed parse leaves the actions alone");
        p.actions.clear();
    }
    return p;
}

// The lines a reader of the text counts: a last line without its line end
// counts, an empty text has none.
long Lines(const std::string& text) {
    long lines = 0;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines + (!text.empty() && text.back() != '\n');
}

// The line number of an error "fuzz.session: line N: ...", or -1.
long ErrorLine(const std::string& error) {
    const std::string head = std::string(kFileName) + ": line ";
    if (error.rfind(head, 0) != 0) {
        return -1;
    }
    size_t digits = head.size();
    long n = 0;
    while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9' &&
           n < 1000000000) {
        n = n * 10 + (error[digits] - '0');
        ++digits;
    }
    if (digits == head.size() || error.compare(digits, 2, ": ") != 0 ||
        digits + 2 == error.size()) {
        return -1;
    }
    return n;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    // The committed sessions, as they are.
    for (const char* name : {"default.session", "few-colours.session"}) {
        std::ifstream in(std::filesystem::path(LUMIVEX_SESSIONS_DIR) / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        FUZZ_CHECK(!text.str().empty(), "a committed session is read");
        seeds.push_back(text.str());
    }
    // Every form once, with names and numbers, quotes and comments.
    seeds.push_back("tray 516 # rbuttondown\r\n"
                    "menu 40003\n"
                    "menu dismiss\n"
                    "\tpress 1013\n"
                    "check 1004\n"
                    "uncheck lock\n"
                    "scroll 1025 thumbtrack 32767\n"
                    "scroll blue endscroll\n"
                    "type red \"1\\b2\"\n"
                    "replace 1030 -5\n"
                    "clear blue\n"
                    "key tab\n"
                    "close\n"
                    "answer retry\n"
                    "pointer -32768 100\n"
                    "display 24 640x480\n"
                    "panel chroma\n"
                    "panel gamma GammaRed=1.5 \"Name With Blanks=a b\" Empty=\n"
                    "show board\n"
                    "show dialog \"a \\\"quoted\\\" # note\"\n"
                    "picture a-B_9\n"
                    "say \"\"\n"
                    "wait\n"
                    "quit\n");
    // Bad lines: each must name its line.
    seeds.push_back("wait\n\nscroll red thumbtrack\n");
    seeds.push_back("say \"not closed\n");
    seeds.push_back("say \"\\x\"\n");
    seeds.push_back("display 8 10x99999\n");
    seeds.push_back("# only a comment\n   \n");
    seeds.push_back(std::string("wait\nsay a\0b\n", 13));
    seeds.push_back("type red \"\t\"\n");
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Parsed first = Parse(text);
    const Parsed again = Parse(text);
    FUZZ_CHECK(first.ok == again.ok && first.error == again.error &&
                   Same(first.actions, again.actions),
               "the same text parses the same way");

    const long lines = Lines(text);
    if (!first.ok) {
        const long line = ErrorLine(first.error);
        if (line < 1 || line > std::max(lines, 1L)) {
            std::fprintf(stderr, "error: %s\n(the text has %ld lines)\n", first.error.c_str(),
                         lines);
        }
        FUZZ_CHECK(line >= 1, "an error names the file and a line, then says what is wrong");
        FUZZ_CHECK(line <= std::max(lines, 1L), "an error's line is a line of the text");
    } else {
        FUZZ_CHECK(!first.actions.empty(), "a parsed session holds an action");
        int previous = 0;
        for (const SessionAction& a : first.actions) {
            FUZZ_CHECK(a.line > previous && a.line <= lines, "actions keep the text's lines");
            previous = a.line;
            const Parsed alone = Parse(a.source);
            FUZZ_CHECK(alone.ok && alone.actions.size() == 1 &&
                           Same(alone.actions[0], a, /*withLine=*/false),
                       "an action's source alone parses to the same action");
        }
    }

    if (text.find('\r') == std::string::npos) {
        const Parsed crlf = Parse(WithCrLf(text));
        FUZZ_CHECK(crlf.ok == first.ok && crlf.error == first.error &&
                       Same(crlf.actions, first.actions),
                   "CR LF line ends parse as LF ones");
    }
    return 0;
}
