// A fresh emulated screen palette for each test, so that tests never share screen state.
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/palette.h"

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { gfx::SetActiveScreenPalette(&screen); }
    void TearDown() override { gfx::SetActiveScreenPalette(nullptr); }
    gfx::ScreenPalette screen{20};
};
