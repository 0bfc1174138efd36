/*
 * Builds the key table that InitInstance hands to the user interface, and the filter text that
 * OnFileOpen extends with the campaign files.
 */
#include "editor/editor_commands.h"

#include "editor/editor_globals.h"

namespace {

// Letter keys have their capital's character code as key code, and the function keys are numbered
// consecutively, so F1 + 5 is F6.
constexpr UINT kKeyN = 'N', kKeyO = 'O', kKeyS = 'S', kKeyP = 'P', kKeyZ = 'Z', kKeyX = 'X', kKeyC = 'C',
               kKeyV = 'V', kKeyR = 'R', kKeyW = 'W', kKeyT = 'T', kKeyF6 = VK_F1 + 5;

}  // namespace

std::vector<Accelerator> EditorAccelerators() {
    // The three flags are Ctrl, Shift and Alt. Undo, Cut, Copy and Paste each have a second, older
    // combination, such as Alt+Backspace for Undo.
    return {
        {kKeyN, true, false, false, ID_FILE_NEW},
        {kKeyO, true, false, false, ID_FILE_OPEN},
        {kKeyS, true, false, false, ID_FILE_SAVE},
        {kKeyP, true, false, false, ID_FILE_PRINT},
        {kKeyZ, true, false, false, ID_EDIT_UNDO},
        {kKeyX, true, false, false, ID_EDIT_CUT},
        {kKeyC, true, false, false, ID_EDIT_COPY},
        {kKeyV, true, false, false, ID_EDIT_PASTE},
        {VK_BACK, false, false, true, ID_EDIT_UNDO},
        {VK_DELETE, false, true, false, ID_EDIT_CUT},
        {VK_INSERT, true, false, false, ID_EDIT_COPY},
        {VK_INSERT, false, true, false, ID_EDIT_PASTE},
        {kKeyF6, false, false, false, ID_NEXT_PANE},
        {kKeyF6, false, true, false, ID_PREV_PANE},
        {VK_F1, false, true, false, ID_CONTEXT_HELP},
        {VK_F1, false, false, false, ID_HELP},
        {kKeyR, true, false, false, ID_EDIT_REDO},
        {kKeyW, true, false, false, ID_PLAN_NEW},
        {kKeyT, true, false, false, ID_PRIMARY_TARGET},
        {VK_ESCAPE, true, false, false, ID_EDIT_MODE},
    };
}

std::string MissionOpenFilter() {
    RegisterEditorStrings();
    // OnFileOpen searches for " | " with its spaces, so the separator must keep this form.
    return EditorString(20564) + " | " + EditorString(20567) + " | " + EditorString(20566) + " ||";
}
