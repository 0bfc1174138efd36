// The flight view's own commands and its mouse, without a window.
#include "frontend/flying_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/screen_layout.h"

namespace {

class FlyingViewCommands : public ::testing::Test {
protected:
    void SetUp() override {
        FlyingViewActions a;
        a.flightAction = [this](int action) { actions.push_back(action); };
        a.endFlight = [this] { ++ends; };
        SetFlyingViewActions(a);
        ApplyLayoutTemplate(1);
        SetViewWindowLayout(1);
    }
    void TearDown() override {
        SetFlyingViewActions({});
        SetLayoutPermissions(3);
        SetViewWindowLayout(1);
        g_TextForced = 0;
        g_FullRedraw = 0;
    }
    std::vector<int> actions;
    int ends = 0;
};

TEST_F(FlyingViewCommands, EveryF1PressShowsOrHidesTheHelp) {
    CFlyingView view;
    for (int press = 0; press < 3; ++press) view.OnFlightScreenCommand(ID_HELP);
    EXPECT_EQ(actions, (std::vector<int>{58, 58, 58}));
    EXPECT_TRUE(view.HelpShown());
}

TEST_F(FlyingViewCommands, TheLayoutKeysKeepToWhatTheSettingsAllow) {
    CFlyingView view;
    struct Case {
        int levels;
        UINT command;
        int layout;  // after the command, from the small layout
        int redraw;
    };
    const Case cases[] = {
        {3, 32780, 2, 1},  // F6
        {3, 32799, 3, 1},  // F7
        {2, 32799, 1, 0},  // F7 when only the medium window is allowed
        {1, 32780, 1, 0},  // F6 when neither is
        {3, 32798, 1, 0},  // F5 in the small layout already
    };
    for (const Case& c : cases) {
        SetLayoutPermissions(c.levels);
        SetViewWindowLayout(1);
        g_FullRedraw = 0;
        EXPECT_TRUE(view.OnFlightScreenCommand(c.command));
        EXPECT_EQ(g_ViewWindowLayout, c.layout) << c.command << " " << c.levels;
        EXPECT_EQ(g_FullRedraw, c.redraw) << c.command << " " << c.levels;
    }
    // F12 outside the full-screen layout does nothing; inside it forces the text.
    SetViewWindowLayout(1);
    view.OnFlightScreenCommand(32811);
    EXPECT_EQ(g_TextForced, 0);
    SetLayoutPermissions(3);
    view.OnFlightScreenCommand(32799);
    EXPECT_EQ(g_TextForced, g_FullTextSetting);  // F7: the text as the FullText setting says
    view.OnFlightScreenCommand(32811);
    EXPECT_EQ(g_TextForced, g_FullTextSetting ? 0 : 1);
    // Ctrl+Shift+C is the screenshot action.
    view.OnFlightScreenCommand(32810);
    EXPECT_EQ(actions.back(), 56);
}

TEST_F(FlyingViewCommands, EscapeEndsTheFlight) {
    CFlyingView view;
    view.SendMessage(WM_KEYDOWN, VK_ESCAPE, 1 << 16);
    EXPECT_EQ(ends, 1);
    view.SendMessage(WM_KEYDOWN, 'A', 0x1E << 16);
    EXPECT_EQ(ends, 1);
}

}  // namespace
