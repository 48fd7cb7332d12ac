// A machine folder as the next program starting on it would get it, as text,
// so that the store's tests and its soak run can tell the old state from the
// new one.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/sim/machine.h"
#include "platform/win32.h"

// The folder is opened as the hosts open it and left unlocked.
inline std::string MachineStateOf(const std::filesystem::path& folder) {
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
