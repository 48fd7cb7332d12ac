/*
 * Keeps an in-memory model of the Windows registry: a tree of nodes under four predefined roots,
 * with case-insensitive names, and handles that map to nodes together with the rights asked for
 * when the handle was opened. The Reg* functions first resolve a handle and then check for
 * deletion and for rights. They also write their calls and results into logs, and only then change
 * the tree. The sim::registry functions let tests seed and inspect the same tree by path text.
 * Deleted keys leave their parent but stay reachable through open handles, which then report
 * ERROR_KEY_DELETED. REGEDIT4 export turns the tree into text with a count line and an end line;
 * import parses into a separate registry and swaps its roots in only when the whole text is
 * accepted.
 */
#include "platform/sim/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "platform/sim/system.h"

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
// which it does not accept.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

struct Node;
using NodePtr = std::shared_ptr<Node>;

// The map that holds this is keyed by the lower-cased name, so the spelling shown in listings and
// exports is kept here.
struct NamedValue {
    std::string name; // as created
    sim::registry::Value value;
};

// Both maps are keyed by lower-case name, which makes every lookup case-insensitive while name
// keeps the spelling used at creation.
struct Node {
    std::string name; // as created
    // Built once at creation from the parent's path, so a root's short name starts it, e.g.
    // "HKLM\\Software\\Foo".
    std::string path; // full path from the root name, for the operation log
    // Set on the whole subtree when a key is deleted; handles still holding the node then fail
    // with ERROR_KEY_DELETED.
    bool deleted = false;
    std::map<std::string, NodePtr> children;  // by lower-case name
    std::map<std::string, NamedValue> values; // by lower-case name
};

// Holding the node by shared pointer keeps a deleted key alive for as long as a handle refers to
// it.
struct OpenKey {
    NodePtr node;
    REGSAM access = 0;
};

struct RootInfo {
    ULONG_PTR handle;
    const char* name;
    const char* shortName;
};

// The predefined roots, by their handle values.
const RootInfo kRoots[] = {
    {static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000)), "HKEY_CLASSES_ROOT", "HKCR"},
    {static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001)), "HKEY_CURRENT_USER", "HKCU"},
    {static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002)), "HKEY_LOCAL_MACHINE", "HKLM"},
    {static_cast<ULONG_PTR>(static_cast<LONG>(0x80000003)), "HKEY_USERS", "HKU"},
};

// Roots are looked up by their predefined handle values and opened keys by the ids NewHandle hands
// out. denied is a set of rights a test forbids outright, and the three vectors record calls for
// tests to check.
struct Registry {
    std::map<ULONG_PTR, NodePtr> roots;
    std::map<ULONG_PTR, OpenKey> handles;
    ULONG_PTR nextHandle = 0x1000;
    // Removed from the rights of roots (and of every handle in the registry-wide mode) and
    // compared against each requested access.
    REGSAM denied = 0;
    sim::registry::Rights rights = sim::registry::Rights::PerHandle;
    std::vector<std::string> queries;
    std::vector<sim::registry::CreateKeyCall> creates;
    std::vector<sim::registry::OpenKeyCall> opens;

    // Every Registry, including the separate one built during import, starts with the four roots
    // and nothing under them.
    Registry() {
        for (const RootInfo& r : kRoots) {
            auto node = std::make_shared<Node>();
            node->name = r.name;
            node->path = r.shortName;
            roots[r.handle] = node;
        }
    }
};

// One instance, created on first use and shared by the API functions and the test functions alike.
Registry& Reg() {
    static Registry reg;
    return reg;
}

// Empty parts are dropped, so "\\A\\\\B\\" gives {"A", "B"}; a null or empty path gives no parts,
// which callers treat as the key itself.
std::vector<std::string> SplitPath(const char* path) {
    std::vector<std::string> parts;
    if (path == nullptr) {
        return parts;
    }
    std::string current;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\') {
            if (!current.empty()) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

// Resolves a handle to its node and the rights it carries. Roots carry every
// right that is not denied.
bool Resolve(HKEY key, NodePtr* node, REGSAM* access) {
    // Roots are tried first, so a root handle never needs an entry in the handles map and cannot
    // be closed away.
    Registry& reg = Reg();
    auto handle = reinterpret_cast<ULONG_PTR>(key);
    auto root = reg.roots.find(handle);
    if (root != reg.roots.end()) {
        *node = root->second;
        *access = KEY_ALL_ACCESS & ~reg.denied;
        return true;
    }
    auto open = reg.handles.find(handle);
    if (open == reg.handles.end()) {
        return false;
    }
    *node = open->second.node;
    // Windows 95 keeps no rights with a handle: it may do what the registry allows.
    *access = reg.rights == sim::registry::Rights::PerHandle ? open->second.access
                                                             : KEY_ALL_ACCESS & ~reg.denied;
    // In the registry-wide mode every open handle gets the same rights as a root, whatever it
    // asked for when opened.
    return true;
}

// Null when no child has that name in any letter case.
NodePtr Child(const NodePtr& node, const std::string& name) {
    auto it = node->children.find(Lower(name));
    return it == node->children.end() ? nullptr : it->second;
}

// Creates nothing; with no parts it returns the starting node, and it gives null as soon as one
// part is missing.
NodePtr Walk(NodePtr node, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        node = Child(node, part);
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

// Overwrites any child of the same lower-case name, so callers look it up with Child first and add
// only when absent.
NodePtr AddChild(const NodePtr& parent, const std::string& name) {
    auto child = std::make_shared<Node>();
    child->name = name;
    child->path = parent->path + "\\" + name;
    parent->children[Lower(name)] = child;
    return child;
}

// nextHandle only grows, so a closed handle's value is never handed out again during a run.
HKEY NewHandle(const NodePtr& node, REGSAM access) {
    Registry& reg = Reg();
    ULONG_PTR id = reg.nextHandle;
    reg.nextHandle += 4;
    reg.handles[id] = OpenKey{node, access};
    return reinterpret_cast<HKEY>(id);
}

// Uses its own stack instead of recursion, so a deep subtree cannot exhaust the call stack; the
// nodes stay in their parents' maps.
void MarkDeleted(const NodePtr& node) {
    std::vector<Node*> pending = {node.get()};
    while (!pending.empty()) {
        Node* next = pending.back();
        pending.pop_back();
        next->deleted = true;
        for (auto& [name, child] : next->children) {
            pending.push_back(child.get());
        }
    }
}

// The log line has the form "RegSetValueEx HKLM\\X [@] -> 0", with the numeric result code at the
// end.
LONG Logged(const std::string& what, LONG result) {
    sim::LogOperation(what + " -> " + std::to_string(result));
    return result;
}

// A null or empty name is the key's default value and is shown as "@".
std::string ValueLabel(const NodePtr& node, LPCSTR name) {
    return node->path + " [" + ((name == nullptr || *name == '\0') ? "@" : name) + "]";
}

} // namespace

// The call is recorded before any check, so even rejected calls appear in CreateKeyCalls; an
// unknown handle is recorded with the path "?".
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                    REGSAM desired, LPSECURITY_ATTRIBUTES security, PHKEY result,
                    LPDWORD disposition) {
    NodePtr node;
    REGSAM access;
    bool resolved = Resolve(key, &node, &access);
    Reg().creates.push_back(sim::registry::CreateKeyCall{
        (resolved ? node->path : std::string("?")) + "\\" + (subKey == nullptr ? "" : subKey),
        reserved,
        className == nullptr ? std::nullopt : std::optional<std::string>(className),
        options,
        desired,
        security != nullptr,
    });
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (!resolved) {
        return ERROR_INVALID_HANDLE;
    }
    if (node->deleted) {
        return ERROR_KEY_DELETED;
    }
    // Requested rights are checked before the lookup, so a denied right fails even when the key
    // already exists.
    if ((desired & Reg().denied) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    std::vector<std::string> parts = SplitPath(subKey);
    // An existing key is opened with the rights asked for, without needing KEY_CREATE_SUB_KEY on
    // the parent; an empty subKey opens a second handle to the same key.
    NodePtr existing = Walk(node, parts);
    if (existing) {
        *result = NewHandle(existing, desired);
        if (disposition != nullptr) {
            *disposition = REG_OPENED_EXISTING_KEY;
        }
        return ERROR_SUCCESS;
    }
    // Creating needs KEY_CREATE_SUB_KEY both on the parent handle (per the rights mode in Resolve)
    // and not among the denied rights.
    if ((access & KEY_CREATE_SUB_KEY) == 0 || (Reg().denied & KEY_CREATE_SUB_KEY) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    // Missing intermediate keys are created too, so "A\\B\\C" under an empty key adds three nodes.
    for (const std::string& part : parts) {
        NodePtr next = Child(node, part);
        node = next ? next : AddChild(node, part);
    }
    // Only this path, the one that creates a key, writes to the operation log.
    sim::LogOperation("RegCreateKeyEx " + node->path + " -> 0");
    *result = NewHandle(node, desired);
    if (disposition != nullptr) {
        *disposition = REG_CREATED_NEW_KEY;
    }
    return ERROR_SUCCESS;
}

// Unlike RegCreateKeyEx, the lookup comes before the rights check, so a missing key reports
// ERROR_FILE_NOT_FOUND even when denied rights were asked for.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    NodePtr node;
    REGSAM access;
    bool resolved = Resolve(key, &node, &access);
    Reg().opens.push_back(sim::registry::OpenKeyCall{
        (resolved ? node->path : std::string("?")) + "\\" + (subKey == nullptr ? "" : subKey),
        options,
        desired,
    });
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (!resolved) {
        return ERROR_INVALID_HANDLE;
    }
    if (node->deleted) {
        return ERROR_KEY_DELETED;
    }
    NodePtr target = Walk(node, SplitPath(subKey));
    if (!target) {
        return ERROR_FILE_NOT_FOUND;
    }
    if ((desired & Reg().denied) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    *result = NewHandle(target, desired);
    return ERROR_SUCCESS;
}

// Closing a root succeeds and changes nothing; closing the same opened handle twice gives
// ERROR_INVALID_HANDLE the second time.
LONG RegCloseKey(HKEY key) {
    Registry& reg = Reg();
    auto handle = reinterpret_cast<ULONG_PTR>(key);
    if (reg.roots.count(handle) != 0) {
        return ERROR_SUCCESS;
    }
    if (reg.handles.erase(handle) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    return ERROR_SUCCESS;
}

// The query is logged after the deletion check but before the rights check, so refused queries
// still appear in QueryLog.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize) {
    NodePtr node;
    REGSAM access;
    if (!Resolve(key, &node, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    if (node->deleted) {
        return ERROR_KEY_DELETED;
    }
    Reg().queries.push_back(ValueLabel(node, valueName));
    if ((access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    // A buffer without a size is rejected, while a null buffer with a size is a size query.
    if (data != nullptr && dataSize == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // A null name looks up the default value, stored under the empty name.
    auto it = node->values.find(Lower(valueName == nullptr ? "" : valueName));
    if (it == node->values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const sim::registry::Value& value = it->second.value;
    auto size = static_cast<DWORD>(value.data.size());
    if (type != nullptr) {
        *type = value.type;
    }
    // Size query: e.g. a 6-byte value with data null sets *dataSize to 6 and succeeds.
    if (data == nullptr) {
        if (dataSize != nullptr) {
            *dataSize = size;
        }
        return ERROR_SUCCESS;
    }
    // E.g. a 6-byte value and *dataSize 4 gives *dataSize 6 and ERROR_MORE_DATA, with the buffer
    // left untouched.
    if (*dataSize < size) {
        // Too small: nothing is copied, the size needed is reported.
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // Skipping memcpy for an empty value avoids passing it the data pointer of an empty vector.
    if (size != 0) {
        std::memcpy(data, value.data.data(), size);
    }
    *dataSize = size;
    return ERROR_SUCCESS;
}

// An unknown handle returns without a log entry; every other outcome is logged with its result.
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                   DWORD dataSize) {
    NodePtr node;
    REGSAM access;
    if (!Resolve(key, &node, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    std::string label = "RegSetValueEx " + ValueLabel(node, valueName);
    if (node->deleted) {
        return Logged(label, ERROR_KEY_DELETED);
    }
    if ((access & KEY_SET_VALUE) == 0) {
        return Logged(label, ERROR_ACCESS_DENIED);
    }
    if (data == nullptr && dataSize != 0) {
        return Logged(label, ERROR_INVALID_PARAMETER);
    }
    std::string name = valueName == nullptr ? "" : valueName;
    // operator[] adds the slot when the value is new.
    NamedValue& slot = node->values[Lower(name)];
    // The first spelling stays: setting "Foo" and then "FOO" keeps the name "Foo" and replaces
    // only type and data.
    if (slot.name.empty()) {
        slot.name = name;
    }
    slot.value.type = type;
    // With data null the size is 0 here, so assign receives an empty range and stores no bytes.
    slot.value.data.assign(data, data + dataSize);
    return Logged(label, ERROR_SUCCESS);
}

// Only the DELETE right among the denied rights is checked; the rights of the handle itself play
// no part here.
LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
    NodePtr node;
    REGSAM access;
    if (!Resolve(key, &node, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    std::string label = "RegDeleteKey " + node->path + "\\" + (subKey == nullptr ? "" : subKey);
    if (node->deleted) {
        return Logged(label, ERROR_KEY_DELETED);
    }
    std::vector<std::string> parts = SplitPath(subKey);
    // With no subkey there is nothing to name in a parent, so a key cannot delete itself through
    // its own handle.
    if (parts.empty()) {
        return Logged(label, ERROR_BADKEY);
    }
    std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
    NodePtr parent = Walk(node, parentParts);
    NodePtr target = parent ? Child(parent, parts.back()) : nullptr;
    if (!target) {
        return Logged(label, ERROR_FILE_NOT_FOUND);
    }
    if ((Reg().denied & DELETE) != 0) {
        return Logged(label, ERROR_ACCESS_DENIED);
    }
    // The Windows 95 rule: the key goes with all its subkeys and values.
    MarkDeleted(target);
    // Erased after marking, so handles into the removed subtree still resolve but report
    // ERROR_KEY_DELETED.
    parent->children.erase(Lower(parts.back()));
    return Logged(label, ERROR_SUCCESS);
}

// Needs KEY_SET_VALUE like RegSetValueEx; a null name deletes the default value.
LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
    NodePtr node;
    REGSAM access;
    if (!Resolve(key, &node, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    std::string label = "RegDeleteValue " + ValueLabel(node, valueName);
    if (node->deleted) {
        return Logged(label, ERROR_KEY_DELETED);
    }
    if ((access & KEY_SET_VALUE) == 0) {
        return Logged(label, ERROR_ACCESS_DENIED);
    }
    if (node->values.erase(Lower(valueName == nullptr ? "" : valueName)) == 0) {
        return Logged(label, ERROR_FILE_NOT_FOUND);
    }
    return Logged(label, ERROR_SUCCESS);
}

namespace sim::registry {

namespace {

// Splits a test path into its root node and the parts below it.
NodePtr RootOf(const std::string& path, std::vector<std::string>* parts) {
    *parts = SplitPath(path.c_str());
    // Paths not starting with a root name fall under kRoots[2], HKEY_LOCAL_MACHINE. E.g.
    // "hkcu\\Software" gives the HKCU root and {"Software"}, while "Software\\X" gives HKLM with
    // both parts.
    ULONG_PTR root = kRoots[2].handle;
    if (!parts->empty()) {
        std::string first = Lower(parts->front());
        for (const RootInfo& r : kRoots) {
            if (first == Lower(r.name) || first == Lower(r.shortName)) {
                root = r.handle;
                parts->erase(parts->begin());
                break;
            }
        }
    }
    // The constructor fills all four roots, so this lookup always finds one.
    return Reg().roots[root];
}

// An empty path or a bare root name yields the root node itself.
NodePtr Find(const std::string& path) {
    std::vector<std::string> parts;
    NodePtr root = RootOf(path, &parts);
    return Walk(root, parts);
}

// Works like the creation loop of RegCreateKeyEx, but without rights checks, logging or the
// deleted flag.
NodePtr FindOrCreate(const std::string& path) {
    std::vector<std::string> parts;
    NodePtr node = RootOf(path, &parts);
    for (const std::string& part : parts) {
        NodePtr next = Child(node, part);
        node = next ? next : AddChild(node, part);
    }
    return node;
}

} // namespace

// Deleted keys are gone from their parents, so this is false for them.
bool KeyExists(const std::string& path) {
    return Find(path) != nullptr;
}

void CreateKey(const std::string& path) {
    FindOrCreate(path);
}

// A bare root name or a path that does not exist is ignored silently; otherwise the key and its
// subtree go as in RegDeleteKey, without checking rights.
void DeleteKey(const std::string& path) {
    std::vector<std::string> parts;
    NodePtr node = RootOf(path, &parts);
    if (parts.empty()) {
        return;
    }
    std::string last = parts.back();
    parts.pop_back();
    NodePtr parent = Walk(node, parts);
    NodePtr target = parent ? Child(parent, last) : nullptr;
    if (target) {
        MarkDeleted(target);
        parent->children.erase(Lower(last));
    }
}

// Returns a copy, so later changes to the tree do not reach it.
std::optional<Value> GetValue(const std::string& path, const std::string& name) {
    NodePtr node = Find(path);
    if (!node) {
        return std::nullopt;
    }
    auto it = node->values.find(Lower(name));
    if (it == node->values.end()) {
        return std::nullopt;
    }
    return it->second.value;
}

// Only REG_SZ values count, and the text stops at the first zero byte: data "ab\0" gives "ab", and
// data without a zero is returned whole.
std::optional<std::string> GetString(const std::string& path, const std::string& name) {
    std::optional<Value> value = GetValue(path, name);
    if (!value || value->type != REG_SZ) {
        return std::nullopt;
    }
    std::string text(value->data.begin(), value->data.end());
    return text.substr(0, text.find('\0'));
}

// Creates the key path when it is missing; the first spelling of the name is kept as in
// RegSetValueEx.
void SetValue(const std::string& path, const std::string& name, DWORD type,
              const std::vector<BYTE>& data) {
    NodePtr node = FindOrCreate(path);
    NamedValue& slot = node->values[Lower(name)];
    if (slot.name.empty()) {
        slot.name = name;
    }
    slot.value.type = type;
    slot.value.data = data;
}

// The terminator is stored with the text, so "ab" becomes three bytes, the form IsPlainString
// exports as a string.
void SetString(const std::string& path, const std::string& name, const std::string& text) {
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);
    SetValue(path, name, REG_SZ, data);
}

void DeleteValue(const std::string& path, const std::string& name) {
    NodePtr node = Find(path);
    if (node) {
        node->values.erase(Lower(name));
    }
}

// Names come in the order of their lower-cased forms but with the spelling they were created with.
std::vector<std::string> SubkeyNames(const std::string& path) {
    std::vector<std::string> names;
    NodePtr node = Find(path);
    if (node) {
        for (const auto& [lower, child] : node->children) {
            names.push_back(child->name);
        }
    }
    return names;
}

std::vector<std::string> ValueNames(const std::string& path) {
    std::vector<std::string> names;
    NodePtr node = Find(path);
    if (node) {
        for (const auto& [lower, value] : node->values) {
            names.push_back(value.name);
        }
    }
    return names;
}

// Replaces the previous set, so 0 clears it. Read at each call by Resolve, create, open and
// delete.
void DenyRights(REGSAM rights) {
    Reg().denied = rights;
}

// Roots are not counted, since they never enter the handles map.
size_t OpenHandleCount() {
    return Reg().handles.size();
}

const std::vector<std::string>& QueryLog() {
    return Reg().queries;
}

// Resolve reads the mode at each call, so handles opened before the change follow the new mode
// too.
void SetRights(Rights rights) {
    Reg().rights = rights;
}

const std::vector<CreateKeyCall>& CreateKeyCalls() {
    return Reg().creates;
}

const std::vector<OpenKeyCall>& OpenKeyCalls() {
    return Reg().opens;
}

// Only the query log is cleared; the create and open records keep growing.
void ClearQueryLog() {
    Reg().queries.clear();
}

// ---- REGEDIT4 ----

namespace {

// Backslash and double quote get a backslash before them, e.g. a"b becomes "a\"b"; ParseQuoted
// undoes this.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// A REG_SZ whose bytes are plain text with exactly one terminating zero is
// written as a string; anything else as hex, so that every byte survives.
bool IsPlainString(const Value& v) {
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) {
        return false;
    }
    // The last byte, the terminator, is left out; {'a', 0, 0} fails because of the earlier zero.
    for (size_t i = 0; i + 1 < v.data.size(); ++i) {
        BYTE b = v.data[i];
        if (b == 0 || b == '\r' || b == '\n') {
            return false;
        }
    }
    return true;
}

// Bytes the text form cannot carry in a name: a line break would split the
// entry, a zero byte cannot come from the programs and marks a binary file.
bool CarriableName(const std::string& name) {
    // The length 3 puts the zero byte into the set, which a plain literal would end at.
    return name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Makes the bytes the text form cannot carry visible in error messages.
std::string Shown(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (c == '\0') {
            out += "<NUL>";
        } else {
            out += c;
        }
    }
    return out;
}

// Values are written in the order of their lower-cased names; the empty name is written as @.
void ExportValues(const Node& node, std::ostringstream& out) {
    for (const auto& [lower, nv] : node.values) {
        out << (nv.name.empty() ? std::string("@") : Quote(nv.name)) << "=";
        const Value& v = nv.value;
        if (IsPlainString(v)) {
            // The terminator is dropped, since the closing quote marks the end and import appends
            // a zero again.
            out << Quote(std::string(v.data.begin(), v.data.end() - 1));
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            char buf[16];
            // Read little-endian: bytes 78 56 34 12 give dword:12345678. The last byte is widened
            // first because shifting an int-promoted byte of 128 or more by 24 would overflow int.
            DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                      (static_cast<DWORD>(v.data[3]) << 24);
            std::snprintf(buf, sizeof buf, "dword:%08x", d);
            out << buf;
        } else {
            char buf[16];
            // REG_BINARY is written as "hex:", other types with their number in hex, e.g. type 7
            // as "hex(7):".
            if (v.type == REG_BINARY) {
                out << "hex:";
            } else {
                std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                out << buf;
            }
            for (size_t i = 0; i < v.data.size(); ++i) {
                if (i > 0) {
                    // After every 25 bytes the line ends in a backslash and continues indented by
                    // two spaces; import joins such lines again.
                    out << (i % 25 == 0 ? ",\\\r\n  " : ",");
                }
                std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
                out << buf;
            }
        }
        out << "\r\n";
    }
}

// The line after REGEDIT4 in what we write: how many keys and values follow
// and that the file ends with kEndLine, so that a file cut at a line end is
// told from a whole one. Hand-written files without it load as they are.
const char* const kCountPrefix = "; written by the simulated machine: ";
// Recognised on import only in files that carry the count line.
const char* const kEndLine = "; end";

// The text is produced even when error is set; only the form of ExportRegedit4 that returns bool
// withholds it.
struct ExportResult {
    std::string text;
    std::string error; // the first entry the text form cannot carry
};

// Walks the tree with a stack of its own and one path buffer, so a deep key
// costs neither recursion nor a copy of its path per level.
ExportResult Export() {
    // Counts the sections and values it writes, so the header can announce them.
    ExportResult result;
    std::ostringstream body;
    size_t keys = 0;
    size_t values = 0;
    // Only the first problem is kept; the walk goes on so that the text is complete.
    auto refuse = [&](const std::string& why) {
        if (result.error.empty()) {
            result.error = why;
        }
    };
    // Checks the path length and names for what import would refuse, then writes the header, the
    // values and a blank line.
    auto section = [&](const Node& node, const std::string& path) {
        if (path.size() > sim::registry::kMaxKeyPath) {
            refuse("the key " + Shown(path.substr(0, 64)) + "... is longer than " +
                   std::to_string(sim::registry::kMaxKeyPath) + " characters");
        }
        if (!CarriableName(path)) {
            refuse("the key name \"" + Shown(path) + "\" holds a line break or zero byte");
        }
        for (const auto& [lower, nv] : node.values) {
            if (!CarriableName(nv.name)) {
                refuse("the value name \"" + Shown(nv.name) + "\" under " + Shown(path) +
                       " holds a line break or zero byte");
            }
        }
        body << "[" << path << "]\r\n";
        ExportValues(node, body);
        body << "\r\n";
        ++keys;
        values += node.values.size();
    };
    struct Frame {
        const Node* node;
        std::map<std::string, NodePtr>::const_iterator next;
        // Lets the shared path buffer be cut back to this node when moving on to its next child.
        size_t pathLength; // of the path up to and including this node
    };
    for (const RootInfo& r : kRoots) {
        // Exported paths start with the full root name, the only form import accepts.
        const NodePtr& root = Reg().roots[r.handle];
        std::string path = r.name;
        // Values set on the root itself are a section of the root's name.
        if (!root->values.empty()) {
            section(*root, path);
        }
        std::vector<Frame> stack;
        stack.push_back({root.get(), root->children.begin(), path.size()});
        while (!stack.empty()) {
            Frame& top = stack.back();
            // A node whose children are all visited is popped and its parent continues.
            if (top.next == top.node->children.end()) {
                stack.pop_back();
                continue;
            }
            // The iterator is advanced before the push; top is not used after push_back, which may
            // move the frames.
            const Node& child = *(top.next++)->second;
            // E.g. from "HKEY_LOCAL_MACHINE\\A\\B" the buffer is cut back to
            // "HKEY_LOCAL_MACHINE\\A" before the sibling's name is appended.
            path.resize(top.pathLength);
            path += "\\";
            path += child.name;
            // A key with only subkeys gets no section: import creates it from its descendants'
            // paths. An empty leaf does get one, so that it survives.
            if (!child.values.empty() || child.children.empty()) {
                section(child, path);
            }
            stack.push_back({&child, child.children.begin(), path.size()});
        }
    }
    // E.g. "; written by the simulated machine: 3 keys, 5 values", followed by the sections and
    // the end line.
    result.text = "REGEDIT4\r\n" + std::string(kCountPrefix) + std::to_string(keys) + " keys, " +
                  std::to_string(values) + " values\r\n\r\n" + body.str() + kEndLine + "\r\n";
    return result;
}

// Expects *pos on the opening quote and leaves it just past the closing one; a backslash takes the
// next character literally. False when there is no opening quote or no closing one.
bool ParseQuoted(const std::string& line, size_t* pos, std::string* out) {
    if (*pos >= line.size() || line[*pos] != '"') {
        return false;
    }
    ++*pos;
    out->clear();
    while (*pos < line.size()) {
        char c = line[*pos];
        if (c == '\\' && *pos + 1 < line.size()) {
            *out += line[*pos + 1];
            *pos += 2;
        } else if (c == '"') {
            ++*pos;
            return true;
        } else {
            *out += c;
            ++*pos;
        }
    }
    return false;
}

// Commas, spaces and tabs separate the groups, each group being one or two hex digits: "01, ff,a"
// gives {0x01, 0xff, 0x0a}. Empty text gives no bytes and succeeds.
bool ParseHexBytes(const std::string& text, std::vector<BYTE>* out) {
    out->clear();
    std::string digits;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!digits.empty()) {
                if (digits.size() > 2) {
                    return false;
                }
                out->push_back(static_cast<BYTE>(std::stoul(digits, nullptr, 16)));
                digits.clear();
            }
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return false;
        }
    }
    if (!digits.empty()) {
        if (digits.size() > 2) {
            return false;
        }
        out->push_back(static_cast<BYTE>(std::stoul(digits, nullptr, 16)));
    }
    return true;
}

} // namespace

// Returns the text even when some entry could not be carried.
std::string ExportRegedit4() {
    return Export().text;
}

// On refusal *text is left unchanged.
bool ExportRegedit4(std::string* text, std::string* error) {
    ExportResult result = Export();
    if (!result.error.empty()) {
        if (error != nullptr) {
            *error = result.error;
        }
        return false;
    }
    *text = std::move(result.text);
    return true;
}

// Old handles are not carried over: after success they point into the replaced trees.
bool ImportRegedit4(const std::string& text, std::string* error) {
    // Parse into a fresh registry first; the live one changes only on success.
    Registry fresh;
    // Returns false so each check can end with return fail(...); the line number is 1-based.
    auto fail = [&](int lineNo, const std::string& why) {
        if (error != nullptr) {
            *error = "line " + std::to_string(lineNo) + ": " + why;
        }
        return false;
    };

    // Lines end at LF, and a CR just before it is dropped; a last line without LF is kept, while a
    // CR inside a line stays.
    std::vector<std::string> lines;
    {
        std::string current;
        for (char c : text) {
            if (c == '\n') {
                if (!current.empty() && current.back() == '\r') {
                    current.pop_back();
                }
                lines.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty()) {
            if (current.back() == '\r') {
                current.pop_back();
            }
            lines.push_back(current);
        }
    }
    // A zero byte never occurs in the text form: the file is binary or UTF-16.
    size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        return fail(static_cast<int>(std::count(text.begin(), text.begin() + zero, '\n')) + 1,
                    "the file holds a zero byte: not a REGEDIT4 text file (binary or UTF-16?)");
    }
    if (lines.empty() || lines[0] != "REGEDIT4") {
        return fail(1, "the file does not begin with REGEDIT4");
    }

    // The count line our export writes; when present the file must hold
    // exactly what it announces and end with the end line.
    bool counted = false;
    size_t announcedKeys = 0;
    size_t announcedValues = 0;
    // The count line is optional; rfind at position 0 tests that the line starts with the prefix.
    if (lines.size() > 1 && lines[1].rfind(kCountPrefix, 0) == 0) {
        unsigned long long k = 0;
        unsigned long long v = 0;
        // The numbers are written back and compared with the line, so only the exact form export
        // writes passes, e.g. "03 keys" or trailing text fails.
        if (std::sscanf(lines[1].c_str() + std::strlen(kCountPrefix), "%llu keys, %llu values", &k,
                        &v) != 2 ||
            lines[1] !=
                kCountPrefix + std::to_string(k) + " keys, " + std::to_string(v) + " values") {
            return fail(2, "the count line is malformed");
        }
        counted = true;
        announcedKeys = k;
        announcedValues = v;
    }
    size_t keyCount = 0;
    size_t valueCount = 0;
    // Stays 0 until the end line is seen.
    int endLine = 0;

    NodePtr key;
    // Starts after the REGEDIT4 line; the count line, beginning with ';', passes as a comment. i
    // may advance further when lines are joined.
    for (size_t i = 1; i < lines.size(); ++i) {
        int lineNo = static_cast<int>(i + 1);
        std::string line = lines[i];
        // The export writes text only; a zero byte would cut a key's path short
        // and put its values on the key above.
        if (line.find('\0') != std::string::npos) {
            return fail(lineNo, "a zero byte in the text");
        }
        // Continued hex lists end in a backslash.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
            line.pop_back();
            if (++i >= lines.size()) {
                return fail(lineNo, "a continued line has no continuation");
            }
            line += lines[i];
        }
        size_t start = line.find_first_not_of(" \t");
        // Blank lines are skipped, even after the end line.
        if (start == std::string::npos) {
            continue;
        }
        // Anything that is not blank after the end line, comments included, is refused.
        if (endLine != 0) {
            return fail(lineNo, "an entry after the end line");
        }
        if (line[start] == ';') {
            // The end line must match exactly, without leading blanks; in files without a count
            // line it is an ordinary comment.
            if (counted && line == kEndLine) {
                endLine = lineNo;
            }
            continue;
        }
        line = line.substr(start);
        if (line[0] == '[') {
            if (line.back() != ']') {
                return fail(lineNo, "a key line does not end in ]");
            }
            // size minus 2 is the path between the brackets; a lone "[" already failed the check
            // above.
            if (line.size() - 2 > kMaxKeyPath) {
                return fail(lineNo, "a key path longer than " + std::to_string(kMaxKeyPath) +
                                        " characters");
            }
            // Counted per header, so a repeated section counts twice, as export never writes one.
            ++keyCount;
            // A lone CR inside a line: such a name could not be written back.
            if (line.find('\r') != std::string::npos) {
                return fail(lineNo, "a key name holds a carriage return");
            }
            std::vector<std::string> parts = SplitPath(line.substr(1, line.size() - 2).c_str());
            if (parts.empty()) {
                return fail(lineNo, "empty key name");
            }
            NodePtr node;
            // Only full root names are accepted here, unlike the test paths, which also take short
            // names.
            for (const RootInfo& r : kRoots) {
                if (Lower(parts[0]) == Lower(r.name)) {
                    node = fresh.roots[r.handle];
                }
            }
            if (!node) {
                return fail(lineNo, "unknown root key " + parts[0]);
            }
            // A section naming a key that already exists reuses its node, so its values merge.
            for (size_t p = 1; p < parts.size(); ++p) {
                NodePtr next = Child(node, parts[p]);
                node = next ? next : AddChild(node, parts[p]);
            }
            // Following value lines belong to this key until the next header.
            key = node;
            continue;
        }
        if (!key) {
            return fail(lineNo, "a value comes before any key");
        }
        std::string name;
        size_t pos = 0;
        // "@" is the default value, stored under the empty name.
        if (line[0] == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, &pos, &name)) {
            return fail(lineNo, "a value name is not quoted");
        }
        // Zero bytes were refused above and lines split at LF, so a carriage return is the only
        // byte that can fail here.
        if (!CarriableName(name)) {
            return fail(lineNo, "a value name holds a carriage return");
        }
        if (pos >= line.size() || line[pos] != '=') {
            return fail(lineNo, "a value has no =");
        }
        ++pos;
        std::string rest = line.substr(pos);
        Value value;
        // The string must end exactly at the line's end; text after the closing quote fails.
        if (!rest.empty() && rest[0] == '"') {
            std::string str;
            size_t qpos = 0;
            if (!ParseQuoted(rest, &qpos, &str) || qpos != rest.size()) {
                return fail(lineNo, "a string value is not closed");
            }
            value.type = REG_SZ;
            value.data.assign(str.begin(), str.end());
            value.data.push_back(0);
        } else if (rest.rfind("dword:", 0) == 0) {
            std::string digits = rest.substr(6);
            // Exactly eight digits, so stoul below cannot exceed 32 bits.
            if (digits.size() != 8 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                return fail(lineNo, "a dword value is not eight hex digits");
            }
            DWORD d = static_cast<DWORD>(std::stoul(digits, nullptr, 16));
            value.type = REG_DWORD;
            // Stored little-endian, the byte order export reads.
            value.data = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8),
                          static_cast<BYTE>(d >> 16), static_cast<BYTE>(d >> 24)};
        } else if (rest.rfind("hex", 0) == 0) {
            size_t colon = rest.find(':');
            if (colon == std::string::npos) {
                return fail(lineNo, "a hex value has no colon");
            }
            // The text between "hex" and the colon: empty means REG_BINARY, and "(7)" means type
            // 7.
            std::string kind = rest.substr(3, colon - 3);
            if (kind.empty()) {
                value.type = REG_BINARY;
            } else if (kind.size() >= 3 && kind.front() == '(' && kind.back() == ')' &&
                       kind.size() <= 10 &&
                       kind.find_first_not_of("0123456789abcdefABCDEF", 1) == kind.size() - 1) {
                // stoul stops at the closing parenthesis.
                value.type = static_cast<DWORD>(std::stoul(kind.substr(1), nullptr, 16));
            } else {
                return fail(lineNo, "a hex value has a malformed type");
            }
            if (!ParseHexBytes(rest.substr(colon + 1), &value.data)) {
                return fail(lineNo, "a hex value has a malformed byte");
            }
        } else {
            return fail(lineNo, "a value of unknown form");
        }
        // A repeated name replaces the earlier value and takes its spelling, and valueCount still
        // counts both lines.
        NamedValue& slot = key->values[Lower(name)];
        slot.name = name;
        slot.value = value;
        ++valueCount;
    }
    // A counted file must have the announced numbers and the end line; a cut-off file fails here
    // even when every line parsed.
    if (counted) {
        int last = static_cast<int>(lines.size());
        if (keyCount != announcedKeys || valueCount != announcedValues) {
            return fail(last, "the file holds " + std::to_string(keyCount) + " keys and " +
                                  std::to_string(valueCount) + " values of the " +
                                  std::to_string(announcedKeys) + " and " +
                                  std::to_string(announcedValues) + " it announces (truncated?)");
        }
        if (endLine == 0) {
            return fail(last, "the file ends before its end line (truncated?)");
        }
    }
    Registry& live = Reg();
    for (auto& [handle, root] : fresh.roots) {
        // Old roots and their subtrees are marked deleted, so handles into them report
        // ERROR_KEY_DELETED instead of seeing the old data.
        MarkDeleted(live.roots[handle]);
        live.roots[handle] = root;
    }
    return true;
}

} // namespace sim::registry
