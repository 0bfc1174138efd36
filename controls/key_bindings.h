// Key bindings: six sets, one ".bnd" file each, mapping a key code with its modifier bits to
// a flight command. The set in force follows the controllers the player chose. A file is a
// version byte 'g', an entry count (32-bit little-endian, the terminating entry included)
// and the entries: key code (16-bit; bits 0-7 the key, 0x100 Shift, 0x200 Ctrl, 0x400 Alt,
// 0x800 view-switch shift; 0 ends the table) and command word (16-bit; low byte as pilot,
// high byte as gunner, 0 meaning the same). A command byte's bit 0x80 marks a held command.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct KeyBindingEntry {
    uint16_t key = 0;
    uint16_t command = 0;
    bool operator==(const KeyBindingEntry&) const = default;
};

inline constexpr int kBindingSets = 6;
// The file of each set: no stick, stick types 1..3, the two throttle bindings.
inline constexpr std::array<const char*, kBindingSets> kBindingFiles = {
    "default.bnd", "joystick.bnd", "thrustfc.bnd", "chpro.bnd", "wcsmki.bnd", "wcsmkii.bnd"};

// Messages of the error state.
inline constexpr int kMsgBindingVersion = 5465, kMsgBindingAlloc = 5466, kMsgBindingLoad = 5467,
                     kMsgBindingOpen = 5468;

// Opens a file of the support directory for reading (nullptr when it cannot).
using BindingFileOpener = std::function<std::FILE*(const std::string& name)>;

void InitKeyBindings();
// Loads the six sets for a language (1031 "deu\", 1034 "esp\", 1036 "fra\" before the name,
// the plain name when that file does not open). A failure sets the fatal error state.
void LoadKeyBindings(int languageId, const BindingFileOpener& open);
void FreeKeyBindings();

// The controllers that choose the set in force: the selected throttle's binding set when
// not 0, else the stick type.
void SetKeyBindingControllers(int stickType, int throttleBindingSet);
int KeyBindingSetInForce();

// The command byte for a key code and modifier bits (0 none). `pilot`: the player flies
// as pilot in his own aircraft; `textLineOpen`: the typed text line is open (commands 99
// and above answer only then).
uint16_t LookupKeyBinding(uint16_t key, uint16_t modifiers, bool pilot = true, bool textLineOpen = false);

// The loaded entries of a set (sorted), for the tests and the controls dialog.
const std::vector<KeyBindingEntry>* KeyBindingTable(int set);

// The file form: parse (returns false with a message id on a bad file, bounded by its
// size).
bool ParseKeyBindingFile(const std::vector<uint8_t>& bytes, std::vector<KeyBindingEntry>* out, int* messageId);
