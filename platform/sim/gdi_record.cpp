// The record of GDI calls that tests read back (gdi.h), with readable names
// for the handles it meets.
#include <cstdio>
#include <map>

#include "platform/sim/gdi_state.h"

namespace {

// names holds the name first given to each handle. counts holds the last number used per prefix,
// so the first DC named is dc1 and the next dc2.
struct CallRecorder {
    bool on = false;
    std::vector<std::string> lines;
    std::map<const void*, std::string> names;
    std::map<std::string, int> counts; // by prefix
};

CallRecorder& Recorder() {
    static CallRecorder recorder;
    return recorder;
}

std::string NewName(const void* handle, const std::string& prefix) {
    CallRecorder& r = Recorder();
    // A missing count starts at 0, so numbering begins at 1.
    std::string name = prefix + std::to_string(++r.counts[prefix]);
    r.names[handle] = name;
    return name;
}

} // namespace

namespace sim::gdi_detail {

bool Recording() {
    return Recorder().on;
}

void Record(const std::string& line) {
    // Lines arriving while the record is off are dropped.
    if (Recorder().on) {
        Recorder().lines.push_back(line);
    }
}

// The order matters: a named handle keeps its name, and stock objects get fixed names and are
// never numbered. Only then is the kind tested. A handle matching nothing and above the system
// colour range is "?" and gets no entry.
std::string NameOf(const void* handle) {
    if (handle == nullptr) {
        return "null";
    }
    CallRecorder& r = Recorder();
    auto known = r.names.find(handle);
    if (known != r.names.end()) {
        return known->second;
    }
    State& gdi = Gdi();
    if (handle == gdi.defaultBitmap) {
        return "stock bitmap";
    }
    for (size_t i = 0; i < gdi.stockBrushes.size(); ++i) {
        if (handle == gdi.stockBrushes[i]) {
            return "stock brush" + std::to_string(i);
        }
    }
    if (FindDc(static_cast<HDC>(const_cast<void*>(handle))) != nullptr) {
        return NewName(handle, "dc");
    }
    if (FindBitmap(handle) != nullptr) {
        return NewName(handle, "bm");
    }
    if (FindBrush(handle) != nullptr) {
        return NewName(handle, "br");
    }
    auto value = reinterpret_cast<uintptr_t>(handle);
    // Reached only for handles that are not live objects, so a real brush never shows as a system
    // colour.
    if (value <= static_cast<uintptr_t>(COLOR_INFOBK) + 1) {
        // (HBRUSH)(COLOR_xxx + 1) names a system colour.
        return "system colour " + std::to_string(value - 1);
    }
    return "?";
}

std::string NameOfWindow(HWND window) {
    if (window == nullptr) {
        return "null";
    }
    CallRecorder& r = Recorder();
    auto known = r.names.find(window);
    // Any non-null window gets a name, w1, w2 and so on, without a check that it exists.
    return known != r.names.end() ? known->second : NewName(window, "w");
}

void Forget(const void* handle) {
    Recorder().names.erase(handle);
}

std::string RopName(DWORD rop) {
    static const std::map<DWORD, const char*> names = {
        {SRCCOPY, "SRCCOPY"},         {SRCPAINT, "SRCPAINT"},   {SRCAND, "SRCAND"},
        {SRCINVERT, "SRCINVERT"},     {SRCERASE, "SRCERASE"},   {NOTSRCCOPY, "NOTSRCCOPY"},
        {NOTSRCERASE, "NOTSRCERASE"}, {MERGECOPY, "MERGECOPY"}, {MERGEPAINT, "MERGEPAINT"},
        {PATCOPY, "PATCOPY"},         {PATPAINT, "PATPAINT"},   {PATINVERT, "PATINVERT"},
        {DSTINVERT, "DSTINVERT"},     {BLACKNESS, "BLACKNESS"}, {WHITENESS, "WHITENESS"},
    };
    auto it = names.find(rop);
    if (it != names.end()) {
        return it->second;
    }
    char text[16];
    // An operation without a name shows as eight hex digits.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(rop));
    return text;
}

} // namespace sim::gdi_detail

namespace sim::gdi {

void StartCallRecord() {
    CallRecorder& r = Recorder();
    // Names and counts are reset too, so each record numbers from dc1 again.
    r = CallRecorder{};
    r.on = true;
}

void StopCallRecord() {
    // The lines and names stay for CallRecord to return.
    Recorder().on = false;
}

const std::vector<std::string>& CallRecord() {
    return Recorder().lines;
}

} // namespace sim::gdi
