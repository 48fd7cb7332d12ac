// The simulated platform's side of detection: version resources of files and
// the display driver's escape.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/sim/board.h"
#include "platform/sim/files.h"
#include "platform/sim/gdi.h"
#include "platform/sim/system.h"
#include "platform/sim/version.h"

namespace {

const char kPath[] = "C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV";

TEST(VersionResources, RootBlockOfEitherLayout) {
    for (bool sixteenBit : {false, true}) {
        SCOPED_TRACE(sixteenBit);
        sim::files::AddFile(kPath);
        auto block = sim::MakeVersionInfo({.productVersionMS = sim::VersionHalf(4, 10),
                                           .productVersionLS = sim::VersionHalf(2, 1234),
                                           .fileVersionMS = 7,
                                           .sixteenBit = sixteenBit});
        sim::files::SetVersionInfo(kPath, block);

        DWORD handle = 99;
        DWORD size = GetFileVersionInfoSize(kPath, &handle);
        EXPECT_EQ(size, block.size());
        EXPECT_EQ(handle, 0u);
        std::vector<BYTE> data(size);
        ASSERT_TRUE(GetFileVersionInfo(kPath, handle, size, data.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValue(data.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
        EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        EXPECT_GE(reinterpret_cast<BYTE*>(fixed), data.data());
        EXPECT_LE(reinterpret_cast<BYTE*>(fixed + 1), data.data() + data.size());
        EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x0004000Au);
        EXPECT_EQ(fixed->dwProductVersionLS, 0x000204D2u);
        EXPECT_EQ(fixed->dwFileVersionMS, 7u);

        LPVOID other = nullptr;
        EXPECT_FALSE(VerQueryValue(data.data(), "\\VarFileInfo\\Translation", &other, &length));
    }
}

TEST(VersionResources, MissingFileMissingResourceMissingRootBlock) {
    DWORD handle = 5;
    EXPECT_EQ(GetFileVersionInfoSize(kPath, &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(handle, 0u);

    sim::files::AddFile(kPath);
    EXPECT_EQ(GetFileVersionInfoSize(kPath, &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    BYTE buffer[64];
    EXPECT_FALSE(GetFileVersionInfo(kPath, 0, sizeof buffer, buffer));

    auto block = sim::MakeVersionInfo({.fixedInfo = false});
    sim::files::SetVersionInfo(kPath, block);
    ASSERT_TRUE(GetFileVersionInfo(kPath, 0, sizeof buffer, buffer));
    LPVOID fixed = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValue(buffer, "\\", &fixed, &length));
}

TEST(VersionResources, CopyIsCutToTheCallersBuffer) {
    sim::files::AddFile(kPath);
    auto block = sim::MakeVersionInfo({.productVersionMS = 1});
    sim::files::SetVersionInfo(kPath, block);
    std::vector<BYTE> buffer(block.size() + 8, 0xEE);
    ASSERT_TRUE(GetFileVersionInfo(kPath, 0, 10, buffer.data()));
    EXPECT_EQ(std::memcmp(buffer.data(), block.data(), 10), 0);
    EXPECT_EQ(buffer[10], 0xEE);
}

// Memory whose next page cannot be read: a read past a buffer that ends at
// End() faults in every build, not only under AddressSanitizer.
struct GuardedMemory {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    BYTE* base = static_cast<BYTE*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

    GuardedMemory() { mprotect(base + page, page, PROT_NONE); }
    ~GuardedMemory() { munmap(base, 2 * page); }
    BYTE* End() { return base + page; }
};

std::vector<BYTE> Cut(std::vector<BYTE> block, size_t size) {
    block.resize(size);
    return block;
}

// Lengths and offsets read from a block never lead past what is there: the
// block a file holds may claim more than it has, and a caller's buffer may be
// shorter than the block.
TEST(VersionResources, ReadsStayInsideTheBytesThatAreThere) {
    const std::vector<BYTE> whole = sim::MakeVersionInfo({.productVersionMS = 0x10002});
    const std::vector<BYTE> sixteen = sim::MakeVersionInfo({.sixteenBit = true});
    std::vector<BYTE> longValue = whole;
    longValue[2] = 0x00;
    longValue[3] = 0x04; // a value of 1024 bytes in a block of 92
    struct Case {
        const char* name;
        std::vector<BYTE> stored;
        size_t callerSize; // 0: the size GetFileVersionInfoSize reports
    };
    const Case cases[] = {
        {"length word only", Cut(whole, 2), 0},
        {"header claiming 65535 bytes", Cut({0xFF, 0xFF, 52, 0, 0, 0}, 6), 0},
        {"cut after the key", Cut(whole, 40), 0},
        {"cut inside the fixed information", Cut(whole, 60), 0},
        {"16-bit block cut inside its key", Cut(sixteen, 12), 0},
        {"value length past the block", longValue, 0},
        {"caller's buffer shorter than the block", whole, 60},
        {"caller's buffer of 3 bytes", whole, 3},
    };
    ASSERT_EQ(whole.size(), 92u);
    sim::files::AddFile(kPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::files::SetVersionInfo(kPath, c.stored);
        DWORD size = c.callerSize != 0 ? static_cast<DWORD>(c.callerSize)
                                       : GetFileVersionInfoSize(kPath, nullptr);
        ASSERT_EQ(size, c.callerSize != 0 ? c.callerSize : c.stored.size());
        GuardedMemory memory;
        BYTE* buffer = memory.End() - size;
        ASSERT_TRUE(GetFileVersionInfo(kPath, 0, size, buffer));
        LPVOID fixed = nullptr;
        UINT length = 0;
        EXPECT_FALSE(VerQueryValue(buffer, "\\", &fixed, &length));
    }
}

// Windows 95 reads as many bytes as the caller asks for from where the
// resource starts, so no byte of a longer buffer is left as it was.
TEST(VersionResources, ABufferLongerThanTheBlockIsWrittenWhole) {
    sim::files::AddFile(kPath);
    auto block = sim::MakeVersionInfo({.productVersionMS = 0x10002});
    sim::files::SetVersionInfo(kPath, block);
    std::vector<BYTE> buffer(512, 0xEE);
    ASSERT_TRUE(GetFileVersionInfo(kPath, 0, 512, buffer.data()));
    EXPECT_EQ(std::memcmp(buffer.data(), block.data(), block.size()), 0);
    EXPECT_EQ(std::vector<BYTE>(buffer.begin() + static_cast<long>(block.size()), buffer.end()),
              std::vector<BYTE>(512 - block.size(), 0));

    // A block cut inside its fixed information: what is missing reads as zeros.
    sim::files::SetVersionInfo(kPath, Cut(block, 56));
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ASSERT_TRUE(GetFileVersionInfo(kPath, 0, 512, buffer.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(buffer.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed->dwProductVersionMS, 0u);
}

// A block longer than the caller's buffer still gives its root block: the
// fixed information lies at its start.
TEST(VersionResources, RootBlockOfABlockLongerThanTheBuffer) {
    for (bool sixteenBit : {false, true}) {
        SCOPED_TRACE(sixteenBit);
        sim::files::AddFile(kPath);
        auto block = sim::MakeVersionInfo(
            {.productVersionMS = 0x30004, .sixteenBit = sixteenBit, .childrenSize = 1500});
        ASSERT_GT(block.size(), 1500u);
        EXPECT_EQ(block[0] | block[1] << 8, static_cast<int>(block.size()));
        sim::files::SetVersionInfo(kPath, block);
        GuardedMemory memory;
        BYTE* buffer = memory.End() - 512;
        ASSERT_TRUE(GetFileVersionInfo(kPath, 0, 512, buffer));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValue(buffer, "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
        EXPECT_EQ(fixed->dwProductVersionMS, 0x30004u);
    }
}

TEST(DriverEscape, OnlyTheBoardsEscapeReachesTheDriver) {
    HDC dc = GetDC(nullptr);
    char out[4] = {};
    EXPECT_EQ(ExtEscape(dc, 4097, 3, "ID", sizeof out, out), 0);
    EXPECT_TRUE(sim::TheBoard().Driver().Calls().empty());

    EXPECT_GT(ExtEscape(dc, 32990, 3, "ID", sizeof out, out), 0);
    EXPECT_EQ(static_cast<BYTE>(out[3]), 0x5D);

    sim::TheBoard().Driver().SetReply("VG", {-1, {}, 0x57});
    SetLastError(0);
    EXPECT_LT(ExtEscape(dc, 32990, 3, "VG", 12, nullptr), 0);
    EXPECT_EQ(GetLastError(), 0x57u);

    ReleaseDC(nullptr, dc);
    // A released device context reaches no driver.
    size_t calls = sim::TheBoard().Driver().Calls().size();
    EXPECT_LT(ExtEscape(dc, 32990, 3, "IC", 0, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(sim::TheBoard().Driver().Calls().size(), calls);
}

} // namespace
