// Keyboard macros: in flight the player records a sequence of keys bound to a trigger key
// (Ctrl+Alt+F10 records with the delays between keys, Ctrl+Alt+F9 a fast recording with
// none) and the trigger replays it with its timing. The recorder and the player sit in the
// keyboard path: every key the flight takes is offered to MacroCheckKey, every event handed
// out is offered to the recorder, and a macro being played is the first source of events.
//
// The macros live in a table loaded at start-up from the macro file "SKYREN.MAC" of the
// support folder and written back after each recording or deletion. The file is
// little-endian: a signed 16-bit count, then per macro its modifiers (16 bits), trigger key
// (16), event count (signed 16), 4 reserved bytes (written as 0, ignored when read) and
// 8 bytes per event: the delay in game ticks (32 bits), the key event (16; bit 7 a
// release) and its value (16).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

struct MacroEvent {
    uint32_t delay = 0;  // game ticks after the previous event
    uint16_t key = 0;    // bits 0-6 the scan code, bit 7 a release
    uint16_t value = 0;
    bool operator==(const MacroEvent&) const = default;
};

struct Macro {
    uint16_t modifiers = 0;  // g_KeyModifiers at the trigger press, matched exactly
    uint16_t trigger = 0;    // scan code of the trigger press
    std::vector<MacroEvent> events;
    bool operator==(const Macro&) const = default;
};

// ---- the macro file ----
std::vector<uint8_t> EncodeMacroFile(const std::vector<Macro>& macros);
// False for a file that is short, holds a negative count, or whose counts promise more
// macros or events than its bytes can hold; *out is then empty.
bool DecodeMacroFile(const std::vector<uint8_t>& bytes, std::vector<Macro>* out);

// How the macro file is reached: opened in a mode ("rb", "wb"; null when it cannot be),
// and removed. The program installs the support folder's "SKYREN.MAC" at start-up.
struct MacroFileAccess {
    std::function<std::FILE*(const char* mode)> open;
    std::function<void()> remove;
};
void SetMacroFileAccess(MacroFileAccess access);

// The table (read at start-up, written after each change).
extern std::vector<Macro> g_Macros;
// Reads the macro file into the table; a missing or bad file leaves it empty.
void LoadMacros();
// Writes the table (an empty table removes the file). On failure the error state is 3 with
// message 5469 (cannot open) or 5470 (cannot write; the partial file is removed).
bool SaveMacros();

// ---- the recorder and the player ----
// Called for every event KbdProcessKey handles (modifiers g_KeyModifiers, scan with bit 7
// for a release): 1 when the macro module took the key.
int MacroCheckKey(uint16_t modifiers, int scan);
// Advances the recorder; 1 when a playing macro's next event is due.
int MacroPlaybackDue();
void MacroNextEvent(uint32_t* event, uint32_t* value);
void MacroRecordEvent(uint32_t event, uint32_t value);
int MacroRecorderStep();
void MacroStartRecording();
void MacroStartPlayback(size_t index);
// Ends playback (every key it holds released) or recording; also at the end of a flight
// and of film playback.
void MacroStop();
uint32_t MacroReleaseHeldKey();
bool MacroPlaying();
bool MacroRecording();
int MacroState();
// The letter shown at the left end of the line above the dash: 'R' while recording, 'M'
// while playing, ' ' otherwise. It is drawn on the flight screen when it changes.
char MacroIndicator();
// Everything back to idle with an empty table (tests, start-up).
void MacroResetAll();
