/*
 * Looks up keys in the table returned by EditorAccelerators and checks the text of
 * MissionOpenFilter. Both are plain function results, so no window or fixture is needed. Key cases
 * must match on modifiers too, and no two table entries may share a combination.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/editor_commands.h"

namespace {

TEST(EditorKeys, MenuKeysAreBound) {
    const auto table = EditorAccelerators();
    struct Case {
        UINT vk;
        bool ctrl, shift;
        UINT command;
    };
    const Case cases[] = {
        {'R', true, false, ID_EDIT_REDO},   {'W', true, false, ID_PLAN_NEW},
        {'T', true, false, ID_PRIMARY_TARGET}, {VK_ESCAPE, true, false, ID_EDIT_MODE},
        {'Z', true, false, ID_EDIT_UNDO},   {'N', true, false, ID_FILE_NEW},
    };
    for (const auto& c : cases) {
        // Alt must be off and Ctrl and Shift must equal the case, so a binding of the same letter
        // under other modifiers does not count.
        auto it = std::find_if(table.begin(), table.end(), [&](const Accelerator& a) {
            return a.vk == c.vk && a.ctrl == c.ctrl && a.shift == c.shift && !a.alt;
        });
        // ASSERT stops the test here, because the next line dereferences the iterator.
        ASSERT_NE(it, table.end()) << c.vk;
        EXPECT_EQ(it->command, c.command) << c.vk;
    }
    // One command per key.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            EXPECT_FALSE(table[i].vk == table[j].vk && table[i].ctrl == table[j].ctrl &&
                         table[i].shift == table[j].shift && table[i].alt == table[j].alt)
                << i << " " << j;
}

// The older form's patterns are separated by semicolons, so ".hdr" and ".des" files show.
TEST(EditorFileOpen, FilterListsEveryPatternWithSemicolons) {
    const std::string filter = MissionOpenFilter();
    EXPECT_NE(filter.find("*.hdr;*.des"), std::string::npos);
    EXPECT_EQ(filter.find(','), std::string::npos);
    EXPECT_NE(filter.find("*.msn"), std::string::npos);
    EXPECT_NE(filter.find("*.*"), std::string::npos);
}

}  // namespace
