// Windows, the message queue, broadcasts and the modal loops' dispatching.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/others.h"
#include "platform/sim/script.h"
#include "platform/sim/ui.h"
#include "tests/sim/wm_support.h"

namespace {

using namespace wmtest;

// With Handler returning false the default processing runs, and WM_CLOSE destroys the window.
// WM_DESTROY reaches the parent before the child, and WM_NCDESTROY reaches the child before the
// parent.
TEST(WindowLifecycle, CloseDestroysParentThenChildrenAndTheLoopEndsWithTheQuitCode) {
    std::vector<std::pair<HWND, UINT>> seen;
    Handler() = [&seen](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_CLOSE || m == WM_DESTROY || m == WM_NCDESTROY) {
            seen.emplace_back(w, m);
        }
        // Only the window without a parent posts the quit message, so exit code 7 comes from the
        // top-level window's destruction.
        if (m == WM_DESTROY && GetParent(w) == nullptr) {
            PostQuitMessage(7);
        }
        return false;
    };
    HWND top = CreateAppWindow();
    HWND child = CreateAppWindow("TestAppClass", WS_CHILD, top);
    ASSERT_NE(child, nullptr);
    PostMessage(top, WM_CLOSE, 0, 0);
    // Destroying the window drops its queued messages, so this WM_USER is never dispatched and the
    // count stays at 1, the WM_CLOSE.
    PostMessage(top, WM_USER, 0, 0); // dropped with the window

    MSG msg;
    int dispatched = 0;
    // GetMessage returns FALSE on WM_QUIT and leaves that message, with its code in wParam, in
    // msg.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        DispatchMessage(&msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(dispatched, 1);
    std::vector<std::pair<HWND, UINT>> expected = {{top, WM_CLOSE},
                                                   {top, WM_DESTROY},
                                                   {child, WM_DESTROY},
                                                   {child, WM_NCDESTROY},
                                                   {top, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

// A broadcast reaches each top-level window whether hidden, shown, disabled or owned, but never a
// child window.
TEST(Broadcast, ReachesEveryTopLevelWindowOnceAndNoChild) {
    const UINT msgId = RegisterWindowMessage("Lumivex Gamma Changed");
    std::map<HWND, int> count;
    Handler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == msgId) {
            ++count[w];
        }
        return false;
    };
    HWND hidden = CreateAppWindow();
    HWND visible = CreateAppWindow();
    ShowWindow(visible, SW_SHOW);
    HWND disabled = CreateAppWindow();
    EnableWindow(disabled, FALSE);
    HWND owned = CreateAppWindow("TestAppClass", WS_POPUP, hidden);
    HWND child = CreateAppWindow("TestAppClass", WS_CHILD | WS_VISIBLE, visible);
    // The listener counts what reaches it, by registered name or by id, alongside this program's
    // windows.
    sim::others::BroadcastListener listener;

    SendMessage(HWND_BROADCAST, msgId, 0, 0);
    for (HWND w : {hidden, visible, disabled, owned}) {
        EXPECT_EQ(count[w], 1);
    }
    EXPECT_EQ(count[child], 0);
    EXPECT_EQ(listener.Count("Lumivex Gamma Changed"), 1);

    // Posted, it arrives through the queue, again once per top-level window.
    PostMessage(HWND_BROADCAST, msgId, 0, 0);
    // PostMessage only queues, so nothing arrives before the pump and the visible window's count
    // is still 1.
    EXPECT_EQ(count[visible], 1);
    // Pumping dispatches the queued broadcast once to each top-level window.
    sim::ui::PumpMessages();
    for (HWND w : {hidden, visible, disabled, owned}) {
        EXPECT_EQ(count[w], 2);
    }
    EXPECT_EQ(count[child], 0);
    EXPECT_EQ(listener.Count(msgId), 2);
}

// A hung program's window takes no message: SendMessageTimeout passes over it
// (at once with SMTO_ABORTIFHUNG, after its timeout otherwise) and every other
// window still gets the message once; posted messages never reach it.
TEST(HungWindow, SendMessageTimeoutPassesOverItAndEveryOtherWindowGetsTheMessageOnce) {
    const UINT msgId = RegisterWindowMessage("Lumivex Chroma Changed");
    sim::others::BroadcastListener before;
    sim::others::BroadcastListener hung;
    sim::others::BroadcastListener hungToo;
    sim::others::BroadcastListener after;
    sim::others::SetHung(hung.window(), true);
    sim::others::SetHung(hungToo.window(), true);

    struct Case {
        UINT flags;
        unsigned long long waitedMs;
    };
    // With SMTO_ABORTIFHUNG the hung windows are passed over at once. Without it, each of the two
    // hung windows costs the full 700 ms timeout, hence 2 * 700.
    const Case cases[] = {{SMTO_NORMAL | SMTO_ABORTIFHUNG, 0}, {SMTO_NORMAL, 2 * 700}};
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // TimedOutWaitMs accumulates simulated time spent on windows that never answered, so its
        // difference across one call is the wait that call caused.
        unsigned long long waited = sim::others::TimedOutWaitMs();
        // The broadcast still reports success although two windows were passed over.
        EXPECT_NE(SendMessageTimeout(HWND_BROADCAST, msgId, 0, 0, c.flags, 700, nullptr), 0);
        ++sent;
        EXPECT_EQ(sim::others::TimedOutWaitMs() - waited, c.waitedMs);
        EXPECT_EQ(before.Count(msgId), sent);
        EXPECT_EQ(after.Count(msgId), sent);
        EXPECT_EQ(hung.Count(msgId), 0);
        EXPECT_EQ(hungToo.Count(msgId), 0);
    }

    // One window: its answer, or 0 when it does not answer.
    DWORD_PTR answer = 99;
    // Sent to a hung window alone, the call fails with 0 and leaves the result variable untouched,
    // still 99.
    EXPECT_EQ(SendMessageTimeout(hung.window(), msgId, 0, 0, SMTO_ABORTIFHUNG, 700, &answer), 0);
    EXPECT_EQ(answer, 99u);
    // An answering window's result replaces the 99: its answer to WM_GETTEXTLENGTH, 0 here.
    EXPECT_NE(
        SendMessageTimeout(after.window(), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 700, &answer),
        0);
    EXPECT_EQ(answer, 0u);

    // Messages posted to a hung window never reach it, whether posted directly or as a broadcast.
    // The others still get the broadcast, so after's count goes to sent + 1.
    PostMessage(hung.window(), msgId, 0, 0);
    PostMessage(HWND_BROADCAST, msgId, 0, 0);
    sim::ui::PumpMessages();
    EXPECT_EQ(hung.Count(msgId), 0);
    EXPECT_EQ(after.Count(msgId), sent + 1);

    // Once it answers again, it gets what is sent.
    sim::others::SetHung(hung.window(), false);
    // Once no longer hung, the window answers a plain SendMessage.
    SendMessage(hung.window(), msgId, 0, 0);
    EXPECT_EQ(hung.Count(msgId), 1);
}

// A plain SendMessage has no timeout, so reaching a hung window, directly or by broadcast, aborts
// with this message instead of blocking.
TEST(HungWindowDeathTest, SendMessageToItStopsTheTestInsteadOfWaitingForever) {
    sim::others::BroadcastListener hung;
    sim::others::SetHung(hung.window(), true);
    EXPECT_DEATH(SendMessage(HWND_BROADCAST, WM_USER, 0, 0), "hung: the sender would wait forever");
    EXPECT_DEATH(SendMessage(hung.window(), WM_USER, 0, 0), "hung: the sender would wait forever");
}

TEST(ModalLoop, DispatchesTheOwnersPostedMessagesAndSendMessageReentersTheDialog) {
    // The pattern of a tray utility: the owner's procedure runs a modal dialog;
    // a message posted to the owner meanwhile arrives through the dialog's
    // loop, and the owner sends the dialog its OK command from there.
    HWND owner = CreateAppWindow();
    // ownerDepth is 1 only while the owner's handler is on the stack, which lets the dialog tell
    // that its OK arrived from inside it.
    int ownerDepth = 0;
    bool ownerSawDialogOpen = false;
    std::vector<std::string> order;
    Handler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER + 1) {
            ++ownerDepth;
            order.push_back("owner got the posted message");
            HWND dialog = sim::ui::ActiveDialog();
            // The owner is disabled while its modal dialog runs; this records that from inside the
            // loop.
            ownerSawDialogOpen = dialog != nullptr && !IsWindowEnabled(w);
            // SendMessage calls the dialog procedure directly and returns only after EndDialog has
            // run, which fixes the order of the last two entries.
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            order.push_back("owner's SendMessage returned");
            --ownerDepth;
            return true;
        }
        return false;
    };
    DialogHandler() = [&](HWND dialog, UINT m, WPARAM wParam, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(wParam) == IDOK) {
            order.push_back(ownerDepth == 1 ? "dialog OK inside the owner's procedure"
                                            : "dialog OK elsewhere");
            // 42 becomes DialogBoxIndirectParam's result once control returns to the modal loop.
            EndDialog(dialog, 42);
            return TRUE;
        }
        // TRUE for WM_INITDIALOG and FALSE otherwise leaves every other message to the default
        // dialog handling.
        return m == WM_INITDIALOG;
    };
    // The action runs when the dialog's loop waits for input. It posts rather than sends, so the
    // message reaches the owner through the dialog's loop.
    sim::script::Do("post to the owner", [owner] { PostMessage(owner, WM_USER + 1, 0, 0); });

    auto bytes = BuildTemplate(kDialogStyle, 100, 50, u"Owned", {});
    INT_PTR result = DialogBoxIndirectParam(sim::ModuleInstance(), AsTemplate(bytes), owner,
                                            HandlerDialogProc, 0);

    EXPECT_EQ(result, 42);
    EXPECT_TRUE(ownerSawDialogOpen);
    std::vector<std::string> expected = {"owner got the posted message",
                                         "dialog OK inside the owner's procedure",
                                         "owner's SendMessage returned"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(IsWindowEnabled(owner)); // given back when the dialog ended
    // The one scripted action was consumed.
    EXPECT_EQ(sim::script::PendingActions(), 0u);
}

// WM_QUIT ends the modal loop and stays queued, so the outer GetMessage then returns FALSE with
// code 3.
TEST(ModalLoop, QuitMessageEndsTheDialogAndStaysForTheOuterLoop) {
    HWND owner = CreateAppWindow();
    DialogHandler() = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; };
    sim::script::Do("quit", [] { PostQuitMessage(3); });
    auto bytes = BuildTemplate(kDialogStyle, 100, 50, u"Quit", {});
    DialogBoxIndirectParam(sim::ModuleInstance(), AsTemplate(bytes), owner, HandlerDialogProc, 0);
    // The dialog is gone, so a search by its title finds nothing.
    EXPECT_EQ(sim::ui::FindDialog("Quit"), nullptr);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

// Each way of waiting for input with an empty script stops the test with a
// message that names the loop.
TEST(ModalLoopDeathTest, WaitingWithNoActionLeftFailsWithAClearMessage) {
    struct Case {
        const char* name;
        std::function<void()> wait;
        const char* message;
    };
    // Each message is a regular expression for EXPECT_DEATH, which is why literal parentheses are
    // escaped.
    std::vector<Case> cases = {
        {"program loop",
         [] {
             MSG msg;
             GetMessage(&msg, nullptr, 0, 0);
         },
         "GetMessage of the program's message loop has nothing left to dispatch and the "
         "scripted user has no action left"},
        {"dialog",
         [] {
             HWND owner = CreateAppWindow();
             auto bytes = BuildTemplate(kDialogStyle, 100, 50, u"Waiting", {});
             DialogBoxIndirectParam(sim::ModuleInstance(), AsTemplate(bytes), owner,
                                    HandlerDialogProc, 0);
         },
         "DialogBoxParam's modal loop of the dialog \"Waiting\" has nothing left"},
        {"menu",
         [] {
             HWND owner = CreateAppWindow();
             HMENU menu = CreatePopupMenu();
             AppendMenu(menu, MF_STRING, 40001, "Desktop");
             TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr);
         },
         "TrackPopupMenu's modal loop \\(menu: 40001 \"Desktop\"\\) has nothing left"},
        {"message box",
         [] {
             HWND owner = CreateAppWindow();
             MessageBox(owner, "Not now", "Lumivex", MB_OK);
         },
         "MessageBox's modal loop of the box \"Lumivex\" \\(\"Not now\"\\) has nothing left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.wait(), c.message);
    }
}

// A scripted action is checked against the current state when its turn comes. PressButton needs a
// modal dialog, so the plain GetMessage loop dies naming the action and the reason.
TEST(ScriptDeathTest, AnActionThatDoesNotFitTheScreenSaysWhy) {
    EXPECT_DEATH(
        {
            CreateAppWindow();
            sim::script::PressButton(1);
            MSG msg;
            GetMessage(&msg, nullptr, 0, 0);
        },
        "PressButton\\(1\\) cannot run: it needs a modal dialog, but no modal loop runs");
}

// GetParent returns the owner only for WS_POPUP. An owned WS_OVERLAPPED window gives nullptr, and
// its owner is reached only through GW_OWNER.
TEST(Windows, GetParentGivesTheParentOfAChildAndTheOwnerOfAPopupOnly) {
    HWND top = CreateAppWindow();
    HWND popup = CreateAppWindow("TestAppClass", WS_POPUP, top);
    HWND overlapped = CreateAppWindow("TestAppClass", WS_OVERLAPPED, top);
    HWND child = CreateAppWindow("TestAppClass", WS_CHILD, top);
    EXPECT_EQ(GetParent(popup), top);
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(GetWindow(overlapped, GW_OWNER), top);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(top), nullptr);
    // Owned windows go when their owner does.
    DestroyWindow(top);
    // Destroying the owner also destroys both windows it owns.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(IsWindow(overlapped));
}

// Class names are per program. FindWindow finds the other program's window, yet this program
// registers its own class of that name, and WM_CREATE reaches this program's Handler.
TEST(Windows, AnotherProgramsClassOfTheSameNameIsItsOwn) {
    HWND foreign = sim::others::CreateForeignWindow("TaskbarTrayClass");
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(FindWindow("TaskbarTrayClass", nullptr), foreign);

    bool ours = false;
    Handler() = [&ours](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        ours = ours || m == WM_CREATE;
        return false;
    };
    HWND own = CreateAppWindow("TaskbarTrayClass");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(ours);
    EXPECT_EQ(sim::ui::ClassName(own), "TaskbarTrayClass");
}

// A second RegisterClass of the same name by the same program fails with 0, and a window of an
// unregistered class is not created.
TEST(Windows, AClassIsRegisteredOncePerProgram) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = sim::ModuleInstance();
    wc.lpszClassName = "Once";
    EXPECT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindowEx(0, "NeverRegistered", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                             sim::ModuleInstance(), nullptr),
              nullptr);
}

// A program's whole life: WinMain registers its class, creates its hidden
// window and runs its loop; the user clicks its icon, then it is closed.
int clicks = 0;

// On WM_CREATE it adds a tray icon whose callback message is WM_USER + 101. It counts
// left-button-down callbacks and posts quit code 0 on WM_DESTROY, passing everything else to
// DefWindowProc.
LRESULT CALLBACK TinyTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        NOTIFYICONDATA nid{};
        // NOTIFYICONDATA_V1_SIZE selects the oldest layout of the structure, the one holding the
        // fields set here.
        nid.cbSize = NOTIFYICONDATA_V1_SIZE;
        nid.hWnd = window;
        nid.uID = 101;
        nid.uFlags = NIF_MESSAGE | NIF_TIP;
        nid.uCallbackMessage = WM_USER + 101;
        lstrcpy(nid.szTip, "Tiny");
        Shell_NotifyIcon(NIM_ADD, &nid);
        return 0;
    }
    case WM_USER + 101:
        // The tray callback carries the mouse message in lParam; only WM_LBUTTONDOWN counts, so
        // the right click leaves clicks at 1.
        clicks += lParam == WM_LBUTTONDOWN ? 1 : 0;
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// It returns 5 before registering anything if a window of its class already exists. Otherwise it
// runs its loop and returns the quit code plus the command line's length.
int TinyWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    if (FindWindow("TinyTray", nullptr) != nullptr) {
        return 5;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = TinyTrayProc;
    wc.hInstance = instance;
    wc.lpszClassName = "TinyTray";
    RegisterClass(&wc);
    HWND window =
        CreateWindowEx(0, "TinyTray", "", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    // The window stays hidden and receives only the tray callbacks and the scripted close.
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam) + lstrlen(commandLine);
}

// The actions run in order from the program's loop: a left click, a right click, then a close that
// destroys the window and posts quit code 0.
TEST(RunWinMain, TheExitCodeIsThatOfTheQuitMessage) {
    sim::script::ClickTrayIcon(WM_LBUTTONDOWN);
    sim::script::ClickTrayIcon(WM_RBUTTONDOWN);
    sim::script::CloseWindowOfClass("TinyTray");
    EXPECT_EQ(sim::ui::RunWinMain(TinyWinMain), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sim::script::PendingActions(), 0u);

    // The command line reaches the entry point.
    sim::script::CloseWindowOfClass("TinyTray");
    // Quit code 0 plus the length of "ab" gives 2.
    EXPECT_EQ(sim::ui::RunWinMain(TinyWinMain, "ab"), 2);

    // Another program's window of the class keeps it from starting at all.
    sim::others::CreateForeignWindow("TinyTray");
    // FindWindow sees the other program's window, so the entry point stops with 5.
    EXPECT_EQ(sim::ui::RunWinMain(TinyWinMain), 5);
}

} // namespace
