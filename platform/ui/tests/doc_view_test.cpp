// Documents, views and frames from templates; accelerators; key state and coordinates.
#include <gtest/gtest.h>

#include "platform/ui/doc_view.h"
#include "testsupport/headless_ui.h"

namespace {

// Collects the calls in the order they happen, so a test can compare the whole sequence.
struct Log {
    std::vector<std::string> events;
};
// Points at the running test's local Log. Doc and View use it without a null check, so it must be
// set before a document is made and stay set until the last one is destroyed.
Log* g_log = nullptr;

struct Doc : CDocument {
    Doc() { g_log->events.push_back("doc"); }
    ~Doc() override { g_log->events.push_back("~doc"); }
    bool OnNewDocument() override {
        g_log->events.push_back("new");
        return accept;
    }
    // Claims every command that reaches the document, so what shows up here is what the view left
    // unhandled.
    bool OnCmdMsg(UINT id, int) override {
        g_log->events.push_back("doc cmd " + std::to_string(id));
        return true;
    }
    // Static because the template makes the document itself: a test has no object to set this on
    // before OnNewDocument is called.
    static inline bool accept = true;
};

struct View : CView {
    View() { BindCommand(7, &View::OnSeven); }
    void OnInitialUpdate() override { g_log->events.push_back("initial"); }
    void OnSeven() { g_log->events.push_back("view cmd 7"); }
};

TEST(DocTemplate, MakesDocumentFrameAndViewInOrderAndCloses) {
    HeadlessUi ui;
    Log log;
    g_log = &log;
    CWnd main;
    main.CreateWnd(nullptr, "main", RECT{0, 0, 640, 480});
    // The factories are for the document, the frame and the view. No frame factory is given, and
    // the view still comes out as wide as main, 640.
    CDocTemplate t([] { return new Doc; }, nullptr, [] { return new View; });
    Doc::accept = true;
    CDocument* d = t.OpenDocumentFile(&main);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(log.events, (std::vector<std::string>{"doc", "new", "initial"}));
    CView* v = d->GetFirstView();
    ASSERT_NE(v, nullptr);
    RECT r;
    v->GetClientRect(&r);
    EXPECT_EQ(r.right, 640);
    // Commands: the view's own first, then the document's.
    v->SendMessage(WM_COMMAND, 7);
    v->SendMessage(WM_COMMAND, 8);
    // View has no binding for 8, so it passes on to the document. The entry just before it is
    // "view cmd 7", which shows that the document never saw 7.
    EXPECT_EQ(log.events.back(), "doc cmd 8");
    EXPECT_EQ(log.events[log.events.size() - 2], "view cmd 7");
    // Closing destroys the document, as the log confirms, so d must not be used after this.
    d->OnCloseDocument();
    EXPECT_EQ(log.events.back(), "~doc");
    // A refused OnNewDocument leaves nothing behind.
    Doc::accept = false;
    EXPECT_EQ(t.OpenDocumentFile(&main), nullptr);
    EXPECT_EQ(log.events.back(), "~doc");
    Doc::accept = true;
    g_log = nullptr;
}

TEST(Accelerators, KeyWithModifiersSendsItsCommand) {
    HeadlessUi ui;
    Log log;
    g_log = &log;
    View v;
    v.CreateWnd(nullptr, "", RECT{0, 0, 10, 10});
    // C needs control and shift held and sends 7; F1 needs no modifier and sends 9.
    ui::SetAccelerators({{'C', true, true, false, 7}, {VK_F1, false, false, false, 9}});
    ui.Key(v, WM_KEYDOWN, 'C');  // no modifiers: nothing
    EXPECT_TRUE(log.events.empty());
    // Modifiers are set directly in the key state, without key messages, so only the C press can
    // send a command.
    ui::SetKeyDown(VK_CONTROL, true);
    ui::SetKeyDown(VK_SHIFT, true);
    ui.Key(v, WM_KEYDOWN, 'C');
    EXPECT_EQ(log.events.back(), "view cmd 7");
    ui::SetKeyDown(VK_CONTROL, false);
    ui::SetKeyDown(VK_SHIFT, false);
    // A negative state means the key is down; after the key-up message it reads exactly 0.
    EXPECT_EQ(GetKeyState('C') < 0, true);  // still down
    ui.Key(v, WM_KEYUP, 'C');
    EXPECT_EQ(GetKeyState('C'), 0);
    // The table is not tied to the window, so it is emptied for whatever runs next.
    ui::SetAccelerators({});
    g_log = nullptr;
}

TEST(Coordinates, ClientToScreenThroughTheParents) {
    HeadlessUi ui;
    CWnd top, child;
    top.CreateWnd(nullptr, "", RECT{100, 50, 500, 450});
    child.CreateWnd(&top, "", RECT{10, 20, 110, 120});
    POINT p{5, 5};
    child.ClientToScreen(&p);
    // Each parent adds its own corner: 100 + 10 + 5 = 115 across and 50 + 20 + 5 = 75 down.
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 75);
    child.ScreenToClient(&p);
    EXPECT_EQ(p.x, 5);
    // The mouse position is given in the child's coordinates, while GetCursorPos answers in screen
    // ones: 110 + 1 and 70 + 2.
    ui.Mouse(child, WM_MOUSEMOVE, 1, 2);
    POINT c;
    GetCursorPos(&c);
    EXPECT_EQ(c.x, 111);
    EXPECT_EQ(c.y, 72);
}

}  // namespace

namespace {

// Holds the state that the menu items take on; the handlers are asked when a menu is shown, not
// when the flags change.
struct Owner : CWnd {
    Owner() {
        BindUpdate(10, &Owner::OnUpdateTen);
        BindUpdate(11, &Owner::OnUpdateEleven);
    }
    void OnUpdateTen(CCmdUI& ui) { ui.Enable(tenEnabled); }
    void OnUpdateEleven(CCmdUI& ui) { ui.SetCheck(elevenChecked ? 1 : 0); }
    bool tenEnabled = false;
    bool elevenChecked = true;
};

TEST(MenuUpdates, ItemsTakeTheOwnersEnabledAndCheckedState) {
    HeadlessUi ui;
    Owner owner;
    owner.CreateWnd(nullptr, "", RECT{0, 0, 10, 10});
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 11, "Eleven");
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 10, "Ten");
    menu.AppendMenu(MF_STRING, 12, "Twelve");
    menu.AppendMenu(MF_POPUP, sub, "More");
    // Updates reach into the submenu as well, where item 11 gets its check mark.
    menu.TrackPopupMenu(0, 0, 0, &owner);
    const CMenu& shown = ui.MenusShown().back();
    EXPECT_TRUE(shown.Items()[0].flags & MF_GRAYED);
    EXPECT_FALSE(shown.Items()[1].flags & (MF_GRAYED | MF_CHECKED));  // no handler: as built
    EXPECT_TRUE(shown.Items()[2].sub->Items()[0].flags & MF_CHECKED);
    owner.tenEnabled = true;
    owner.elevenChecked = false;
    // Shown again with both flags reversed: the grey and the check must go, so the state is worked
    // out afresh for each showing. The checks call back() again because this is a new entry.
    menu.TrackPopupMenu(0, 0, 0, &owner);
    EXPECT_FALSE(ui.MenusShown().back().Items()[0].flags & MF_GRAYED);
    EXPECT_FALSE(ui.MenusShown().back().Items()[2].sub->Items()[0].flags & MF_CHECKED);
}

TEST(StatusBar, PanesTextAndPlaces) {
    HeadlessUi ui;
    CWnd frame;
    frame.CreateWnd(nullptr, "", RECT{0, 0, 300, 200});
    CStatusBar bar;
    // A width of 0 takes what the others leave: 300 - 60 - 40 = 200. The panes therefore meet at
    // 200 and 260.
    ASSERT_TRUE(bar.Create(&frame, {0, 60, 40}));
    EXPECT_EQ(bar.m_rect.top, 180);
    EXPECT_EQ(bar.GetItemRect(0).right, 200);
    EXPECT_EQ(bar.GetItemRect(1).left, 200);
    EXPECT_EQ(bar.GetItemRect(2).right, 300);
    EXPECT_TRUE(bar.SetPaneText(1, "Ready"));
    // Three panes have the indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(bar.SetPaneText(3, "x"));
    EXPECT_EQ(bar.GetPaneText(1), "Ready");
    bar.SendMessage(WM_PAINT);
    ASSERT_FALSE(ui.PaintedImages().empty());
    EXPECT_EQ(ui.PaintedImages().back().src.right, 300);
}

}  // namespace
