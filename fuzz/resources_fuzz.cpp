// The resource section (a compiled .res file) and what the loader serves from
// it: strings, dialog templates, bitmaps and icons, in several user languages.
// Properties:
//   - no read outside the section (copied to a block of exactly its size);
//   - every resource found lies inside the section;
//   - LoadString copies at most bufferMax - 1 bytes, ends them with a zero and
//     returns their count, for any buffer size (writing nothing beyond).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/builders.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32.h"

namespace {

// English, Russian, Thai, Chinese (Taiwan), Spanish (Spain, modern), German.
const LANGID kUserLanguages[] = {1033, 1049, 1054, 1028, 3082, 1031};

const BYTE* gSection = nullptr;
size_t gSectionSize = 0;

void CheckInside(const sim::ResourceData& r) {
    FUZZ_CHECK(r.data >= gSection && r.data <= gSection + gSectionSize &&
                   r.size <= static_cast<size_t>(gSection + gSectionSize - r.data),
               "a resource lies inside the section");
}

void CheckLoadString(UINT id) {
    for (int bufferMax : {1, 2, 7, 300}) {
        // Exactly bufferMax bytes, so that a write past them is caught.
        std::unique_ptr<char[]> buffer(new char[bufferMax]);
        std::memset(buffer.get(), 'x', bufferMax);
        int copied = LoadString(sim::ModuleInstance(), id, buffer.get(), bufferMax);
        FUZZ_CHECK(copied >= 0 && copied <= bufferMax - 1, "LoadString keeps to the buffer");
        // A string may hold a zero character of its own; the count includes it.
        FUZZ_CHECK(buffer[copied] == '\0', "LoadString ends the text");
    }
}

void Exercise() {
    const HINSTANCE module = sim::ModuleInstance();
    std::vector<sim::ResourceKey> keys = sim::ListResources(module);
    for (const sim::ResourceKey& key : keys) {
        if (key.type == 0xFFFF || key.id == 0xFFFF) {
            continue;
        }
        auto exact = sim::FindResourceDataInLanguage(module, key.type, key.id, key.language);
        FUZZ_CHECK(exact.has_value(), "a listed resource is found in its language");
        CheckInside(*exact);
        switch (key.type) {
        case 6:
            for (UINT i = 0; i < 16; ++i) {
                sim::FindStringInLanguage(module, (key.id - 1u) * 16 + i, key.language);
            }
            break;
        case 5:
            sim::LoadDialogTemplateInLanguage(module, key.id, key.language);
            break;
        case 2: {
            sim::DibInfo dib;
            sim::ParseDib(exact->data, exact->size, &dib);
            break;
        }
        case 3: {
            sim::IconImage image;
            sim::ParseIconImage(exact->data, exact->size, &image);
            break;
        }
        case 14: {
            std::vector<sim::IconGroupEntry> entries;
            sim::ParseIconGroup(exact->data, exact->size, &entries);
            break;
        }
        }
    }
    // Through the user's language and the loader's fallback.
    for (LANGID lang : kUserLanguages) {
        sim::SetUserDefaultLangID(lang);
        for (const sim::ResourceKey& key : keys) {
            if (key.type == 0xFFFF || key.id == 0xFFFF) {
                continue;
            }
            auto chosen = sim::FindResourceData(module, key.type, key.id);
            FUZZ_CHECK(chosen.has_value(), "a listed resource is found in some language");
            CheckInside(*chosen);
            if (key.type == 6) {
                CheckLoadString((key.id - 1u) * 16);
                CheckLoadString((key.id - 1u) * 16 + 15);
            } else if (key.type == 5) {
                sim::LoadDialogTemplate(module, key.id);
            } else if (key.type == 2) {
                HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(key.id));
                if (bitmap != nullptr) {
                    DeleteObject(bitmap);
                }
            } else if (key.type == 14) {
                HICON icon = LoadIcon(module, MAKEINTRESOURCE(key.id));
                if (icon != nullptr) {
                    DestroyIcon(icon);
                }
            }
        }
    }
}

std::vector<std::string> Seeds() {
    using fuzz::Resource;
    sim::DialogTemplate t;
    t.style = 0x80C800C4;
    t.cx = 100;
    t.cy = 50;
    t.title = "About";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    sim::DialogItemTemplate ok;
    ok.style = 0x50010001;
    ok.cx = 40;
    ok.cy = 14;
    ok.id = 1;
    ok.className = "BUTTON";
    ok.text = "OK";
    t.items = {ok};
    sim::DibInfo dib = fuzz::SampleDib(8, 8, 4);
    fuzz::Bytes mask(32 * 32, 0);
    sim::IconGroupEntry entry{32, 32, 16, 1, 4, 0, 1};
    std::vector<Resource> resources = {
        {6, 1, 1033, fuzz::StringBlock({u"", u"Colour correction", u"Desktop"})},
        {6, 1, 1049,
         fuzz::StringBlock({u"", u"\u041a\u043e\u0440\u0440\u0435\u043a\u0446\u0438\u044f"})},
        {6, 1, 1028, fuzz::StringBlock({u"", u"\u8272\u5f69", u"\U0001F600"})},
        {6, 2, 2058, fuzz::StringBlock({u"Espa\u00f1ol"})},
        {5, 100, 1033, fuzz::DialogTemplateBytes(t, 1252)},
        {5, 100, 1054, fuzz::DialogTemplateBytes(t, 874)},
        {2, 200, 1033, fuzz::DibBytes(dib)},
        {3, 1, 1033, fuzz::DibBytes(fuzz::SampleDib(32, 32, 4), &mask)},
        {14, 300, 1033, fuzz::IconGroupBytes({entry})},
    };
    std::vector<std::string> seeds;
    for (size_t n = 1; n <= resources.size(); ++n) {
        fuzz::Bytes bytes = fuzz::ResourceSection(
            std::vector<Resource>(resources.begin(), resources.begin() + static_cast<long>(n)));
        if (n == 1 || n == resources.size()) {
            seeds.emplace_back(bytes.begin(), bytes.end());
        }
    }
    fuzz::Bytes one = fuzz::ResourceSection({resources[4]});
    seeds.emplace_back(one.begin(), one.end());
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<BYTE[]> section(new BYTE[size + (size == 0 ? 1 : 0)]);
    std::memcpy(section.get(), data, size);
    gSection = section.get();
    gSectionSize = size;
    sim::RegisterModuleResources(section.get(), size);
    Exercise();
    // The loader must not keep pointing at a section that is gone.
    sim::RegisterModuleResources(nullptr, 0);
    return 0;
}
