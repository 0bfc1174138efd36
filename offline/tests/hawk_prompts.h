// The aviator prompts of a player in the tests of the offline road.
#pragma once

#include <string>

#include "offline/campaign_aviators.h"

// The player gives the name "Hawk", recovers a lost aviator and lets the program name the
// replacements; messages are passed over.
inline AviatorPrompts HawkPrompts() {
    AviatorPrompts p;
    p.recoverLostAviator = [] { return true; };
    p.playerName = [](std::string* name) { *name = "Hawk"; return true; };
    p.assignOwnReplacements = [](const std::string&) { return false; };
    p.replacementName = [](std::string*) { return false; };
    p.message = [](const std::string&) {};
    return p;
}
