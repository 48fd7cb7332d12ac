// The taskbar of the simulated screen: lumivex's icon shows in its
// notification area while lumivex runs, and is gone once it has ended.
#include "tests/tray/session.h"

namespace {

using namespace session;

// Pixels at the right end of the taskbar in colours other than its own greys,
// white and black: the small icons of the notification area.
int IconPixels() {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    int count = 0;
    for (int y = work.bottom; y < height; ++y) {
        for (int x = width - 40; x < width; ++x) {
            COLORREF c = sim::gdi::ScreenPixel(x, y);
            count += c != GetSysColor(COLOR_BTNFACE) && c != GetSysColor(COLOR_BTNSHADOW) &&
                     c != GetSysColor(COLOR_BTNHIGHLIGHT) && c != GetSysColor(COLOR_3DLIGHT) &&
                     c != RGB(0, 0, 0);
        }
    }
    return count;
}

TEST(Taskbar, ShowsTheTrayIconWhileLumivexRuns) {
    int running = -1;
    Check("running", [&] {
        running = IconPixels();
        // The rest of the taskbar is plain.
        EXPECT_EQ(sim::gdi::ScreenPixel(GetSystemMetrics(SM_CXSCREEN) / 2,
                                        GetSystemMetrics(SM_CYSCREEN) - 5),
                  GetSysColor(COLOR_BTNFACE));
    });
    Quit();
    EXPECT_EQ(Start(Machine{}), 0);
    EXPECT_GT(running, 20);
    EXPECT_EQ(IconPixels(), 0);
}

} // namespace
