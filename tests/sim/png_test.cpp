// PNG files: what is encoded decodes to the same pixels, flat pictures take
// little room, and a file is written whole or not at all, with the reason
// when it is not.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/sim/gdi.h"
#include "platform/sim/png.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// later decode rejects.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Reads four bytes from at as a big-endian unsigned number, PNG's byte order: bytes 0, 0, 1, 0
// give 256. The caller keeps at + 3 inside the vector.
uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Gives each test its own empty folder, named after the process id and the test, so that runs of
// other tests or processes do not share it.
class PngFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("png_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears a folder left by an earlier run with the same process id and test name, so
        // Names() sees only what this test makes.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Directory order is unspecified and is not sorted here; the tests only compare it with
    // one-name lists, where order cannot matter.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    fs::path dir;
};

TEST(PngTest, EncodedPicturesDecodeToTheSamePixels) {
    struct Case {
        const char* name;
        int width, height;
        // Maps a byte's index to its value; the caller keeps only the low eight bits.
        unsigned (*value)(size_t);
    };
    const Case cases[] = {
        // Thousands of colours: stored as RGB.
        {"noise", 150, 160, [](size_t i) { return static_cast<unsigned>(i * 13 + i / 7); }},
        // A handful of colours: stored with a palette.
        {"few colours", 97, 31, [](size_t i) { return static_cast<unsigned>((i / 5 % 4) * 60); }},
        {"one pixel", 1, 1, [](size_t i) { return static_cast<unsigned>(i * 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgb(static_cast<size_t>(c.width * c.height * 3));
        for (size_t i = 0; i < rgb.size(); ++i) {
            rgb[i] = static_cast<uint8_t>(c.value(i));
        }
        std::vector<uint8_t> file = sim::png::Encode(c.width, c.height, rgb);
        // The header fields read below end at byte 24, so a shorter file would read past the end.
        ASSERT_GT(file.size(), 24u);
        // After the 8-byte signature come IHDR's 4-byte length and 4-byte type, so the width sits
        // at byte 16 and the height at byte 20.
        EXPECT_EQ(Big32(file, 16), static_cast<uint32_t>(c.width));
        EXPECT_EQ(Big32(file, 20), static_cast<uint32_t>(c.height));
        int width = 0, height = 0;
        std::vector<uint8_t> back;
        std::string error;
        ASSERT_TRUE(sim::png::Decode(file, &width, &height, &back, &error)) << error;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(back, rgb);
    }
    std::string error;
    // A 2 x 2 picture needs 12 bytes and this one has 11, so Encode returns nothing and says why.
    EXPECT_TRUE(sim::png::Encode(2, 2, std::vector<uint8_t>(11), &error).empty());
    EXPECT_FALSE(error.empty());
    // Zero or negative sizes give an empty file too.
    EXPECT_TRUE(sim::png::Encode(0, 2, {}).empty());
    EXPECT_TRUE(sim::png::Encode(-1, -3, std::vector<uint8_t>(9)).empty());
    int width = 0, height = 0;
    std::vector<uint8_t> back;
    EXPECT_FALSE(sim::png::Decode({'n', 'o', 't'}, &width, &height, &back, &error));
}

TEST(PngTest, AFlatScreenIsCompressed) {
    // A 1024 x 768 desktop with a taskbar: 2.36 MB of pixels.
    const int w = 1024, h = 768;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The bottom 28 rows are the grey taskbar (192, 192, 192); the rest is teal (0, 128,
            // 128).
            bool bar = y >= h - 28;
            rgb.insert(rgb.end(),
                       {static_cast<uint8_t>(bar ? 192 : 0), static_cast<uint8_t>(bar ? 192 : 128),
                        static_cast<uint8_t>(bar ? 192 : 128)});
        }
    }
    std::vector<uint8_t> file = sim::png::Encode(w, h, rgb);
    // The 2,359,296 bytes of pixels must shrink below 8000.
    EXPECT_LT(file.size(), 8000u);
    // Thousands of colours (a gradient) are compressed too, if less.
    std::vector<uint8_t> ramp(rgb.size());
    for (size_t i = 0; i < ramp.size(); ++i) {
        // Column x of 0 to 1023 scales to 0 to 255, and each channel adds 0, 40 or 80, wrapping in
        // eight bits: blue at x = 1023 gives 255 + 80 = 335, stored as 79.
        ramp[i] = static_cast<uint8_t>(i / 3 % w * 255 / (w - 1) + (i % 3) * 40);
    }
    EXPECT_LT(sim::png::Encode(w, h, ramp).size(), ramp.size() / 10);
}

TEST(PngTest, ScreenPictureHoldsTheScreensPixels) {
    sim::gdi::ClearScreen(RGB(10, 20, 30));
    HDC screen = GetDC(nullptr);
    SetPixel(screen, 5, 6, RGB(200, 100, 50));
    ReleaseDC(nullptr, screen);

    std::string path = std::string(LUMIVEX_BINARY_DIR) + "/png_test_screen.png";
    // Right and bottom are exclusive: columns 4 to 6 and rows 6 to 7, so the pixel set at (5, 6)
    // is the second of the first row.
    RECT area{4, 6, 7, 8}; // 3 x 2
    ASSERT_TRUE(sim::gdi::SaveScreenPng(path, &area));
    std::vector<uint8_t> file = ReadBytes(path);
    // Removed before the checks, so a failed decode leaves no file behind.
    std::remove(path.c_str());

    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(sim::png::Decode(file, &width, &height, &rgb));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{10, 20, 30, 200, 100, 50, 10, 20, 30, //
                                         10, 20, 30, 10, 20, 30, 10, 20, 30}));

    // A folder that does not exist makes the save fail rather than create it.
    EXPECT_FALSE(sim::gdi::SaveScreenPng(std::string(LUMIVEX_BINARY_DIR) + "/no/such/dir/x.png"));
}

TEST_F(PngFiles, AWholeFileReplacesTheOldOne) {
    fs::path path = dir / "a.png";
    // The old content is longer than the new, so a write over it in place would leave its tail
    // behind.
    std::ofstream(path) << "an older picture, longer than the new one";
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
    std::string error;
    ASSERT_TRUE(sim::png::WriteWhole(path.string(), bytes, &error)) << error;
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.png"}); // no temporary file stays
}

TEST_F(PngFiles, AFailedWriteLeavesNoFileOfItsOwnAndSaysWhy) {
    // A file system that fills up after 4 KiB: the file-size limit makes every
    // write beyond it fail as a full disk does (with the signal ignored, as a
    // program that handles the error does).
    std::signal(SIGXFSZ, SIG_IGN);
    // Every write past 4096 bytes fails, and each case writes 100000.
    rlimit limit{4096, 4096};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    fs::path kept = dir / "kept.png";
    std::ofstream(kept) << "the old picture";
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir / "new.png", "File too large"},
        {kept, "File too large"},
        {dir / "missing" / "x.png", "No such file or directory"},
        {dir / "kept.png" / "x.png", "Not a directory"},
    };
    std::vector<uint8_t> big(100000, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(sim::png::WriteWhole(c.path.string(), big, &error));
        // The reason is the path, a colon and the system's error text.
        EXPECT_EQ(error, c.path.string() + ": " + c.reason);
    }
    // Nothing new, nothing cut: the old file is whole.
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.png"});
    std::ifstream in(kept);
    // The failed replacement of kept.png left its old content whole.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old picture");
}

} // namespace
