// The editor's commands: their ids, the keys bound to them, and the filter of File Open.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/doc_view.h"

inline constexpr UINT ID_EDIT_REDO = 32774;
inline constexpr UINT ID_GROUP_NEW = 32776;
inline constexpr UINT ID_PLAN_NEW = 32807;
inline constexpr UINT ID_PRIMARY_TARGET = 32812;
inline constexpr UINT ID_SECONDARY_TARGET = 32813;
inline constexpr UINT ID_STARTING_POINT = 32814;
inline constexpr UINT ID_EDIT_MODE = 32815;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;
inline constexpr UINT ID_CONTEXT_HELP = 57669;

// The keys of the editor: the frame's table, and the keys the menus name for Redo
// (Ctrl+R), a new flight-plan waypoint (Ctrl+W), the primary target (Ctrl+T) and the edit
// mode (Ctrl+Esc), which are bound too.
std::vector<Accelerator> EditorAccelerators();

// The filter of File Open: the mission files, the older four-file form and all files,
// each pattern list separated by semicolons.
std::string MissionOpenFilter();
