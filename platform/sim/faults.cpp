/*
 * Keeps one process-wide table of fault rules and the call counts they are matched against. The
 * rules are parsed once from the environment variable on first use, or replaced by Set. Before
 * counts each call per operation and overall, then returns the errno of the first matching error
 * rule. After must follow Before for the same call, since it rereads those counts and exits when a
 * kill rule names that call. A malformed rule in the environment ends the process with status 2.
 */
#include "platform/sim/faults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace sim::faults {

namespace {

struct Rule {
    std::string op;
    long nth = 0;  // 0: every call
    int error = 0; // 0: kill
};

struct State {
    bool read = false;
    std::vector<Rule> rules;
    // Calls seen per operation name; operator[] starts a new name at zero.
    std::map<std::string, long> calls;
    // Calls of every operation together, matched by rules whose op is "any".
    long any = 0;
};

// Function-local static, so the state is built on first use by any caller.
State& S() {
    static State state;
    return state;
}

int ErrorNamed(const std::string& name) {
    static const std::map<std::string, int> names = {
        {"EIO", EIO},       {"ENOSPC", ENOSPC},         {"EACCES", EACCES}, {"EPERM", EPERM},
        {"EROFS", EROFS},   {"ENOENT", ENOENT},         {"EDQUOT", EDQUOT}, {"EBUSY", EBUSY},
        {"EEXIST", EEXIST}, {"EOPNOTSUPP", EOPNOTSUPP}, {"EMLINK", EMLINK}, {"EXDEV", EXDEV},
    };
    auto found = names.find(name);
    if (found != names.end()) {
        return found->second;
    }
    // Not a known name, so only a whole decimal string from 1 to 4095 is accepted. For example,
    // "28" gives 28, while "28x", "0" or "" give 0, which Parse reports as unknown.
    char* end = nullptr;
    long number = std::strtol(name.c_str(), &end, 10);
    return !name.empty() && *end == '\0' && number > 0 && number < 4096 ? static_cast<int>(number)
                                                                        : 0;
}

bool Parse(const std::string& text, std::vector<Rule>* rules, std::string* error) {
    std::istringstream in(text);
    std::string item;
    // Empty items from ",," or a trailing comma are skipped. Rules keep their written order, and
    // Before uses the first that matches.
    while (std::getline(in, item, ',')) {
        if (item.empty()) {
            continue;
        }
        size_t equals = item.find('=');
        if (equals == std::string::npos) {
            *error = "\"" + item + "\": expected OP=ERR, OP#N=ERR or OP#N=kill";
            return false;
        }
        Rule rule;
        std::string left = item.substr(0, equals);
        std::string right = item.substr(equals + 1);
        // Without '#', substr(0, npos) keeps the whole left side and nth stays 0, meaning every
        // call. "write#3" gives op "write" and nth 3.
        size_t hash = left.find('#');
        rule.op = left.substr(0, hash);
        if (hash != std::string::npos) {
            char* end = nullptr;
            rule.nth = std::strtol(left.c_str() + hash + 1, &end, 10);
            if (*end != '\0' || rule.nth <= 0) {
                *error = "\"" + item + "\": the call's number must be 1 or more";
                return false;
            }
        }
        if (right == "kill") {
            if (rule.nth == 0) {
                *error = "\"" + item + "\": a kill names one call (OP#N=kill)";
                return false;
            }
        } else if ((rule.error = ErrorNamed(right)) == 0) {
            *error = "\"" + item + "\": unknown error \"" + right + "\"";
            return false;
        }
        if (rule.op.empty()) {
            *error = "\"" + item + "\": no call named";
            return false;
        }
        rules->push_back(rule);
    }
    return true;
}

State& Current() {
    State& s = S();
    if (!s.read) {
        s.read = true;
        if (const char* text = std::getenv(kVariable)) {
            std::string error;
            if (!Parse(text, &s.rules, &error)) {
                // A test that means to inject a fault must not run without it.
                std::fprintf(stderr, "%s: %s\n", kVariable, error.c_str());
                std::_Exit(2);
            }
        }
    }
    return s;
}

bool Names(const Rule& rule, const std::string& op, long count, long any) {
    if (rule.op == "any") {
        return rule.nth == 0 || rule.nth == any;
    }
    return rule.op == op && (rule.nth == 0 || rule.nth == count);
}

} // namespace

bool Set(const std::string& rules, std::string* error) {
    State& s = S();
    // Resetting the State restarts every count; setting read stops Current from later replacing
    // these rules with the environment's.
    s = State{};
    s.read = true;
    std::string ignored;
    if (!Parse(rules, &s.rules, error != nullptr ? error : &ignored)) {
        s.rules.clear();
        return false;
    }
    return true;
}

int Before(const char* op) {
    State& s = Current();
    if (s.rules.empty()) {
        return 0;
    }
    // Nothing is counted while there are no rules.
    long count = ++s.calls[op];
    long any = ++s.any;
    for (const Rule& rule : s.rules) {
        // Kill rules, with error 0, are left to After.
        if (rule.error != 0 && Names(rule, op, count, any)) {
            return rule.error;
        }
    }
    return 0;
}

void After(const char* op) {
    State& s = Current();
    for (const Rule& rule : s.rules) {
        // Uses the counts Before left, so "write#2=kill" exits only after the second write has
        // been made.
        if (rule.error == 0 && Names(rule, op, s.calls[op], s.any)) {
            _exit(kKilledStatus);
        }
    }
}

} // namespace sim::faults
