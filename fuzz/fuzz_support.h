// What every harness shares: a property check that stops the run with a
// message, writing the harness's own seed inputs, and snapshots of the
// simulated machine for comparing before and after.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/files.h"
#include "platform/sim/registry.h"

// A property that does not hold is a finding like a crash: libFuzzer keeps
// the input that led here.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  (%s)\n", __FILE__, __LINE__,   \
                         what, #condition);                                                        \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

// With "--write-seeds=DIR" among the arguments (libFuzzer ignores flags that
// start with "--") the harness writes its seed inputs into DIR and exits.
inline void WriteSeedsIfAsked(int* argc, char*** argv, const std::vector<std::string>& seeds) {
    const char kFlag[] = "--write-seeds=";
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (std::strncmp(arg, kFlag, sizeof kFlag - 1) != 0) {
            continue;
        }
        std::filesystem::path dir(arg + sizeof kFlag - 1);
        std::filesystem::create_directories(dir);
        for (size_t n = 0; n < seeds.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%02zu", n);
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            out.write(seeds[n].data(), static_cast<std::streamsize>(seeds[n].size()));
        }
        std::printf("%zu seeds written to %s\n", seeds.size(), dir.c_str());
        std::exit(0);
    }
}

inline std::string Hex(const std::vector<BYTE>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The whole registry as text that differs exactly when two registries differ:
// every key (names as created), every value with its type and bytes. Names are
// written in hex so that no name can look like another entry.
inline void DescribeKey(const std::string& path, const std::string& shown, std::string* out) {
    for (const std::string& name : sim::registry::ValueNames(path)) {
        auto value = sim::registry::GetValue(path, name);
        *out += shown + " [" + Hex({name.begin(), name.end()}) + "] " +
                std::to_string(value->type) + " " + Hex(value->data) + "\n";
    }
    for (const std::string& child : sim::registry::SubkeyNames(path)) {
        std::string childShown = shown + "\\" + Hex({child.begin(), child.end()});
        *out += childShown + "\n";
        DescribeKey(path + "\\" + child, childShown, out);
    }
}

inline std::string RegistrySnapshot() {
    std::string out;
    for (const char* root :
         {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"}) {
        DescribeKey(root, root, &out);
    }
    return out;
}

// The files of drive C: and the two directories, in the same spirit.
inline std::string FilesSnapshot() {
    std::string out;
    for (auto get : {GetSystemDirectory, GetWindowsDirectory}) {
        // A directory of any length: ask for the size first.
        std::vector<char> dir(get(nullptr, 0) + 1);
        get(dir.data(), static_cast<UINT>(dir.size()));
        out += "directory " + Hex({dir.data(), dir.data() + std::strlen(dir.data())}) + "\n";
    }
    for (const sim::files::File& f : sim::files::All()) {
        out += Hex({f.path.begin(), f.path.end()}) + " " + Hex(f.contents) + " " +
               Hex(f.versionInfo) + (f.inUse ? " in-use\n" : "\n");
    }
    return out;
}

// Splits a harness input into parts at each occurrence of `separator`.
inline std::vector<std::string> Split(const std::string& input, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = input.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, at - start));
        start = at + separator.size();
    }
}

} // namespace fuzz
