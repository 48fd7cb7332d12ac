// Version resources (VS_VERSIONINFO) of the simulated machine's files: the
// "version" entries of a machine folder, read back as the programs read them.
// Properties:
//   - read into a block of exactly GetFileVersionInfoSize bytes, no read goes
//     past it;
//   - read into the 512-byte buffer the adapter detection uses, the whole
//     buffer is written (the file's zero padding after a short resource, never
//     what the buffer held) and the fixed information found lies within it;
//   - a block made by MakeVersionInfo gives back the versions it was made with.
//
// Input: one byte choosing the check, then the version block (or, for the
// last check, the contents: four version dwords and a flags byte).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win32.h"

namespace {

enum Check { ExactSize, ProgramBuffer, Made, CheckCount };

const char kPath[] = "C:\\WINDOWS\\SYSTEM\\VOLDRA.DRV";
// As adapter/detection.cpp reads a version resource.
const size_t kProgramBuffer = 512;

DWORD Dword(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24;
}

void CheckFound(const BYTE* block, size_t available, const VS_FIXEDFILEINFO* fixed, UINT length) {
    const auto* p = reinterpret_cast<const BYTE*>(fixed);
    FUZZ_CHECK(length == sizeof(VS_FIXEDFILEINFO), "the fixed information's size");
    FUZZ_CHECK(p >= block && static_cast<size_t>(p - block) + length <= available,
               "the fixed information lies within the block");
    DWORD signature;
    std::memcpy(&signature, p, sizeof signature);
    FUZZ_CHECK(signature == VS_FFI_SIGNATURE, "the fixed information is signed");
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    sim::VersionInfoContents contents;
    contents.productVersionMS = sim::VersionHalf(4, 10);
    contents.productVersionLS = sim::VersionHalf(2, 1234);
    for (bool sixteen : {false, true}) {
        contents.sixteenBit = sixteen;
        std::vector<BYTE> block = sim::MakeVersionInfo(contents);
        for (BYTE check : {ExactSize, ProgramBuffer}) {
            std::string s(1, static_cast<char>(check));
            s.append(block.begin(), block.end());
            seeds.push_back(s);
        }
    }
    contents.fixedInfo = false;
    std::vector<BYTE> bare = sim::MakeVersionInfo(contents);
    seeds.push_back(std::string(1, ExactSize) + std::string(bare.begin(), bare.end()));
    // A block of one byte, shorter than its own length word (once read past).
    seeds.push_back(std::string("\x00\x01", 2));
    seeds.push_back(std::string(1, Made) + std::string("\x04\x00\x0a\x00\x02\x00\xd2\x04"
                                                       "\x01\x00\x02\x00\x03\x00\x04\x00\x02",
                                                       17));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    sim::files::AddFile(kPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || data[0] >= CheckCount) {
        return -1;
    }
    const std::vector<BYTE> bytes(data + 1, data + size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    switch (data[0]) {
    case ExactSize: {
        if (bytes.empty()) {
            return -1; // a file without a version resource
        }
        sim::files::SetVersionInfo(kPath, bytes);
        DWORD handle = 1;
        DWORD needed = GetFileVersionInfoSize(kPath, &handle);
        FUZZ_CHECK(needed == bytes.size() && handle == 0, "the size of the version resource");
        std::unique_ptr<BYTE[]> block(new BYTE[needed]);
        FUZZ_CHECK(GetFileVersionInfo(kPath, handle, needed, block.get()), "it is read");
        FUZZ_CHECK(std::memcmp(block.get(), bytes.data(), needed) == 0, "as stored");
        if (VerQueryValue(block.get(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length)) {
            CheckFound(block.get(), needed, fixed, length);
        }
        break;
    }
    case ProgramBuffer: {
        if (bytes.empty()) {
            return -1;
        }
        sim::files::SetVersionInfo(kPath, bytes);
        DWORD handle = 0;
        FUZZ_CHECK(GetFileVersionInfoSize(kPath, &handle) == bytes.size(), "the size");
        BYTE block[kProgramBuffer];
        std::memset(block, 0xCC, sizeof block);
        FUZZ_CHECK(GetFileVersionInfo(kPath, handle, sizeof block, block), "it is read");
        const size_t copied = bytes.size() < sizeof block ? bytes.size() : sizeof block;
        FUZZ_CHECK(std::memcmp(block, bytes.data(), copied) == 0, "as stored");
        for (size_t i = copied; i < sizeof block; ++i) {
            FUZZ_CHECK(block[i] == 0, "zero padding after a short resource");
        }
        if (VerQueryValue(block, "\\", reinterpret_cast<LPVOID*>(&fixed), &length)) {
            CheckFound(block, sizeof block, fixed, length);
        }
        break;
    }
    case Made: {
        if (bytes.size() < 17) {
            return -1;
        }
        sim::VersionInfoContents contents;
        contents.productVersionMS = Dword(&bytes[0]);
        contents.productVersionLS = Dword(&bytes[4]);
        contents.fileVersionMS = Dword(&bytes[8]);
        contents.fileVersionLS = Dword(&bytes[12]);
        contents.fixedInfo = (bytes[16] & 1) != 0;
        contents.sixteenBit = (bytes[16] & 2) != 0;
        // Read back as the platform requires: VerQueryValue takes only a
        // buffer that GetFileVersionInfo filled (the simulator keeps what it
        // wrote by address, and a copy made elsewhere may reuse an address).
        std::vector<BYTE> made = sim::MakeVersionInfo(contents);
        sim::files::SetVersionInfo(kPath, made);
        std::unique_ptr<BYTE[]> block(new BYTE[made.size()]);
        FUZZ_CHECK(GetFileVersionInfo(kPath, 0, static_cast<DWORD>(made.size()), block.get()),
                   "a made block is read");
        BOOL found = VerQueryValue(block.get(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length);
        FUZZ_CHECK(found == (contents.fixedInfo ? TRUE : FALSE),
                   "a made block has fixed information exactly when asked");
        if (found) {
            CheckFound(block.get(), made.size(), fixed, length);
            FUZZ_CHECK(fixed->dwProductVersionMS == contents.productVersionMS &&
                           fixed->dwProductVersionLS == contents.productVersionLS &&
                           fixed->dwFileVersionMS == contents.fileVersionMS &&
                           fixed->dwFileVersionLS == contents.fileVersionLS,
                       "a made block gives back its versions");
        }
        break;
    }
    }
    return 0;
}
