// The flight keyboard: raw key events queued by the flight and film views, the key-state
// table, the modifier words, the ring of keys that film playback replays, and the order in
// which the sources are read. Keys are PC set-1 scan codes (1..127); bit 0x80 of an event
// marks a release, bit 0x100 an event of macro playback; an event whose bits 8-15 are all
// set carries no key.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

class CKeyboard {
public:
    // Appends (keyData & 0xFF), plus 128 when kind is 1 (release).
    void AddKey(uint32_t keyData, int kind);
    void AddEvent(uint32_t event) { queue_.push_back(event); }
    // The oldest event, removed; 0 when the queue is empty.
    uint32_t GetKey();
    int GetCount() const { return static_cast<int>(queue_.size()); }
    void Flush() { queue_.clear(); }
    int32_t GetMode() const { return mode_; }
    void SetMode(int32_t mode) { mode_ = mode; }

private:
    std::deque<uint32_t> queue_;
    int32_t mode_ = 0;  // 0x4000: flight keys on
};

extern CKeyboard g_Keyboard;

inline constexpr uint32_t kNoKeyEvent = 0xFF00;
inline constexpr int kKeyStateSize = 169;
// Bits of a key-state byte: held by the keyboard or a film, by macro playback, or a
// joystick pseudo key held by the stick reading.
inline constexpr uint8_t kKeyHeldKeyboard = 0x01, kKeyHeldMacro = 0x02, kKeyHeldJoystick = 0x04;
extern std::array<uint8_t, kKeyStateSize> g_KeyState;
extern uint16_t g_ModifierKeys;  // 0x01 Shift, 0x04 Ctrl, 0x08 Alt
extern uint16_t g_KeyModifiers;  // 0x0100 Shift, 0x0200 Ctrl, 0x0400 Alt

// Scan codes with a fixed role.
inline constexpr int kScanEscape = 1, kScanCtrl = 29, kScanLeftShift = 42, kScanRightShift = 54,
                     kScanAlt = 56, kScanSpace = 57;

void KbdFlightKeysOn();
void KbdFlightKeysOff();
void KbdSetQueueMode(int32_t mode);
void KbdFlushQueue();
uint32_t KbdReadQueue(uint32_t* value);

void KbdResetRing();
void KbdPushRing(int16_t feedMode, int16_t key);
uint32_t KbdPopRing();
int KbdRingCount();
int KbdRingIdle();
int32_t KbdSetRingMode(int32_t mode);

int KbdCountPending();
inline int KbdKeysPending() { return KbdCountPending(); }
void KbdNextEvent(uint32_t* event, uint32_t* value);
// Takes and applies one event: the character it types (0 none); the key number is the
// scan code on a press and 0 on a release.
uint16_t KbdProcessKey(uint16_t* keyNumber);

// The character a press of a scan code types on the US layout with the modifier bits of
// g_ModifierKeys (0 none); only codes up to the space bar type.
uint16_t KbdTranslateScan(int scan, uint16_t modifierKeys);

// Everything back to the start-up state: queue, ring, key states and modifiers.
void KbdResetAll();
