// The conversation window and the chat entry line as real windows under a (virtual) X
// server: lines, a selection and the scroll bar painted, captured by window id and compared
// with the reference picture a person looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/text_window.h"
#include "testsupport/temp_dir.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"

TEST(TextWindowWindow, LinesSelectionAndScrollBarArePainted) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    CWnd room;
    ASSERT_TRUE(room.CreateWnd(nullptr, "Text window", RECT{60, 60, 480, 240}));
    CTextWnd text;
    ASSERT_TRUE(text.Create(&room, RECT{0, 0, 420, 144}));  // 9 lines of 16 pixels
    for (const char* line : {"Red Baron has entered the room.", "Red Baron: anyone for a sortie over Arras?",
                             "Camel: climbing out of Bertangles now.", "Ace: wait for me, engine trouble.",
                             "Host: the mission starts in 2 minutes.", "Camel: Roger.", "Red Baron: see you up there.",
                             "Ace: ready.", "Host: all aboard.", "Camel: wheels up.", "Red Baron: on my wing."})
        text.AppendText(std::string(line) + "\r\n");
    text.LineScroll(-2);  // scrolled back: the scroll bar's thumb is off the bottom
    const int32_t first = text.LineIndex(text.GetFirstVisibleLine() + 1);
    text.SetSel(first + 6, first + 25);
    CChatEdit chat;
    ASSERT_TRUE(chat.Create(&room, RECT{0, 150, 420, 170}));
    for (char ch : std::string("Roger, taking off")) chat.SendMessage(WM_CHAR, static_cast<unsigned char>(ch));

    const std::string shot = CapturePath("text_window.png");
    std::remove(shot.c_str());
    // Painted once the selection's navy and the read-only grey are on screen.
    EXPECT_TRUE(ui.CaptureWindowWhen(room.GetSafeHwnd(), shot, [](const std::string& p) {
        Png png(p);
        return png.Ok() && png.Count(0x000080) > 100 && png.Count(0xC0C0C0) > 10000;
    }));
    Png got(shot);
    ASSERT_TRUE(got.Ok());
    Png want(ReferencePath("text_window.png"));
    ASSERT_TRUE(want.Ok());
    EXPECT_LT(DifferentShare(got, want), 0.02);
    chat.DestroyWindow();
    text.DestroyWindow();
    room.DestroyWindow();
}

// Capture into a file that exists asks "File Already Exists"; Enter there takes the
// default button, Append, so the file keeps what it held.
TEST(TextWindowWindow, EnterInTheFileExistsDialogAppends) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::TempDir box;
    const std::string path = box.Write("cap.txt", "old\n").string();
    CWnd room;
    ASSERT_TRUE(room.CreateWnd(nullptr, "Text window", RECT{60, 60, 480, 240}));
    CTextWnd text;
    ASSERT_TRUE(text.Create(&room, RECT{0, 0, 420, 144}));
    ui.Process(100);
    const std::string shot = CapturePath("file_exists_dialog.png");
    std::remove(shot.c_str());
    std::string title;
    ui.OnNextModal([&](CWnd& dlg) {
        title = dlg.GetWindowText();
        EXPECT_TRUE(ui.CaptureWindowWhen(dlg.GetSafeHwnd(), shot, WxUi::ImageHasContent));
        // The keyboard goes to the window under the pointer.
        RECT r;
        dlg.GetWindowRect(&r);
        EXPECT_TRUE(ui.MouseMoveTo((r.left + r.right) / 2, r.top + 5));
        EXPECT_TRUE(ui.PressKey(VK_RETURN));
    });
    ASSERT_TRUE(text.StartCapture(path));
    EXPECT_EQ(title, "File Already Exists");
    text.StopCapture();
    EXPECT_EQ(box.Read("cap.txt"), "old\n");
    text.DestroyWindow();
    room.DestroyWindow();
}
