// The simulated registry where its rules are not obvious: dispositions, the
// buffer-size protocol, access rights, Windows 95 key deletion, and the
// REGEDIT4 file form.
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

HKEY Create(const char* path, DWORD* disposition = nullptr, REGSAM access = KEY_ALL_ACCESS) {
    char noClass[1] = "";
    HKEY key = nullptr;
    DWORD d = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, noClass, REG_OPTION_NON_VOLATILE, access,
                             nullptr, &key, &d),
              ERROR_SUCCESS);
    if (disposition != nullptr) {
        *disposition = d;
    }
    return key;
}

TEST(Registry, CreateReportsWhetherTheKeyIsNewAndMakesIntermediateKeys) {
    DWORD disposition = 0;
    HKEY key = Create("Software\\A\\B", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_TRUE(sim::registry::KeyExists("HKEY_LOCAL_MACHINE\\Software\\A"));
    RegCloseKey(key);

    key = Create("software\\a\\b", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    // Names keep the case they were created with.
    EXPECT_EQ(sim::registry::SubkeyNames("Software\\A"), std::vector<std::string>{"B"});
    EXPECT_EQ(sim::registry::OpenHandleCount(), 0u);
}

TEST(Registry, OpenOfAMissingKeyFails) {
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST(Registry, QueryFollowsTheBufferSizeProtocol) {
    sim::registry::SetString("Software\\V", "Name", "hello"); // six bytes with the zero
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\V", 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "NAME", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    size = 5;
    EXPECT_EQ(
        RegQueryValueEx(key, "Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer[0], 'x') << "a buffer that is too small receives nothing";

    size = sizeof buffer;
    EXPECT_EQ(
        RegQueryValueEx(key, "Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(buffer, "hello");

    EXPECT_EQ(RegQueryValueEx(key, "Other", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(
        RegQueryValueEx(key, "Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), nullptr),
        ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST(Registry, HandlesCarryOnlyTheRightsTheyWereOpenedWith) {
    sim::registry::SetString("Software\\R", "v", "1");
    HKEY readOnly = nullptr;
    HKEY writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\R", 0, KEY_READ, &readOnly),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\R", 0, KEY_SET_VALUE, &writeOnly),
              ERROR_SUCCESS);
    const BYTE data[] = "2";
    EXPECT_EQ(RegSetValueEx(readOnly, "v", 0, REG_SZ, data, 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, "v"), ERROR_ACCESS_DENIED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(writeOnly, "v", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueEx(writeOnly, "v", 0, REG_SZ, data, 2), ERROR_SUCCESS);
    EXPECT_EQ(sim::registry::GetString("Software\\R", "v"), "2");
    RegCloseKey(readOnly);
    RegCloseKey(writeOnly);
}

// Windows 95 has no registry security: under its rule a handle opened for
// reading may write, and one opened for writing may read. The rule is the
// machine's, so it holds for handles opened before it was set.
TEST(Registry, UnderTheWindows95RuleEveryHandleMayDoEverything) {
    sim::registry::SetString("Software\\R", "v", "1");
    HKEY readOnly = nullptr;
    HKEY writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\R", 0, KEY_READ, &readOnly),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\R", 0, KEY_SET_VALUE, &writeOnly),
              ERROR_SUCCESS);
    const BYTE data[] = "2";
    DWORD size = 0;

    sim::registry::SetRights(sim::registry::Rights::Windows95);
    EXPECT_EQ(RegSetValueEx(readOnly, "v", 0, REG_SZ, data, 2), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(writeOnly, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(RegSetValueEx(readOnly, "w", 0, REG_SZ, data, 2), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(readOnly, "w"), ERROR_SUCCESS);
    HKEY sub = nullptr;
    char noClass[1] = "";
    EXPECT_EQ(RegCreateKeyEx(readOnly, "Sub", 0, noClass, 0, KEY_READ, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_TRUE(sim::registry::KeyExists("Software\\R\\Sub"));
    // What the machine refuses, it refuses under either rule.
    sim::registry::DenyRights(KEY_SET_VALUE);
    EXPECT_EQ(RegSetValueEx(readOnly, "v", 0, REG_SZ, data, 2), ERROR_ACCESS_DENIED);
    sim::registry::DenyRights(0);

    sim::registry::SetRights(sim::registry::Rights::PerHandle);
    EXPECT_EQ(RegSetValueEx(readOnly, "v", 0, REG_SZ, data, 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueEx(writeOnly, "v", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
    RegCloseKey(writeOnly);
}

// Every RegOpenKeyEx is recorded with its options and the rights asked for,
// whether it succeeds or not.
TEST(Registry, OpenKeyCallsRecordOptionsAndAccessOfEveryCall) {
    sim::registry::CreateKey("Software\\B");
    HKEY key = nullptr;
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x4321));
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\B", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(key, nullptr, 3, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(bogus, "Y", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);

    const auto& calls = sim::registry::OpenKeyCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].path, "HKLM\\Software\\B");
    EXPECT_EQ(calls[0].options, 0u);
    EXPECT_EQ(calls[0].desired, static_cast<REGSAM>(KEY_SET_VALUE));
    EXPECT_EQ(calls[1].path, "HKLM\\Software\\B\\");
    EXPECT_EQ(calls[1].options, 3u);
    EXPECT_EQ(calls[1].desired, static_cast<REGSAM>(KEY_READ));
    EXPECT_EQ(calls[2].path, "HKLM\\Software\\Missing");
    EXPECT_EQ(calls[2].desired, static_cast<REGSAM>(KEY_ALL_ACCESS));
    EXPECT_EQ(calls[3].path, "?\\Y");
}

// Every RegCreateKeyEx is recorded with the arguments the key's rights and
// the platform ignore, so a test can check what a program passes.
TEST(Registry, CreateKeyCallsRecordReservedClassOptionsAccessAndSecurity) {
    char noClass[1] = "";
    char someClass[] = "Cls";
    SECURITY_ATTRIBUTES security{};
    HKEY key = nullptr;
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x4321));
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\A", 0, noClass, REG_OPTION_NON_VOLATILE,
                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\A", 7, nullptr, REG_OPTION_VOLATILE, KEY_READ,
                   &security, &key, nullptr);
    RegCloseKey(key);
    RegCreateKeyEx(HKEY_CURRENT_USER, "X", 0, someClass, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyEx(bogus, "Y", 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_HANDLE);

    const auto& calls = sim::registry::CreateKeyCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].path, "HKLM\\Software\\A");
    EXPECT_EQ(calls[0].reserved, 0u);
    EXPECT_EQ(calls[0].className, std::optional<std::string>(""));
    EXPECT_EQ(calls[0].options, static_cast<DWORD>(REG_OPTION_NON_VOLATILE));
    EXPECT_EQ(calls[0].desired, static_cast<REGSAM>(KEY_ALL_ACCESS));
    EXPECT_FALSE(calls[0].securityAttributes);

    EXPECT_EQ(calls[1].reserved, 7u);
    EXPECT_EQ(calls[1].className, std::nullopt);
    EXPECT_EQ(calls[1].options, static_cast<DWORD>(REG_OPTION_VOLATILE));
    EXPECT_EQ(calls[1].desired, static_cast<REGSAM>(KEY_READ));
    EXPECT_TRUE(calls[1].securityAttributes);

    EXPECT_EQ(calls[2].path, "HKCU\\X");
    EXPECT_EQ(calls[2].className, std::optional<std::string>("Cls"));
    EXPECT_EQ(calls[3].path, "?\\Y");
}

TEST(Registry, DeniedRightsRefuseOpeningAndCreating) {
    sim::registry::CreateKey("Software\\Existing");
    sim::registry::DenyRights(KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE);
    char noClass[1] = "";
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Existing", 0, noClass, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\New", 0, noClass, 0, KEY_READ, nullptr,
                             &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(sim::registry::KeyExists("Software\\New"));
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Existing", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Existing"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(sim::registry::KeyExists("Software\\Existing"));
}

TEST(Registry, DeletingAKeyTakesItsSubkeysAndValues) {
    sim::registry::SetString("Enum\\PCI\\Dev\\Instance\\Sub", "x", "1");
    sim::registry::SetString("Enum\\PCI\\Dev", "y", "2");
    sim::registry::SetString("Enum\\PCI\\Other", "z", "3");
    HKEY open = nullptr;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Enum\\PCI\\Dev\\Instance", 0, KEY_ALL_ACCESS, &open),
        ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "enum\\pci\\DEV"), ERROR_SUCCESS);

    EXPECT_FALSE(sim::registry::KeyExists("Enum\\PCI\\Dev"));
    EXPECT_TRUE(sim::registry::KeyExists("Enum\\PCI\\Other"));
    // A handle into the deleted tree no longer reaches anything.
    const BYTE data[] = "1";
    EXPECT_EQ(RegSetValueEx(open, "v", 0, REG_SZ, data, 2), ERROR_KEY_DELETED);
    EXPECT_FALSE(sim::registry::KeyExists("Enum\\PCI\\Dev\\Instance"));
    RegCloseKey(open);

    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Enum\\PCI\\Dev"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, ""), ERROR_BADKEY);
    EXPECT_TRUE(sim::registry::KeyExists("Enum\\PCI"));
}

TEST(Registry, OperationsAreLoggedInOrderWithTheirResults) {
    sim::registry::SetString("Software\\Run", "Keep", "a");
    sim::registry::SetString("Software\\Run", "Drop", "b");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Run", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    RegDeleteValue(key, "Drop");
    RegDeleteValue(key, "Drop");
    RegCloseKey(key);
    RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Gone");
    std::vector<std::string> expected = {
        "RegDeleteValue HKLM\\Software\\Run [Drop] -> 0",
        "RegDeleteValue HKLM\\Software\\Run [Drop] -> 2",
        "RegDeleteKey HKLM\\Software\\Gone -> 2",
    };
    EXPECT_EQ(sim::OperationLog(), expected);
}

TEST(Registry, InvalidHandlesAreRefused) {
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(bogus, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
}

TEST(Regedit4, RoundTripKeepsEveryByte) {
    sim::registry::SetString("Software\\Veridane\\Corvantis", "GAMMA_PalBrightCtrls", "5 -3 0");
    sim::registry::SetString("Software\\Quotes", "say \"hi\"", "back\\slash \"q\"");
    sim::registry::SetString("Software\\Quotes", "", "default");
    sim::registry::SetValue("Software\\Raw", "noterm", REG_SZ, {'a', 'b'});
    sim::registry::SetValue("Software\\Raw", "dw", REG_DWORD, {1, 2, 3, 4});
    std::vector<BYTE> longBinary(100);
    for (size_t i = 0; i < longBinary.size(); ++i) {
        longBinary[i] = static_cast<BYTE>(i * 7);
    }
    sim::registry::SetValue("Software\\Raw", "bin", REG_BINARY, longBinary);
    sim::registry::SetValue("Software\\Raw", "multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0});
    sim::registry::CreateKey("Software\\Empty");
    sim::registry::SetString("HKEY_CURRENT_USER\\Control Panel", "x", "\xE9t\xE9");

    std::string text = sim::registry::ExportRegedit4();
    EXPECT_EQ(text.rfind("REGEDIT4\r\n", 0), 0u);
    EXPECT_NE(text.find("\"GAMMA_PalBrightCtrls\"=\"5 -3 0\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"dw\"=dword:04030201\r\n"), std::string::npos);

    // Change everything, then import: the exported state comes back whole.
    sim::registry::DeleteKey("Software");
    sim::registry::SetString("Software\\Stray", "s", "1");
    std::string error;
    ASSERT_TRUE(sim::registry::ImportRegedit4(text, &error)) << error;
    EXPECT_EQ(sim::registry::ExportRegedit4(), text);
    EXPECT_FALSE(sim::registry::KeyExists("Software\\Stray"));
    EXPECT_TRUE(sim::registry::KeyExists("Software\\Empty"));
    EXPECT_EQ(sim::registry::GetValue("Software\\Raw", "bin")->data, longBinary);
    EXPECT_EQ(sim::registry::GetString("Software\\Quotes", "say \"hi\""), "back\\slash \"q\"");
}

TEST(Regedit4, AMalformedFileChangesNothingAndSaysWhere) {
    sim::registry::SetString("Software\\Keep", "v", "1");
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"", "line 1"},
        {"REGEDIT5\r\n", "line 1"},
        {"REGEDIT4\r\n\"v\"=\"1\"\r\n", "line 2"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"unterminated\r\n", "line 3"},
        {"REGEDIT4\r\n[HKEY_NOWHERE\\A]\r\n", "line 2"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=dword:123\r\n", "line 3"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=hex:01,zz\r\n", "line 3"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=hex:01,\\\r\n", "line 3"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A\r\n", "line 2"},
        // Names that could not be written back as they are.
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A\rB]\r\n", "line 2"},
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\rw\"=\"1\"\r\n", "line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(sim::registry::ImportRegedit4(c.text, &error));
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_EQ(sim::registry::GetString("Software\\Keep", "v"), "1");
        EXPECT_FALSE(sim::registry::KeyExists("A"));
    }
}

// Values set directly on a root key are part of the registry like any other.
TEST(Regedit4, ValuesOnARootKeyComeBack) {
    sim::registry::SetString("HKEY_LOCAL_MACHINE", "OnTheRoot", "1");
    sim::registry::SetValue("HKEY_CURRENT_USER", "", REG_DWORD, {1, 2, 3, 4});
    sim::registry::SetString("Software\\Below", "v", "2");
    const std::string text = sim::registry::ExportRegedit4();
    sim::registry::DeleteValue("HKEY_LOCAL_MACHINE", "OnTheRoot");
    sim::registry::DeleteValue("HKEY_CURRENT_USER", "");

    std::string error;
    ASSERT_TRUE(sim::registry::ImportRegedit4(text, &error)) << error;
    EXPECT_EQ(sim::registry::GetString("HKEY_LOCAL_MACHINE", "OnTheRoot"), "1");
    ASSERT_TRUE(sim::registry::GetValue("HKEY_CURRENT_USER", ""));
    EXPECT_EQ(sim::registry::GetValue("HKEY_CURRENT_USER", "")->data,
              (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_EQ(sim::registry::GetString("Software\\Below", "v"), "2");
    EXPECT_EQ(sim::registry::ExportRegedit4(), text);
}

// Every cut of our export at a line end is refused (the count line and the end
// line give it away); a hand-written file without them still loads.
TEST(Regedit4, AFileCutAtALineEndIsRefused) {
    sim::registry::SetString("Software\\A", "one", "1");
    sim::registry::SetString("Software\\A\\B", "two", "2");
    sim::registry::SetValue("Software\\C", "long", REG_BINARY, std::vector<BYTE>(60, 7));
    sim::registry::CreateKey("Software\\Empty");
    const std::string text = sim::registry::ExportRegedit4();
    // A cut right after the first line leaves a file any hand-written one could
    // be; the machine folder refuses that one (a registry without a key).
    int cuts = 0;
    for (size_t end = text.find('\n', text.find('\n') + 1); end + 1 < text.size();
         end = text.find('\n', end + 1)) {
        SCOPED_TRACE(text.substr(0, end + 1));
        std::string error;
        EXPECT_FALSE(sim::registry::ImportRegedit4(text.substr(0, end + 1), &error));
        EXPECT_NE(error.find("line "), std::string::npos) << error;
        ++cuts;
    }
    EXPECT_GT(cuts, 10);
    EXPECT_EQ(sim::registry::GetString("Software\\A\\B", "two"), "2");

    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    const std::string count = "; written by the simulated machine: ";
    const Case cases[] = {
        {"hand-written, no count line",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\H]\r\n\"v\"=\"1\"\r\n", true},
        {"counted and whole",
         "REGEDIT4\r\n" + count +
             "1 keys, 1 values\r\n[HKEY_LOCAL_MACHINE\\H]\r\n\"v\"=\"1\"\r\n"
             "; end\r\n",
         true},
        {"claims more keys than it holds",
         "REGEDIT4\r\n" + count +
             "2 keys, 1 values\r\n[HKEY_LOCAL_MACHINE\\H]\r\n\"v\"=\"1\"\r\n"
             "; end\r\n",
         false},
        {"claims more values than it holds",
         "REGEDIT4\r\n" + count +
             "1 keys, 9 values\r\n[HKEY_LOCAL_MACHINE\\H]\r\n\"v\"=\"1\"\r\n"
             "; end\r\n",
         false},
        {"no end line",
         "REGEDIT4\r\n" + count + "1 keys, 1 values\r\n[HKEY_LOCAL_MACHINE\\H]\r\n\"v\"=\"1\"\r\n",
         false},
        {"an entry after the end line",
         "REGEDIT4\r\n" + count +
             "1 keys, 1 values\r\n[HKEY_LOCAL_MACHINE\\H]\r\n\"v\"=\"1\"\r\n"
             "; end\r\n\"w\"=\"2\"\r\n",
         false},
        {"a malformed count line", "REGEDIT4\r\n" + count + "one key\r\n; end\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(sim::registry::ImportRegedit4(c.text, &error), c.loads) << error;
        EXPECT_EQ(sim::registry::KeyExists("Software\\A"), !c.loads);
        if (c.loads) {
            ASSERT_TRUE(sim::registry::ImportRegedit4(text, &error)) << error;
        }
    }
}

// Text the .reg form cannot carry is refused by the checked export, and what
// it can carry comes back byte for byte.
TEST(Regedit4, TheCheckedExportRefusesNamesWithLineBreaks) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"CR in a value name", "Software\\K", "a\rb"},
        {"LF in a value name", "Software\\K", "a\nb"},
        {"zero byte in a value name", "Software\\K", std::string("a\0b", 3)},
        {"LF in a key name", "Software\\K\nL", "v"},
        {"CR ending a key name", "Software\\K\r", "v"},
        {"a key path of 256 characters", "Software\\" + std::string(228, 'k'), "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::registry::DeleteKey("Software");
        sim::registry::SetString(c.key, c.value, "x");
        std::string text = "untouched";
        std::string error;
        EXPECT_FALSE(sim::registry::ExportRegedit4(&text, &error));
        EXPECT_EQ(text, "untouched");
        EXPECT_FALSE(error.empty());
    }

    // Every other byte survives, in names and in string data.
    sim::registry::DeleteKey("Software");
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n' && b != '\\') {
            bytes += static_cast<char>(b);
        }
    }
    const std::string longest = "Software\\" + std::string(227, 'k'); // 255 with the root
    const std::string keyName = bytes.substr(bytes.size() - 128);     // within the 255
    sim::registry::SetString("Software\\" + keyName, bytes + "\\", bytes + "\r\n\\");
    sim::registry::SetString(longest, "v", "1");
    std::string text;
    std::string error;
    ASSERT_TRUE(sim::registry::ExportRegedit4(&text, &error)) << error;
    sim::registry::DeleteKey("Software");
    ASSERT_TRUE(sim::registry::ImportRegedit4(text, &error)) << error;
    EXPECT_EQ(sim::registry::GetString("Software\\" + keyName, bytes + "\\"), bytes + "\r\n\\");
    EXPECT_EQ(sim::registry::GetString(longest, "v"), "1");
}

// A key too deep for the real registry is refused with a clear error, in time
// linear in the file (20,000 levels took seconds and a gigabyte before).
TEST(Regedit4, AKeyPathLongerThanTheRegistryAllowsIsRefused) {
    sim::registry::SetString("Software\\Keep", "v", "1");
    std::string deep = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 100000; ++i) {
        deep += "\\a";
    }
    deep += "]\r\n\"v\"=\"1\"\r\n";
    std::string error;
    EXPECT_FALSE(sim::registry::ImportRegedit4(deep, &error));
    EXPECT_EQ(error.rfind("line 3: a key path longer than 255 characters", 0), 0u) << error;
    EXPECT_EQ(sim::registry::GetString("Software\\Keep", "v"), "1");
    EXPECT_FALSE(sim::registry::KeyExists("a"));
}

TEST(Regedit4, ABinaryOrUtf16FileIsNamedSo) {
    const std::string utf16("\xFF\xFER\0E\0G\0E\0D\0I\0T\0\x34\0\r\0\n\0", 22);
    for (const std::string& text : {utf16, std::string("REGEDIT4\r\n\0\0\x01", 13)}) {
        std::string error;
        EXPECT_FALSE(sim::registry::ImportRegedit4(text, &error));
        EXPECT_NE(error.find("binary or UTF-16"), std::string::npos) << error;
    }
}

TEST(Regedit4, AZeroByteAnywhereIsRefusedAndChangesNothing) {
    // A key line cut at its zero byte once put the values on the key above
    // (the root, for the first part), where the export then lost them.
    using namespace std::string_literals;
    sim::registry::SetString("Software\\Keep", "v", "1");
    const std::string texts[] = {
        "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\\0A]\r\n\"v\"=\"1\"\r\n"s,
        "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A\0B]\r\n\"v\"=\"1\"\r\n"s,
        "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\0w\"=\"1\"\r\n"s,
        "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"1\0\"\r\n"s,
    };
    for (const std::string& text : texts) {
        std::string error;
        EXPECT_FALSE(sim::registry::ImportRegedit4(text, &error));
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        EXPECT_EQ(sim::registry::GetString("Software\\Keep", "v"), "1");
        EXPECT_FALSE(sim::registry::KeyExists("A"));
        EXPECT_TRUE(sim::registry::ValueNames("HKEY_LOCAL_MACHINE").empty());
    }
}

} // namespace
