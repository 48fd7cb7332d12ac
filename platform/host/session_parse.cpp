// Session files as text: the words of a line, and the action they make.
// Nothing here runs anything, so the parser can be fed any bytes.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include <sys/stat.h>

#include "platform/host/options.h"
#include "platform/host/session.h"

namespace host {

namespace {

using Kind = SessionAction::Kind;

// Used only in the panel error message, after HKLM\, as the place NAME=VALUE pairs are said to go;
// nothing in this file writes to it.
const char* const kCorrectionKey = "Software\\Veridane\\Corvantis";

// A word paired with its number. Tables are searched in order and the first match wins. One name
// can sit in two tables with the same value, as onoff and lock do in kButtons and kCheckBoxes.
struct Named {
    const char* name;
    int value;
};

// Words for the tray line. NameOrNumber also accepts any bare number 0..65535 in their place.
const Named kTrayMessages[] = {
    {"mousemove", 0x200},     {"lbuttondown", 0x201}, {"lbuttonup", 0x202},
    {"lbuttondblclk", 0x203}, {"rbuttondown", 0x204}, {"rbuttonup", 0x205},
    {"rbuttondblclk", 0x206}, {"mbuttondown", 0x207}, {"mbuttonup", 0x208},
    {"mbuttondblclk", 0x209},
};
// SessionWord uses this table to turn a Menu action's number back into its word.
const Named kMenuItems[] = {{"desktop", 40001}, {"video", 40002}, {"about", 40003}};
// Used by press and by SessionWord for Press. ok and cancel share the values 1 and 2 with
// kAnswers.
const Named kButtons[] = {{"ok", 1},      {"cancel", 2},        {"reset", 1013},   {"onoff", 1004},
                          {"lock", 1005}, {"brightness", 1009}, {"contrast", 1010}};
const Named kCheckBoxes[] = {{"onoff", 1004}, {"lock", 1005}};
const Named kScrollBars[] = {{"red", 1025}, {"green", 1026}, {"blue", 1027}};
const Named kEditBoxes[] = {{"red", 1029}, {"green", 1030}, {"blue", 1031}};
// The values 4 and 5 are the thumb codes. ParseWords requires a position after them and forbids
// one after any other code.
const Named kScrollCodes[] = {{"lineleft", 0},  {"lineright", 1},     {"pageleft", 2},
                              {"pageright", 3}, {"thumbposition", 4}, {"thumbtrack", 5},
                              {"left", 6},      {"right", 7},         {"endscroll", 8}};
const Named kAnswers[] = {{"ok", 1},     {"cancel", 2}, {"abort", 3}, {"retry", 4},
                          {"ignore", 5}, {"yes", 6},    {"no", 7}};
// Only checks that the key word is valid. A Key action stores the word itself in text, not its
// value.
const Named kKeys[] = {{"enter", 0}, {"esc", 1}, {"tab", 2}};
// The value goes into a Panel action's number: 0 for gamma, 1 for chroma.
const Named kTargets[] = {{"gamma", 0}, {"chroma", 1}};

// Joins the names for error messages: kKeys gives "enter, esc or tab", and a one-entry table gives
// just that name.
template <size_t N> std::string Names(const Named (&table)[N]) {
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        out += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(table[i].name);
    }
    return out;
}

// An exact, case-sensitive match, so "OK" or "Ok" is not found.
template <size_t N> std::optional<int> Lookup(const Named (&table)[N], const std::string& word) {
    for (const Named& n : table) {
        if (word == n.name) {
            return n.value;
        }
    }
    return std::nullopt;
}

// A whole decimal number within [low, high]; nothing else is a number.
std::optional<long long> Number(const std::string& word, long long low, long long high) {
    // from_chars takes a leading '-' but not '+' or leading blanks, so "+5" and " 5" are not
    // numbers. The ptr check rejects a trailing tail such as "12x", and an overflowing value sets
    // ec. For example, "-1" with low 0 parses but fails the range check.
    long long value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (word.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A line's words: blanks separate them, double quotes hold blanks (and the
// escapes of a quote, a backslash and Backspace), '#' outside quotes starts a
// comment.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* source,
                std::string* why) {
    // The list is cleared up front, so a reused vector never keeps an earlier line's words.
    words->clear();
    size_t i = 0;
    // Records where the last word ends, so trailing blanks and a trailing comment are left out of
    // source.
    size_t end = 0; // of the last word, for the source without its comment
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // '#' only begins a comment at the start of a word. Inside a word such as a#b it is an
        // ordinary character.
        if (c == '#') {
            break;
        }
        std::string word;
        // A word runs until the next unquoted blank, and quotes may open mid-word: ab"c d"e
        // becomes the one word "abc de".
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // Skips the opening quote. The closing quote ends only the quoted part, not the word.
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    // A backslash as the line's last byte leaves closed false, so it is reported
                    // as an unclosed quote.
                    if (i >= line.size()) {
                        break;
                    }
                    char e = line[i++];
                    if (e == 'b') {
                        word += '\b';
                    } else if (e == '"' || e == '\\') {
                        word += e;
                    } else {
                        *why = std::string("a quoted text with an unknown escape \\") + e +
                               " (\\\" \\\\ and \\b are known)";
                        return false;
                    }
                    continue;
                }
                // Inside quotes every other byte is taken as it is, including blanks, tabs and
                // '#'.
                word += q;
            }
            if (!closed) {
                *why = "a quoted text that is not closed with \"";
                return false;
            }
        }
        // A bare "" still pushes an empty word, so type red "" gets an empty third word, which
        // ParseWords then rejects.
        words->push_back(word);
        end = i;
    }
    *source = line.substr(0, end);
    size_t first = source->find_first_not_of(" \t");
    *source = first == std::string::npos ? "" : source->substr(first);
    return true;
}

// A control, menu item, ... by its name in the table or by its number.
template <size_t N>
std::optional<int> NameOrNumber(const Named (&table)[N], const std::string& word, long long low,
                                long long high) {
    // A name in the table is tried first. Only then is the word read as a number, which must lie
    // within [low, high].
    if (std::optional<int> named = Lookup(table, word)) {
        return named;
    }
    if (std::optional<long long> number = Number(word, low, high)) {
        return static_cast<int>(*number);
    }
    return std::nullopt;
}

// Parses one line's words into an action; false with *why as "expected ...".
bool ParseWords(const std::vector<std::string>& w, SessionAction* a, std::string* why) {
    // Requires w to be non-empty; ParseSession skips lines without words before calling this.
    // Verbs are matched case-sensitively.
    const std::string& verb = w[0];
    // Always returns false, so "return expect(...)" both sets the message and fails the parse.
    auto expect = [why](const std::string& what) {
        *why = "expected " + what;
        return false;
    };
    // True when the word count lies in [low, high]. Otherwise it sets why to "expected FORM" and
    // returns false.
    auto count = [&w, &expect](size_t low, size_t high, const std::string& form) {
        return (w.size() >= low && w.size() <= high) || expect(form);
    };
    if (verb == "tray") {
        a->kind = Kind::Tray;
        if (!count(2, 2, "\"tray MESSAGE\"")) {
            return false;
        }
        std::optional<int> m = NameOrNumber(kTrayMessages, w[1], 0, 0xFFFF);
        // The comma expression stores the number and then yields true.
        return m ? (a->number = *m, true)
                 : expect("a mouse message (" + Names(kTrayMessages) + ") or a number 0..65535");
    }
    if (verb == "menu") {
        if (!count(2, 2, "\"menu ITEM\" or \"menu dismiss\"")) {
            return false;
        }
        // dismiss is tested before the table, so it can never be read as a menu item's name.
        if (w[1] == "dismiss") {
            a->kind = Kind::DismissMenu;
            return true;
        }
        a->kind = Kind::Menu;
        std::optional<int> id = NameOrNumber(kMenuItems, w[1], 1, 0xFFFF);
        return id ? (a->number = *id, true)
                  : expect("a menu item (" + Names(kMenuItems) +
                           "), dismiss, or a command id 1..65535");
    }
    if (verb == "press" || verb == "check" || verb == "uncheck") {
        a->kind = verb == "press" ? Kind::Press : verb == "check" ? Kind::Check : Kind::Uncheck;
        if (!count(2, 2, "\"" + verb + " CONTROL\"")) {
            return false;
        }
        // check and uncheck look names up in the check-box table, but any id 1..65535 is also
        // accepted.
        std::optional<int> id = verb == "press" ? NameOrNumber(kButtons, w[1], 1, 0xFFFF)
                                                : NameOrNumber(kCheckBoxes, w[1], 1, 0xFFFF);
        return id ? (a->number = *id, true)
                  : expect(verb == "press"
                               ? "a button (" + Names(kButtons) + ") or an id 1..65535"
                               : "a check box (" + Names(kCheckBoxes) + ") or an id 1..65535");
    }
    if (verb == "scroll") {
        a->kind = Kind::Scroll;
        if (!count(3, 4, "\"scroll BAR CODE [POSITION]\"")) {
            return false;
        }
        std::optional<int> bar = NameOrNumber(kScrollBars, w[1], 1, 0xFFFF);
        if (!bar) {
            return expect("a scroll bar (" + Names(kScrollBars) + ") or an id 1..65535");
        }
        std::optional<int> code = NameOrNumber(kScrollCodes, w[2], 0, 0xFFFF);
        if (!code) {
            return expect("a scroll code (" + Names(kScrollCodes) + ") or a number 0..65535");
        }
        a->number = *bar;
        a->code = *code;
        // A thumb code is recognised by its value, so "scroll red 4 10" is read the same as
        // "scroll red thumbposition 10". For example, "scroll green thumbtrack 128" gives number
        // 1026, code 5, position 128.
        bool thumb = *code == 4 || *code == 5;
        if (thumb && w.size() != 4) {
            return expect("a position after the thumb code " + w[2]);
        }
        if (!thumb && w.size() != 3) {
            return expect("nothing after the scroll code " + w[2] +
                          " (only thumbposition and thumbtrack take a position)");
        }
        if (thumb) {
            // The position must fit a signed 16-bit range.
            std::optional<long long> p = Number(w[3], -32768, 32767);
            if (!p) {
                return expect("a position -32768..32767");
            }
            a->position = static_cast<int>(*p);
        }
        return true;
    }
    if (verb == "type" || verb == "replace" || verb == "clear") {
        a->kind = verb == "type" ? Kind::Type : verb == "replace" ? Kind::Replace : Kind::Clear;
        bool clear = verb == "clear";
        // clear takes exactly two words; type and replace take exactly three.
        if (!count(clear ? 2 : 3, clear ? 2 : 3,
                   clear ? "\"clear BOX\"" : "\"" + verb + " BOX TEXT\"")) {
            return false;
        }
        std::optional<int> id = NameOrNumber(kEditBoxes, w[1], 1, 0xFFFF);
        if (!id) {
            return expect("an edit box (" + Names(kEditBoxes) + ") or an id 1..65535");
        }
        a->number = *id;
        if (!clear) {
            // Reading each byte as unsigned char makes bytes 0x80 and above fail the range test.
            // Tabs and other control bytes are rejected, but Backspace (from \b) is allowed.
            for (unsigned char c : w[2]) {
                if (c != '\b' && (c < 0x20 || c > 0x7E)) {
                    return expect("text of printable ASCII characters and \\b");
                }
            }
            // Checked after the character test, so an empty third word from "" still fails here.
            if (w[2].empty()) {
                return expect("a text to type (\"\" types nothing)");
            }
            a->text = w[2];
        }
        return true;
    }
    if (verb == "key") {
        a->kind = Kind::Key;
        // A wrong word count and an unknown key both end in the same message, which overwrites the
        // one count set.
        if (!count(2, 2, "\"key KEY\"") || !Lookup(kKeys, w[1])) {
            return expect("a key: " + Names(kKeys));
        }
        a->text = w[1];
        return true;
    }
    if (verb == "close" || verb == "quit" || verb == "wait") {
        a->kind = verb == "close" ? Kind::Close : verb == "quit" ? Kind::Quit : Kind::Wait;
        return count(1, 1, "nothing after \"" + verb + "\"");
    }
    if (verb == "answer") {
        a->kind = Kind::Answer;
        // Answers are accepted only as names; a bare number is not.
        std::optional<int> b = w.size() == 2 ? Lookup(kAnswers, w[1]) : std::nullopt;
        return b ? (a->number = *b, true) : expect("\"answer BUTTON\" with " + Names(kAnswers));
    }
    if (verb == "pointer") {
        a->kind = Kind::Pointer;
        // Both coordinates are parsed only when the line has exactly three words; otherwise both
        // stay empty and the line fails.
        std::optional<long long> x = w.size() == 3 ? Number(w[1], -32768, 32767) : std::nullopt;
        std::optional<long long> y = w.size() == 3 ? Number(w[2], -32768, 32767) : std::nullopt;
        if (!x || !y) {
            return expect("\"pointer X Y\" with numbers -32768..32767");
        }
        a->x = static_cast<int>(*x);
        a->y = static_cast<int>(*y);
        return true;
    }
    if (verb == "display") {
        a->kind = Kind::Display;
        if (!count(2, 3, "\"display DEPTH [WIDTHxHEIGHT]\"")) {
            return false;
        }
        // Number first bounds the depth to 1..64, then IsDisplayDepth must also accept it.
        std::optional<long long> depth = Number(w[1], 1, 64);
        if (!depth || !IsDisplayDepth(*depth)) {
            return expect("a depth the display can have: 1, 2, 4, 8, 15, 16, 24 or 32");
        }
        a->number = static_cast<int>(*depth);
        if (w.size() == 3) {
            // The size is split at the first 'x'. In "800x600x2" the height "600x2" is not a
            // number, so the line fails. Without a size, x and y stay 0.
            size_t x = w[2].find('x');
            std::optional<long long> width =
                x == std::string::npos ? std::nullopt
                                       : Number(w[2].substr(0, x), kMinScreenSide, kMaxScreenSide);
            std::optional<long long> height =
                x == std::string::npos ? std::nullopt
                                       : Number(w[2].substr(x + 1), kMinScreenSide, kMaxScreenSide);
            if (!width || !height) {
                return expect("a screen size WIDTHxHEIGHT, each " + std::to_string(kMinScreenSide) +
                              ".." + std::to_string(kMaxScreenSide) + ", e.g. 800x600");
            }
            a->x = static_cast<int>(*width);
            a->y = static_cast<int>(*height);
        }
        return true;
    }
    if (verb == "panel") {
        a->kind = Kind::Panel;
        // The target is accepted only by name. A panel line with no NAME=VALUE pairs is allowed.
        std::optional<int> target = w.size() >= 2 ? Lookup(kTargets, w[1]) : std::nullopt;
        if (!target) {
            return expect("\"panel gamma|chroma [NAME=VALUE]...\"");
        }
        a->number = *target;
        for (size_t i = 2; i < w.size(); ++i) {
            // Each pair is split at its first '=': "a=b=c" gives name a and value "b=c". An empty
            // value is kept, but an empty name (eq == 0) is rejected.
            size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                return expect("NAME=VALUE, the value written into HKLM\\" +
                              std::string(kCorrectionKey) + " (quote a value with blanks)");
            }
            a->values.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
        }
        return true;
    }
    if (verb == "show") {
        // Each value indexes kinds below, so the two lists must keep the same order.
        const Named shows[] = {
            {"tooltip", 0}, {"menu", 1}, {"dialog", 2}, {"registry", 3}, {"board", 4}};
        std::optional<int> what = w.size() >= 2 ? Lookup(shows, w[1]) : std::nullopt;
        // Only dialog (value 2) may take a third word, its note. Any form longer than three words
        // fails.
        if (!what || (w.size() > 2 && *what != 2) || w.size() > 3) {
            return expect("\"show tooltip|menu|registry|board\" or \"show dialog [NOTE]\"");
        }
        const Kind kinds[] = {Kind::ShowTooltip, Kind::ShowMenu, Kind::ShowDialog,
                              Kind::ShowRegistry, Kind::ShowBoard};
        a->kind = kinds[*what];
        a->text = w.size() == 3 ? w[2] : "";
        return true;
    }
    if (verb == "picture") {
        a->kind = Kind::Picture;
        // The stem must be one non-empty word of letters, digits, '-' and '_', so it cannot hold a
        // slash, dot or blank.
        bool plain = w.size() == 2 && !w[1].empty() &&
                     w[1].find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789-_") == std::string::npos;
        if (!plain) {
            return expect("\"picture STEM\", the stem of the files' names in letters, digits, - "
                          "and _");
        }
        a->text = w[1];
        return true;
    }
    if (verb == "say") {
        a->kind = Kind::Say;
        // Exactly one word follows, so text with blanks must be quoted.
        if (!count(2, 2, "\"say TEXT\" (quote a text with blanks)")) {
            return false;
        }
        a->text = w[1];
        return true;
    }
    // Reached for any unknown verb, including a wrong case such as "Press".
    return expect("an action (tray, menu, press, check, uncheck, scroll, type, replace, clear, "
                  "key, close, answer, pointer, display, panel, quit, wait) or an observation "
                  "(show, picture, say)");
}

} // namespace

// *out is assigned only on success; on any error it is left untouched and *error is set.
bool ParseSession(const std::string& text, const std::string& fileName,
                  std::vector<SessionAction>* out, std::string* error) {
    std::vector<SessionAction> actions;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        *error = fileName + ": line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // getline splits at '\n'. A CR before it is trimmed just below, so CRLF files read the same as
    // LF files.
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A zero byte anywhere in a line stops the parse; it cannot hide inside a word.
        if (line.find('\0') != std::string::npos) {
            return fail("expected text, found a zero byte");
        }
        // Taken into a word, a stray CR would be printed or typed as it is.
        if (line.find('\r') != std::string::npos) {
            return fail("expected text, found a carriage return that does not end the line");
        }
        std::vector<std::string> words;
        SessionAction action;
        std::string why;
        if (!SplitWords(line, &words, &action.source, &why)) {
            return fail(why);
        }
        // Blank and comment-only lines are skipped but still counted, so lineNo keeps matching the
        // file's own line numbers.
        if (words.empty()) {
            continue;
        }
        action.line = lineNo;
        if (!ParseWords(words, &action, &why)) {
            // The error quotes the line without its comment, as in: expected a key: enter, esc or
            // tab, not "key space".
            return fail(why + ", not \"" + action.source + "\"");
        }
        actions.push_back(std::move(action));
    }
    if (actions.empty()) {
        lineNo = std::max(lineNo, 1);
        return fail("expected at least one action; the file holds none");
    }
    *out = std::move(actions);
    return true;
}

// Maps a value back to its first matching name, for Menu, Press and Answer only. Press 1 gives
// "ok"; any kind and value without a name, such as 9999, gives "9999".
std::string SessionWord(SessionAction::Kind kind, int value) {
    std::optional<std::string> word;
    // A generic lambda, so one body can search tables of different lengths.
    auto find = [&word, value](const auto& table) {
        for (const Named& n : table) {
            if (n.value == value) {
                word = n.name;
                return;
            }
        }
    };
    if (kind == Kind::Menu) {
        find(kMenuItems);
    } else if (kind == Kind::Press) {
        find(kButtons);
    } else if (kind == Kind::Answer) {
        find(kAnswers);
    }
    return word.value_or(std::to_string(value));
}

// Both reading errors and parse errors name the file, or "standard input" for "-".
bool LoadSessionFile(const std::string& path, std::vector<SessionAction>* out, std::string* error) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : path;
    // Standard input is read as it is and never closed here.
    FILE* file = stdin;
    if (!standardInput) {
        // Any file that can be read will do: a pipe, /dev/stdin, a process
        // substitution's descriptor; only a folder is no session.
        struct stat status {};
        // A missing path or one running through a non-folder is reported as "no such file"; any
        // other stat error gives its strerror text.
        if (stat(path.c_str(), &status) != 0) {
            *error = path + (errno == ENOENT || errno == ENOTDIR
                                 ? ": no such file"
                                 : ": cannot be read: " + std::string(std::strerror(errno)));
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            *error = path + ": is a folder, not a session file";
            return false;
        }
        // Opened in binary mode, so no newline translation happens; ParseSession itself removes a
        // CR that ends a line.
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            *error = path + ": cannot be read: " + std::strerror(errno);
            return false;
        }
    }
    // A device that never ends (/dev/zero) is cut off rather than read forever.
    std::string text;
    char buffer[65536];
    size_t got = 0;
    // The limit is tested before each append, so text stops at most one buffer (64 KiB) past
    // kMaxSessionBytes, which is enough to see it is too long. A file of exactly the limit is read
    // whole.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           text.size() <= kMaxSessionBytes) {
        text.append(buffer, got);
    }
    // The error state and errno are captured before fclose, which could change errno.
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    if (!standardInput) {
        std::fclose(file);
    }
    if (failed) {
        *error = name + ": cannot be read: " + std::strerror(readErrno);
        return false;
    }
    // This is checked after the read error, so an over-long input that also failed to read reports
    // the read error.
    if (text.size() > kMaxSessionBytes) {
        *error = name + ": more than " + std::to_string(kMaxSessionBytes >> 20) +
                 " MiB; a session file is a short text";
        return false;
    }
    return ParseSession(text, name, out, error);
}

} // namespace host
