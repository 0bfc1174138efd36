// Registers the default texts of the shell and the offline front end's rooms.
#pragma once

void RegisterShellStrings();

// What a hot spot or command says when it leads to a part of the game that is not part of
// the program yet.
inline constexpr const char* kNotAvailableText = "This part of Skyrend III is not available yet.";
