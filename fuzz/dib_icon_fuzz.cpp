// Device-independent bitmaps (RT_BITMAP), icon images (RT_ICON) and icon
// directories (RT_GROUP_ICON). Properties:
//   - no read outside the resource (copied to a block of exactly its size);
//   - what a parser accepts is whole: every pixel indexes the colour table;
//   - what was read, written back as a plain bottom-up resource, reads the same.
//
// Input: one byte choosing the parser (bitmap, icon image, icon directory),
// then the resource's bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/builders.h"
#include "fuzz/fuzz_support.h"

namespace {

enum Kind { Bitmap, IconImage, IconGroup, KindCount };

// The resource in a block of exactly its size.
struct Block {
    explicit Block(const fuzz::Bytes& bytes)
        : data(new BYTE[bytes.size() + (bytes.empty() ? 1 : 0)]), size(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    std::unique_ptr<BYTE[]> data;
    size_t size;
};

bool SameQuad(const sim::RgbQuad& a, const sim::RgbQuad& b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

bool SameDib(const sim::DibInfo& a, const sim::DibInfo& b) {
    if (a.width != b.width || a.height != b.height || a.bitCount != b.bitCount ||
        a.palette.size() != b.palette.size() || a.pixels != b.pixels) {
        return false;
    }
    for (size_t i = 0; i < a.palette.size(); ++i) {
        if (!SameQuad(a.palette[i], b.palette[i])) {
            return false;
        }
    }
    return true;
}

void CheckWhole(const sim::DibInfo& dib) {
    FUZZ_CHECK(dib.width > 0 && dib.height > 0, "a picture has a size");
    FUZZ_CHECK(dib.bitCount == 1 || dib.bitCount == 4 || dib.bitCount == 8, "a palette depth");
    FUZZ_CHECK(dib.palette.size() <= (size_t{1} << dib.bitCount), "the colour table fits");
    FUZZ_CHECK(dib.pixels.size() == static_cast<size_t>(dib.width) * dib.height,
               "one index per pixel");
    for (BYTE index : dib.pixels) {
        FUZZ_CHECK(index < dib.palette.size(), "every pixel indexes the colour table");
    }
}

std::string Seed(Kind kind, const fuzz::Bytes& bytes) {
    std::string s(1, static_cast<char>(kind));
    s.append(bytes.begin(), bytes.end());
    return s;
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    seeds.push_back(Seed(Bitmap, fuzz::DibBytes(fuzz::SampleDib(13, 3, 1))));
    seeds.push_back(Seed(Bitmap, fuzz::DibBytes(fuzz::SampleDib(5, 4, 4))));
    seeds.push_back(Seed(Bitmap, fuzz::DibBytes(fuzz::SampleDib(3, 2, 8))));
    // Top-down, with a short colour table.
    sim::DibInfo small = fuzz::SampleDib(4, 2, 4);
    small.palette.resize(3);
    for (BYTE& p : small.pixels) {
        p %= 3;
    }
    fuzz::Bytes topDown = fuzz::DibBytes(small);
    topDown[8] = 0xFE; // height -2
    topDown[9] = topDown[10] = topDown[11] = 0xFF;
    seeds.push_back(Seed(Bitmap, topDown));
    sim::DibInfo icon = fuzz::SampleDib(16, 16, 4);
    fuzz::Bytes mask(16 * 16);
    for (size_t i = 0; i < mask.size(); ++i) {
        mask[i] = static_cast<BYTE>(i % 3 == 0);
    }
    seeds.push_back(Seed(IconImage, fuzz::DibBytes(icon, &mask)));
    sim::IconGroupEntry e;
    e.width = 32;
    e.height = 32;
    e.colorCount = 16;
    e.planes = 1;
    e.bitCount = 4;
    e.bytesInRes = 744;
    e.iconId = 1;
    sim::IconGroupEntry big = e;
    big.width = big.height = 256;
    big.iconId = 2;
    seeds.push_back(Seed(IconGroup, fuzz::IconGroupBytes({e, big})));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || data[0] >= KindCount) {
        return -1;
    }
    const Block block(fuzz::Bytes(data + 1, data + size));
    switch (data[0]) {
    case Bitmap: {
        sim::DibInfo dib;
        if (!sim::ParseDib(block.data.get(), block.size, &dib)) {
            return 0;
        }
        CheckWhole(dib);
        sim::DibInfo again;
        const Block written(fuzz::DibBytes(dib));
        FUZZ_CHECK(sim::ParseDib(written.data.get(), written.size, &again),
                   "a written-back bitmap reads");
        FUZZ_CHECK(SameDib(dib, again), "a written-back bitmap reads the same");
        break;
    }
    case IconImage: {
        sim::IconImage image;
        if (!sim::ParseIconImage(block.data.get(), block.size, &image)) {
            return 0;
        }
        CheckWhole(image.color);
        FUZZ_CHECK(image.andMask.size() == image.color.pixels.size(), "one mask bit per pixel");
        sim::IconImage again;
        const Block written(fuzz::DibBytes(image.color, &image.andMask));
        FUZZ_CHECK(sim::ParseIconImage(written.data.get(), written.size, &again),
                   "a written-back icon reads");
        FUZZ_CHECK(SameDib(image.color, again.color) && image.andMask == again.andMask,
                   "a written-back icon reads the same");
        break;
    }
    case IconGroup: {
        std::vector<sim::IconGroupEntry> entries;
        if (!sim::ParseIconGroup(block.data.get(), block.size, &entries)) {
            return 0;
        }
        std::vector<sim::IconGroupEntry> again;
        const Block written(fuzz::IconGroupBytes(entries));
        FUZZ_CHECK(sim::ParseIconGroup(written.data.get(), written.size, &again),
                   "a written-back icon directory reads");
        FUZZ_CHECK(again.size() == entries.size(), "as many images");
        for (size_t i = 0; i < entries.size(); ++i) {
            const sim::IconGroupEntry& a = entries[i];
            const sim::IconGroupEntry& b = again[i];
            FUZZ_CHECK(a.width == b.width && a.height == b.height && a.colorCount == b.colorCount &&
                           a.planes == b.planes && a.bitCount == b.bitCount &&
                           a.bytesInRes == b.bytesInRes && a.iconId == b.iconId,
                       "a written-back icon directory reads the same");
        }
        break;
    }
    }
    return 0;
}
