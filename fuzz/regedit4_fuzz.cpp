// REGEDIT4 import of the simulated registry (the registry.reg of a machine
// folder). Properties:
//   - a failed import changes nothing and says which line;
//   - an imported registry exports, the export refusing nothing in it;
//   - the export of an imported registry imports to the same registry, and
//     exporting that again gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/sim/machine.h"
#include "platform/sim/registry.h"

namespace {

// The registry each input is imported over, so that a failed import has
// something to leave alone.
const char kBefore[] = "REGEDIT4\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Before]\r\n"
                       "\"Kept\"=\"yes\"\r\n"
                       "@=dword:00000001\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Empty]\r\n\r\n";

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    seeds.push_back(kBefore);
    sim::machine::InstallDefault();
    seeds.push_back(sim::registry::ExportRegedit4());
    seeds.push_back("REGEDIT4\r\n\r\n"
                    "; a comment\r\n"
                    "[HKEY_USERS\\.Default\\Quoted \"name\"]\r\n"
                    "\"with \\\"quotes\\\" and \\\\\"=\"a\\\\b\\\"c\"\r\n"
                    "\"binary\"=hex:00,01,fe,ff\r\n"
                    "\"multi\"=hex(7):61,00,62,00,00,\\\r\n"
                    "  00\r\n"
                    "\"none\"=hex(0):\r\n"
                    "\"odd dword\"=hex(4):01,02,03\r\n\r\n"
                    "[HKEY_CLASSES_ROOT\\.txt]\r\n"
                    "@=\"txtfile\"\r\n");
    seeds.push_back("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"x\"=dword:ffffffff\n"
                    "[hkey_local_machine\\a]\n\"X\"=\"upper and lower\"\n");
    // A value on a root key (once lost by the export).
    seeds.push_back("REGEDIT4\r\n[HKEY_LOCAL_MACHINE]\r\n\"v\"=\"1\"\r\n");
    // Failures: each must leave the registry alone.
    seeds.push_back("REGEDIT5\r\n[HKEY_LOCAL_MACHINE\\A]\r\n");
    seeds.push_back("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"open=\"x\"\r\n");
    seeds.push_back("REGEDIT4\r\n[HKEY_NOWHERE\\A]\r\n");
    seeds.push_back("REGEDIT4\r\n\"x\"=\"before any key\"\r\n");
    seeds.push_back("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=hex:01,\\\r\n");
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    FUZZ_CHECK(sim::registry::ImportRegedit4(kBefore, &error), "the starting registry imports");
    const std::string before = fuzz::RegistrySnapshot();

    const std::string text(reinterpret_cast<const char*>(data), size);
    error.clear();
    if (!sim::registry::ImportRegedit4(text, &error)) {
        FUZZ_CHECK(fuzz::RegistrySnapshot() == before, "a failed import changes nothing");
        FUZZ_CHECK(error.rfind("line ", 0) == 0, "a failed import names the line");
        return 0;
    }

    // What the text carried, its export carries too: the checked export
    // refuses nothing an import made.
    const std::string imported = fuzz::RegistrySnapshot();
    std::string exported;
    const bool carried = sim::registry::ExportRegedit4(&exported, &error);
    if (!carried) {
        std::fprintf(stderr, "export refused: %s\n", error.c_str());
    }
    FUZZ_CHECK(carried, "an imported registry exports");
    FUZZ_CHECK(exported == sim::registry::ExportRegedit4(), "both exports agree");
    error.clear();
    const bool again = sim::registry::ImportRegedit4(exported, &error);
    if (!again) {
        std::fprintf(stderr, "export that does not import: %s\n", error.c_str());
    }
    FUZZ_CHECK(again, "the export of an imported registry imports");
    FUZZ_CHECK(fuzz::RegistrySnapshot() == imported,
               "the export of an import imports to the same registry");
    FUZZ_CHECK(sim::registry::ExportRegedit4() == exported, "the export is stable");
    return 0;
}
