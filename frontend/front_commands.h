// The menu commands every front-end view answers the same way, offline and online: sound
// setup, the file locations, About, always-shown labels and the guide.
#pragma once

#include "platform/ui/ui_defs.h"

// Carries out one of these commands: true when `id` is one of them.
bool OnFrontEndMenuCommand(UINT id);
