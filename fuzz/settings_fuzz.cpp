// The program's reading of its stored settings (correction/settings.cpp): the
// registry texts "GAMMA_ON/OFF" = "1", "GAMMA_PalBrightCtrls" = "-5 0 12",
// "Dialog Position" = "120 80" and their kin, of any type, length and bytes.
// Properties:
//   - the numbers read are those of a plain reference reading (blanks skipped,
//     a sign, digits, saturation at the 32-bit range, stop at the first place
//     without a number); a missing value or one longer than the read buffer
//     leaves its fields alone; a key created by the load zeroes them;
//   - what was loaded, saved and loaded again is the same;
//   - every key opened is closed.
//
// Input: a header byte (bit 0 and 1: the two keys exist even without values;
// bits 2-3 and 4-5: the targets' palette kinds), then records: a name byte, a
// type byte, a length byte (255: two more length bytes follow) and the bytes.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "correction/settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32.h"

namespace {

const char kCorrectionKey[] = "HKEY_LOCAL_MACHINE\\Software\\Veridane\\Corvantis";
const char kUtilityKey[] = "HKEY_LOCAL_MACHINE\\Software\\Veridane\\Lumivex";
const size_t kValueBuffer = 180;
const size_t kPositionBuffer = 80;
const int kScreenWidth = 640;
const int kScreenHeight = 480;

struct Name {
    const char* key;
    const char* name;
};
const Name kNames[] = {
    {kCorrectionKey, "GAMMA_ON/OFF"},
    {kCorrectionKey, "CHROMA_ON/OFF"},
    {kCorrectionKey, "GAMMA_CorrectionType"},
    {kCorrectionKey, "CHROMA_CorrectionType"},
    {kCorrectionKey, "GAMMA_PalBrightCtrls"},
    {kCorrectionKey, "CHROMA_PalBrightCtrls"},
    {kCorrectionKey, "GAMMA_PalContrastCtrls"},
    {kCorrectionKey, "CHROMA_PalContrastCtrls"},
    {kUtilityKey, "GAMMA_LOCK"},
    {kUtilityKey, "CHROMA_LOCK"},
    {kUtilityKey, "Dialog Position"},
};
const size_t kNameCount = sizeof kNames / sizeof kNames[0];

// The reference reading of a stored text into `count` fields.
void ReferenceRead(const std::map<std::string, std::vector<BYTE>>& stored, const char* name,
                   size_t bufferSize, int* fields[], int count) {
    auto it = stored.find(name);
    if (it == stored.end() || it->second.size() > bufferSize) {
        return;
    }
    std::string text(it->second.begin(), it->second.end());
    text = text.substr(0, text.find('\0'));
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(p, &end, 10);
        if (end == p) {
            return;
        }
        fields[i][0] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        p = end;
    }
}

ChannelTriple* Slot(ChannelTriple* slots, const CorrectionSettings& s, int target) {
    int kind = s.targets[target].paletteKind;
    return kind == Palette256 || kind == Palette32 ? &slots[kind - 1] : nullptr;
}

CorrectionSettings Sentinel(int kinds) {
    CorrectionSettings s;
    int* fields = reinterpret_cast<int*>(&s);
    for (size_t i = 0; i < sizeof s / sizeof(int); ++i) {
        fields[i] = 1000 + static_cast<int>(i);
    }
    s.targets[Desktop].paletteKind = kinds & 3;
    s.targets[Video].paletteKind = (kinds >> 2) & 3;
    return s;
}

bool Same(const CorrectionSettings& a, const CorrectionSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameTriple(const ChannelTriple* a, const ChannelTriple* b) {
    return (a == nullptr) == (b == nullptr) &&
           (a == nullptr || (a->r == b->r && a->g == b->g && a->b == b->b));
}

// What the store holds for each target: the switches and the triples its
// palette kind reaches (a slot no target reaches is neither saved nor read).
bool SameStored(CorrectionSettings a, CorrectionSettings b) {
    if (std::memcmp(a.targets, b.targets, sizeof a.targets) != 0) {
        return false;
    }
    for (int t = Desktop; t <= Video; ++t) {
        if (!SameTriple(Slot(a.palBrightCtrls, a, t), Slot(b.palBrightCtrls, b, t)) ||
            !SameTriple(Slot(a.palContrastCtrls, a, t), Slot(b.palContrastCtrls, b, t))) {
            return false;
        }
    }
    return true;
}

std::string Record(BYTE name, BYTE type, const std::string& bytes) {
    std::string out{static_cast<char>(name), static_cast<char>(type)};
    if (bytes.size() < 255) {
        out += static_cast<char>(bytes.size());
    } else {
        out += static_cast<char>(255);
        out += static_cast<char>(bytes.size() & 0xFF);
        out += static_cast<char>(bytes.size() >> 8);
    }
    return out + bytes;
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    const std::string z(1, '\0');
    // Desktop on kind 1, video on kind 2; every value as the program writes it.
    seeds.push_back("\x24" + Record(0, 1, "1" + z) + Record(1, 1, "0" + z) + Record(2, 1, "1" + z) +
                    Record(3, 1, "0" + z) + Record(4, 1, "-5 0 12" + z) +
                    Record(5, 1, "64 -64 3" + z) + Record(6, 1, "1 2 3" + z) +
                    Record(7, 1, "0 0 0" + z) + Record(8, 1, "1" + z) + Record(9, 1, "0" + z) +
                    Record(10, 1, "600 470" + z));
    // Odd texts: blanks, signs, no terminator, saturation, a stop, a binary value.
    seeds.push_back("\x14" + Record(4, 1, " \t+7\n-8 x9") +
                    Record(6, 3, "99999999999 -99999999999") + Record(10, 1, "-3") +
                    Record(0, 4, std::string("\x01\0\0\0", 4)));
    // Too long for the read buffer: left alone.
    seeds.push_back("\x05" + Record(4, 1, std::string(179, ' ') + "5" + z) +
                    Record(10, 1, std::string(80, '1') + z));
    // Both keys created by the load.
    seeds.push_back(std::string("\x28", 1));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    sim::SetScreenSize(kScreenWidth, kScreenHeight);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return -1;
    }
    // A fresh registry and fresh program records for each input.
    sim::registry::ImportRegedit4("REGEDIT4\r\n", nullptr);
    sim::registry::ClearQueryLog();
    sim::ClearOperationLog();
    const size_t handlesBefore = sim::registry::OpenHandleCount();

    const BYTE header = data[0];
    if (header & 1) {
        sim::registry::CreateKey(kCorrectionKey);
    }
    if (header & 2) {
        sim::registry::CreateKey(kUtilityKey);
    }
    std::map<std::string, std::vector<BYTE>> stored; // by name; names are unique
    for (size_t pos = 1; pos < size;) {
        if (size - pos < 3) {
            return -1;
        }
        const Name& name = kNames[data[pos] % kNameCount];
        const DWORD type = data[pos + 1];
        size_t length = data[pos + 2];
        pos += 3;
        if (length == 255) {
            if (size - pos < 2) {
                return -1;
            }
            length = data[pos] | data[pos + 1] << 8;
            pos += 2;
        }
        if (size - pos < length) {
            return -1;
        }
        std::vector<BYTE> bytes(data + pos, data + pos + length);
        pos += length;
        sim::registry::SetValue(name.key, name.name, type, bytes);
        stored[name.name] = bytes;
    }
    const bool correctionExists = sim::registry::KeyExists(kCorrectionKey);
    const bool utilityExists = sim::registry::KeyExists(kUtilityKey);

    const int kinds = header >> 2;
    const CorrectionSettings start = Sentinel(kinds);
    correctionSettings = start;
    dialogPosition = RECT{11, 22, 33, 44};
    LoadCorrectionSettings();
    LoadDialogPosition();

    CorrectionSettings expected = start;
    if (!correctionExists) {
        for (int t = Desktop; t <= Video; ++t) {
            expected.targets[t].on = 0;
            expected.targets[t].correctionType = 0;
            expected.palBrightCtrls[t] = ChannelTriple{0, 0, 0};
            expected.palContrastCtrls[t] = ChannelTriple{0, 0, 0};
        }
    } else {
        static const char* const prefix[2] = {"GAMMA_", "CHROMA_"};
        for (int t = Video; t >= Desktop; --t) {
            const std::string p = prefix[t];
            int* on[1] = {&expected.targets[t].on};
            ReferenceRead(stored, (p + "ON/OFF").c_str(), kValueBuffer, on, 1);
            int* type[1] = {&expected.targets[t].correctionType};
            ReferenceRead(stored, (p + "CorrectionType").c_str(), kValueBuffer, type, 1);
            for (ChannelTriple* triple : {Slot(expected.palBrightCtrls, expected, t),
                                          Slot(expected.palContrastCtrls, expected, t)}) {
                if (triple == nullptr) {
                    continue;
                }
                int* rgb[3] = {&triple->r, &triple->g, &triple->b};
                const bool bright =
                    triple >= expected.palBrightCtrls && triple < expected.palBrightCtrls + 2;
                ReferenceRead(stored,
                              (p + (bright ? "PalBrightCtrls" : "PalContrastCtrls")).c_str(),
                              kValueBuffer, rgb, 3);
            }
        }
    }
    if (!utilityExists) {
        expected.targets[Desktop].lock = 0;
        expected.targets[Video].lock = 0;
    } else {
        int* videoLock[1] = {&expected.targets[Video].lock};
        ReferenceRead(stored, "CHROMA_LOCK", kValueBuffer, videoLock, 1);
        int* desktopLock[1] = {&expected.targets[Desktop].lock};
        ReferenceRead(stored, "GAMMA_LOCK", kValueBuffer, desktopLock, 1);
    }
    FUZZ_CHECK(Same(correctionSettings, expected), "the settings read are the reference's");

    int left = 11;
    int top = 22;
    int* position[2] = {&left, &top};
    ReferenceRead(stored, "Dialog Position", kPositionBuffer, position, 2);
    left = left >= kScreenWidth - 120 ? kScreenWidth - 120 : left;
    top = top >= kScreenHeight - 90 ? kScreenHeight - 90 : top;
    FUZZ_CHECK(dialogPosition.left == left && dialogPosition.top == top,
               "the dialog position read is the reference's, kept on the screen");
    FUZZ_CHECK(sim::registry::OpenHandleCount() == handlesBefore, "every key opened is closed");

    // Saved and loaded again: the same settings.
    const CorrectionSettings loaded = correctionSettings;
    SaveCorrectionSettings();
    correctionSettings = start;
    LoadCorrectionSettings();
    FUZZ_CHECK(SameStored(correctionSettings, loaded), "saved settings load as they were");
    FUZZ_CHECK(sim::registry::OpenHandleCount() == handlesBefore, "every key opened is closed");
    return 0;
}
