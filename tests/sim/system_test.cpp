// Atoms, directories, files and the small kernel services of the simulator.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

// Registered before main, as a program's static initialisers do.
const UINT kEarlyId = RegisterWindowMessage("Registered Before Main");

// Registered-message ids are 0xC000 or higher and keyed by name regardless of case, so the
// lower-case spelling returns a's id. A name registered by a static initialiser before main keeps
// the same id afterwards.
TEST(WindowMessages, SameNameSameIdFromC000Up) {
    EXPECT_GE(kEarlyId, 0xC000u);
    UINT a = RegisterWindowMessage("QV26 Gamma Changed");
    UINT b = RegisterWindowMessage("Lumivex Gamma Changed");
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("qv26 gamma changed"), a);
    EXPECT_EQ(RegisterWindowMessage("Registered Before Main"), kEarlyId);
    EXPECT_EQ(sim::RegisteredMessageName(a), "QV26 Gamma Changed");
    // An empty name registers nothing and returns 0, the failure value.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(Directories, ATooSmallBufferGetsNothingAndTheSizeNeeded) {
    char buffer[32];
    // Filling the buffer with 'x' shows whether a call wrote anything: after the too-small call
    // its first byte must still be 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    // "C:\WINDOWS\SYSTEM" is 17 characters.
    EXPECT_EQ(GetSystemDirectory(buffer, 17), 18u);
    EXPECT_EQ(buffer[0], 'x');
    // With room for the 17 characters and the terminator, the call copies and returns 17, the
    // length without the terminator. One byte less returned 18, the size needed including it.
    EXPECT_EQ(GetSystemDirectory(buffer, 18), 17u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");

    // A 60-character directory needs 61 bytes, more than the 32-byte buffer, so the next call
    // copies nothing and reports 61.
    sim::files::SetWindowsDirectory(std::string(60, 'w'));
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 61u);
}

// Lookups ignore case, accept either slash and tolerate a doubled separator, while the log keeps
// each path exactly as the caller passed it.
TEST(Files, DeleteRemovesOnlyAFileThatIsNotInUse) {
    sim::files::AddFile("C:\\WINDOWS\\SYSTEM\\Driver.drv");
    sim::files::AddFile("C:\\WINDOWS\\SYSTEM\\busy.vxd");
    // Marking a file in use goes through the same case-insensitive lookup, so this spelling finds
    // busy.vxd.
    sim::files::SetInUse("c:\\windows\\system\\BUSY.VXD", true);

    EXPECT_NE(GetFileAttributes("c:/windows/system/driver.DRV"), INVALID_FILE_ATTRIBUTES);
    // The system directory reports exactly FILE_ATTRIBUTE_DIRECTORY, with no other attribute bit.
    EXPECT_EQ(GetFileAttributes("C:\\WINDOWS\\SYSTEM"),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(DeleteFile("C:\\WINDOWS\\SYSTEM\\\\driver.drv"));
    EXPECT_FALSE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\Driver.drv"));

    // Clearing the last error first proves that the failing DeleteFile below sets it.
    SetLastError(0);
    EXPECT_FALSE(DeleteFile("C:\\WINDOWS\\SYSTEM\\driver.drv"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A file in use is refused with ERROR_SHARING_VIOLATION and stays in place.
    EXPECT_FALSE(DeleteFile("C:\\WINDOWS\\SYSTEM\\busy.vxd"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(sim::files::Exists("C:\\WINDOWS\\SYSTEM\\busy.vxd"));
    EXPECT_EQ(GetFileAttributes("C:\\WINDOWS\\SYSTEM\\driver.drv"), INVALID_FILE_ATTRIBUTES);

    // Only DeleteFile calls are logged. Each entry ends with its error code: 0 on success, 2 for
    // ERROR_FILE_NOT_FOUND, 32 for ERROR_SHARING_VIOLATION.
    std::vector<std::string> expected = {
        "DeleteFile C:\\WINDOWS\\SYSTEM\\\\driver.drv -> 0",
        "DeleteFile C:\\WINDOWS\\SYSTEM\\driver.drv -> 2",
        "DeleteFile C:\\WINDOWS\\SYSTEM\\busy.vxd -> 32",
    };
    EXPECT_EQ(sim::OperationLog(), expected);
}

// wsprintf writes at most 1024 characters plus a terminator. Of a 2000-character argument the
// buffer gets 1024 'a's and the terminator at index 1024, and index 1025 keeps its 'z'.
TEST(Formatting, WsprintfStopsAt1024Characters) {
    std::string big(2000, 'a');
    char buffer[1100];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(wsprintf(buffer, "%s", big.c_str()), 1024);
    EXPECT_EQ(std::strlen(buffer), 1024u);
    EXPECT_EQ(buffer[1025], 'z');
    // %x prints in hexadecimal without a prefix, so 0x57 gives "57". The count, 5, excludes the
    // terminator.
    EXPECT_EQ(wsprintf(buffer, "%d %x", -5, 0x57), 5);
    EXPECT_STREQ(buffer, "-5 57");
}

// Captured text is joined without separators, so only the caller's own line endings divide the
// entries.
TEST(DebugOutput, IsCapturedInOrder) {
    OutputDebugString("one\r\n");
    OutputDebugString("two\r\n");
    EXPECT_EQ(sim::DebugOutput(), "one\r\ntwo\r\n");
}

// ExitWindowsEx only records each request: both calls return TRUE, and the reserved second
// argument is kept as given, 0x12345 included.
TEST(Shutdown, IsRecordedNotPerformedWithBothArguments) {
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE, 0x12345));
    EXPECT_EQ(sim::ShutdownRequests(), (std::vector<UINT>{EWX_REBOOT, EWX_SHUTDOWN | EWX_FORCE}));
    ASSERT_EQ(sim::ShutdownCalls().size(), 2u);
    EXPECT_EQ(sim::ShutdownCalls()[0].reserved, 0u);
    EXPECT_EQ(sim::ShutdownCalls()[1].flags, static_cast<UINT>(EWX_SHUTDOWN | EWX_FORCE));
    EXPECT_EQ(sim::ShutdownCalls()[1].reserved, 0x12345u);
}

} // namespace
