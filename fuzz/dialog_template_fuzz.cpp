// Classic dialog templates (the resource form, and the in-memory form
// DialogBoxIndirectParam takes). Properties:
//   - no read outside the template (the input is copied to a block of exactly
//     its size);
//   - a template read, written back and read again gives the same dialog, and
//     the written form cut by one byte is refused.
//
// Input: one byte choosing the ANSI code page, then the template.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/builders.h"
#include "fuzz/fuzz_support.h"

namespace {

// The code pages of the programs' languages and of the platform's other ANSI
// tables that have a plain converter.
const UINT kCodePages[] = {1252, 1251, 874, 950, 1250, 1253, 1254, 1256, 932, 936, 949};

bool SameItem(const sim::DialogItemTemplate& a, const sim::DialogItemTemplate& b) {
    return a.style == b.style && a.exStyle == b.exStyle && a.x == b.x && a.y == b.y &&
           a.cx == b.cx && a.cy == b.cy && a.id == b.id && a.className == b.className &&
           a.text == b.text && a.textOrdinal == b.textOrdinal && a.creationData == b.creationData;
}

bool SameDialog(const sim::DialogTemplate& a, const sim::DialogTemplate& b) {
    if (a.style != b.style || a.exStyle != b.exStyle || a.x != b.x || a.y != b.y || a.cx != b.cx ||
        a.cy != b.cy || a.menu != b.menu || a.className != b.className || a.title != b.title ||
        a.pointSize != b.pointSize || a.faceName != b.faceName ||
        a.items.size() != b.items.size()) {
        return false;
    }
    for (size_t i = 0; i < a.items.size(); ++i) {
        if (!SameItem(a.items[i], b.items[i])) {
            return false;
        }
    }
    return true;
}

bool Parse(const fuzz::Bytes& bytes, UINT codePage, sim::DialogTemplate* out) {
    // Exactly the bytes given, so that any read beyond them is caught.
    std::unique_ptr<BYTE[]> block(new BYTE[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    return sim::ParseDialogTemplate(block.get(), bytes.size(), codePage, out);
}

std::vector<std::string> Seeds() {
    sim::DialogTemplate t;
    t.style = 0x80C800C4; // popup, caption, system menu, DS_SETFONT, modal frame
    t.cx = 200;
    t.cy = 120;
    t.title = "Correction";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    sim::DialogItemTemplate ok;
    ok.style = 0x50010001;
    ok.x = 10;
    ok.y = 90;
    ok.cx = 50;
    ok.cy = 14;
    ok.id = 1;
    ok.className = "BUTTON";
    ok.text = "OK";
    sim::DialogItemTemplate icon = ok;
    icon.className = "STATIC";
    icon.text.clear();
    icon.textOrdinal = 100;
    icon.id = 0xFFFF;
    sim::DialogItemTemplate edit = ok;
    edit.className = "EDIT";
    edit.text = "12";
    edit.creationData = {1, 2, 3};
    sim::DialogItemTemplate custom = ok;
    custom.className = "ColourSwatch";
    custom.text = "";
    t.items = {ok, icon, edit, custom};

    std::vector<std::string> seeds;
    auto add = [&](BYTE selector, const fuzz::Bytes& bytes) {
        std::string s(1, static_cast<char>(selector));
        s.append(bytes.begin(), bytes.end());
        seeds.push_back(s);
    };
    add(0, fuzz::DialogTemplateBytes(t, 1252));
    sim::DialogTemplate plain = t;
    plain.style &= ~0x40u;
    plain.menu = "#5";
    plain.className = "MyDialog";
    plain.items.resize(1);
    add(1, fuzz::DialogTemplateBytes(plain, 1251));
    sim::DialogTemplate russian = t;
    russian.title = "\xCA\xEE\xF0\xF0\xE5\xEA\xF6\xE8\xFF"; // in 1251
    add(1, fuzz::DialogTemplateBytes(russian, 1251));
    sim::DialogTemplate chinese = t;
    chinese.title = "\xA4\xA4\xA4\xE5"; // two characters in 950
    add(3, fuzz::DialogTemplateBytes(chinese, 950));
    fuzz::Bytes extended = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    add(0, extended);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return -1;
    }
    const UINT codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
    const fuzz::Bytes bytes(data + 1, data + size);
    sim::DialogTemplate first;
    if (!Parse(bytes, codePage, &first)) {
        return 0;
    }
    const fuzz::Bytes written = fuzz::DialogTemplateBytes(first, codePage);
    sim::DialogTemplate second;
    FUZZ_CHECK(Parse(written, codePage, &second), "a written-back template reads");
    FUZZ_CHECK(SameDialog(first, second), "a written-back template reads as the same dialog");
    sim::DialogTemplate cut;
    FUZZ_CHECK(!Parse(fuzz::Bytes(written.begin(), written.end() - 1), codePage, &cut),
               "a template cut short is refused");
    return 0;
}
