// A world terrain with free dynamic objects, opened from a temporary folder: the effects of
// both renderers (sprite effects, smoke, debris, billboards) live as its dynamic objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/visual_effects.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"

class EffectWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = dir.str();
        SetWorldFileOpener([root](const std::string& name, const char* mode) {
            return std::fopen((root + "/" + name).c_str(), mode);
        });
        testsupport::BtfFile t;
        dir.Write("effects.btf", testsupport::BuildBtf(t));
        ASSERT_EQ(InitWorldDatabase(), 0);
        ResetWorldState();
        ASSERT_EQ(TRNL_OpenTerrain("effects.btf", &g_World->terrain, kWorldDynamicSlots, UpdateDynamicObjects), 0);
        ResetEffectEntries();
    }
    void TearDown() override {
        ResetEffectEntries();
        TRNL_CloseTerrain(&g_World->terrain);
        TRNL_Shutdown();
        SetWorldFileOpener({});
    }
    testsupport::TempDir dir;
};
