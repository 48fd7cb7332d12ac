// uninstaller.exe under Wine, against a prefix prepared with the board's keys
// and files and their near-miss neighbours.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/cases.h"
#include "tests/wine/driver.h"

namespace wine {

namespace {

const char* const kDisplayClass = "System\\CurrentControlSet\\Services\\Class\\Display";
const char* const kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

const char* const kBoardKeys[] = {
    "Enum\\PCI\\VEN_5C3E&DEV_0003",
    "Enum\\PCI\\VEN_5C3E&DEV_0003&SUBSYS_00014D72&REV_03",
    "Enum\\PCI\\VEN_5C3E&DEV_0003&SUBSYS_00024D72&REV_03",
    "Enum\\PCI\\VEN_5C3E&DEV_0003&SUBSYS_00035C3E&REV_03",
    "Enum\\PCI\\VEN_5C3E&DEV_0003&SUBSYS_00045C3E&REV_03",
    "Software\\Zorbital\\Kelvane",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorbital Kelvane",
    // The board's display-class keys, whose DEFAULT says "zorb16qk.drv".
    "System\\CurrentControlSet\\Services\\Class\\Display\\0003",
    "System\\CurrentControlSet\\Services\\Class\\Display\\0009",
};

// Neighbours that differ by a little and must stay.
const char* const kNeighbourKeys[] = {
    "Enum\\PCI\\VEN_5C3E&DEV_0004",
    "Enum\\PCI\\VEN_5C3E&DEV_0003&SUBSYS_00054D72&REV_03",
    "Software\\Zorbital",
    "Software\\Zorbital\\KelvaneX",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorbital Kelvane 2",
    "System\\CurrentControlSet\\Services\\Class\\Display\\0000", // another driver
    "System\\CurrentControlSet\\Services\\Class\\Display\\0001", // "ZORB16QK.DRV"
    "System\\CurrentControlSet\\Services\\Class\\Display\\0002", // DEFAULT without drv
    "System\\CurrentControlSet\\Services\\Class\\Display\\0010", // beyond 0009
};

// A device key with a device subkey: Windows 95 deletes it with its subkey
// (NT refuses a key that has subkeys). Wine, reporting Windows 95 to the
// program, deletes it as Windows 95 does.
const char* const kDeviceWithSubkey = "Enum\\PCI\\VEN_5C3E&DEV_0003&SUBSYS_00045C3E&REV_03";

// The system folder as the program sees it: a 32-bit program's is syswow64.
std::string SystemDirectory() {
    char path[MAX_PATH];
    if (Where().i686) {
        GetSystemWow64DirectoryA(path, MAX_PATH);
    } else {
        GetSystemDirectoryA(path, MAX_PATH);
    }
    return path;
}

std::string WindowsDirectory() {
    char path[MAX_PATH];
    GetWindowsDirectoryA(path, MAX_PATH);
    return path;
}

std::vector<std::string> BoardFiles() {
    std::string system = SystemDirectory();
    std::string windows = WindowsDirectory();
    std::vector<std::string> files;
    for (const char* name : {"zorb16qk.drv", "zorbqk.vxd", "zorb32qk.dll", "plume3x.dll",
                             "zorbqkps.dll", "zorbqkps.hlp", "zorbspl3.dll"}) {
        files.push_back(system + "\\" + name);
    }
    for (const char* name :
         {"inf\\quenor.inf", "inf\\other\\quenor.inf", "inf\\other\\BrisantaQuenor.inf"}) {
        files.push_back(windows + "\\" + name);
    }
    return files;
}

std::vector<std::string> NeighbourFiles() {
    std::string system = SystemDirectory();
    std::string windows = WindowsDirectory();
    return {system + "\\zorb16qk.drv.bak", system + "\\zorb16qk.dr",
            system + "\\zorbqk2.vxd",      windows + "\\zorb16qk.drv",
            windows + "\\inf\\quenor.pnf", windows + "\\inf\\other\\quenor2.inf",
            system + "\\inf\\quenor.inf"};
}

void DisplayClassKey(const char* number, const char* driver) {
    std::string key = std::string(kDisplayClass) + "\\" + number;
    RegSet(key.c_str(), "DriverDesc", "display adapter");
    RegCreate((key + "\\DEFAULT").c_str());
    if (driver != nullptr) {
        RegSet((key + "\\DEFAULT").c_str(), "drv", driver);
    }
    // MODES holds values only: on NT a subkey of it would keep it alive.
    RegSet((key + "\\MODES").c_str(), "8", "640,480");
    RegCreate((key + "\\shellex").c_str());
}

void Prepare() {
    RegDeleteAll("Enum\\PCI");
    RegDeleteAll("Software\\Zorbital");
    RegDeleteAll(kDisplayClass);
    RegDeleteAll((std::string(kUninstallKey) + "\\Zorbital Kelvane").c_str());
    RegDeleteAll((std::string(kUninstallKey) + "\\Zorbital Kelvane 2").c_str());

    for (const char* key : kBoardKeys) {
        if (strncmp(key, kDisplayClass, strlen(kDisplayClass)) != 0) {
            RegSet(key, "DeviceDesc", "Ardenvale");
        }
    }
    RegCreate((std::string(kDeviceWithSubkey) + "\\000800").c_str());
    for (const char* key : kNeighbourKeys) {
        if (strncmp(key, kDisplayClass, strlen(kDisplayClass)) != 0) {
            RegSet(key, "DeviceDesc", "neighbour");
        }
    }
    DisplayClassKey("0000", "vga.drv");
    DisplayClassKey("0001", "ZORB16QK.DRV");
    DisplayClassKey("0002", nullptr);
    DisplayClassKey("0003", "zorb16qk.drv");
    DisplayClassKey("0009", "zorb16qk.drv");
    DisplayClassKey("0010", "zorb16qk.drv");
    RegSet(kRunKey, "OrevalKelvane", "C:\\WINDOWS\\SYSTEM\\zorbqk.exe");
    RegSet(kRunKey, "OrevalKelvane2", "stays");

    std::string windows = WindowsDirectory();
    CreateDirectoryA((windows + "\\inf").c_str(), NULL);
    CreateDirectoryA((windows + "\\inf\\other").c_str(), NULL);
    CreateDirectoryA((SystemDirectory() + "\\inf").c_str(), NULL);
    for (const std::string& file : BoardFiles()) {
        WriteFileText(file, "board file");
    }
    for (const std::string& file : NeighbourFiles()) {
        WriteFileText(file, "neighbour");
    }
}

void CheckNeighboursKept() {
    for (const char* key : kNeighbourKeys) {
        CHECK(RegKeyExists(key), std::string("neighbour key deleted: ") + key);
    }
    for (const char* sub :
         {"0000\\DEFAULT", "0000\\MODES", "0001\\DEFAULT", "0002\\shellex", "0010\\DEFAULT"}) {
        std::string key = std::string(kDisplayClass) + "\\" + sub;
        CHECK(RegKeyExists(key.c_str()), "neighbour key deleted: " + key);
    }
    CHECK_EQ_STR(RegGet(kRunKey, "OrevalKelvane2"), "stays");
    for (const std::string& file : NeighbourFiles()) {
        CHECK(FileExists(file), "neighbour file deleted: " + file);
    }
}

void CheckNothingDeleted() {
    for (const char* key : kBoardKeys) {
        CHECK(RegKeyExists(key), std::string("key deleted: ") + key);
    }
    CHECK(RegGet(kRunKey, "OrevalKelvane") != "(none)", "the Run value was deleted");
    for (const std::string& file : BoardFiles()) {
        CHECK(FileExists(file), "file deleted: " + file);
    }
    CheckNeighboursKept();
}

void CheckBoardRemoved() {
    for (const char* key : kBoardKeys) {
        CHECK(!RegKeyExists(key), std::string("key left: ") + key);
    }
    CHECK(!RegKeyExists((std::string(kDeviceWithSubkey) + "\\000800").c_str()),
          "the device key's subkey was left");
    CHECK_EQ_STR(RegGet(kRunKey, "OrevalKelvane"), "(none)");
    for (const std::string& file : BoardFiles()) {
        CHECK(!FileExists(file), "file left: " + file);
    }
    CheckNeighboursKept();
}

// Answers the uninstaller's message box: its caption, exact text, then a
// click on the button.
void Answer(const char* expectedText, int button) {
    HWND box = WaitWindow("#32770", "Ardenvale", 10000);
    REQUIRE(box != NULL, std::string("no message box \"") + expectedText + "\"");
    bool found = false;
    for (const std::string& text : ChildTexts(box)) {
        found = found || text == expectedText;
    }
    CHECK(found, std::string("no text \"") + expectedText + "\"");
    CHECK(GetDlgItem(box, IDYES) != NULL && GetDlgItem(box, IDNO) != NULL, "not a Yes/No box");
    Click(box, button);
    CHECK(WaitGone(box), "the message box stayed");
}

} // namespace

// Any argument: everything of the board goes, without a message box, exit 0.
void UninstallerSilent() {
    Prepare();
    Program program = Start("uninstaller.exe", "x");
    DWORD start = GetTickCount();
    bool boxSeen = false;
    long code = -1;
    while ((code = WaitExit(program, 50)) == -1 && GetTickCount() - start < 15000) {
        boxSeen = boxSeen || FindWindowA("#32770", "Ardenvale") != NULL;
    }
    Kill(program);
    CHECK_EQ_INT(code, 0);
    CHECK(!boxSeen, "the silent run showed a message box");
    CheckBoardRemoved();
}

// No argument (blanks count as none), answered No: nothing is deleted.
void UninstallerAnsweredNo() {
    Prepare();
    Program program = Start("uninstaller.exe", "   ");
    Answer("Do you really want to uninstall your Ardenvale ?", IDNO);
    CHECK_EQ_INT(WaitExit(program), 0);
    Kill(program);
    CheckNothingDeleted();
}

// Yes to the confirmation, then No to the restart: removed, no restart.
void UninstallerAnsweredYesThenNo() {
    Prepare();
    Program program = Start("uninstaller.exe");
    Answer("Do you really want to uninstall your Ardenvale ?", IDYES);
    Answer("Uninstall complete. Do you want to restart your computer now ?", IDNO);
    CHECK_EQ_INT(WaitExit(program), 0);
    Kill(program);
    CheckBoardRemoved();
}

// With German as the user's language the boxes speak German.
void UninstallerGerman() {
    LANGID language = GetUserDefaultLangID();
    REQUIRE(language == 1031, Format("Wine reports language %u, not German (1031)", language));
    Prepare();
    Program program = Start("uninstaller.exe");
    Answer("Sind Sie sicher, dass Sie Ihre Ardenvale deinstallieren wollen ?", IDNO);
    CHECK_EQ_INT(WaitExit(program), 0);
    Kill(program);
    CheckNothingDeleted();
}

} // namespace wine
