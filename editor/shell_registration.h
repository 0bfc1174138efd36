// The mission files' registration with the desktop, written when Talwick is started with
// "--register": a MIME type for ".msn" files (type "application/x-talwick-mission",
// described as "MSN Document") under <data home>/mime/packages, and a desktop entry under
// <data home>/applications that opens such files with this program, run in its own folder
// (the game's). The data home is $XDG_DATA_HOME, else ~/.local/share.
#pragma once

#include <string>

inline constexpr const char* kMissionMimeType = "application/x-talwick-mission";

// The desktop entry's text for the program at `program` (an absolute path) run in `folder`.
// Empty when a path holds a character a desktop entry cannot carry (a line break).
std::string MissionDesktopEntry(const std::string& program, const std::string& folder);
// The MIME package's text.
std::string MissionMimePackage();

// Writes both files under `dataHome` (creating the folders); false with the reason in
// `error` when a file cannot be written or a path cannot be carried.
bool RegisterShellFileTypes(const std::string& dataHome, const std::string& program, const std::string& folder,
                            std::string* error);
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty when neither is known.
std::string DesktopDataHome();
