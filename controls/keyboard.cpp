/*
 * Chooses which source the next key event comes from and turns it into key states, modifier bits
 * and typed characters. KbdProcessKey takes one event through KbdNextEvent, which prefers macro
 * playback that is due, then reads the live queue if the film ring is neither feeding nor holding
 * keys, and otherwise the ring. The event changes g_KeyState and the modifier words before the
 * macro module checks it, because triggers are compared with those words. Queue and ring events
 * are also offered to the macro recorder.
 */
#include "controls/keyboard.h"

#include "controls/macros.h"

CKeyboard g_Keyboard;
std::array<uint8_t, kKeyStateSize> g_KeyState{};
uint16_t g_ModifierKeys = 0;
uint16_t g_KeyModifiers = 0;

namespace {

constexpr int kRingSize = 20;

struct KeyRing {
    std::array<int16_t, kRingSize> keys{};
    int16_t count = 0;
    int read = 0;
    int write = 0;
    int32_t feedMode = 0;
};
KeyRing g_KeyRing;

// Tests bits 8 to 15 alone, so the sign-extended 0xFFFFFF00 that KbdNextEvent makes from an empty
// ring counts as empty, just like 0xFF00.
bool KeyboardEmptyEvent(uint32_t event) { return (event & 0xFF00) == 0xFF00; }

// The US layout of the set-1 codes 2..57: unshifted and shifted characters (0 none).
struct KeyboardChars {
    char plain, shifted;
};
constexpr KeyboardChars kKeyboardChars[58] = {
    {0, 0},       {0x1B, 0x1B}, {'1', '!'},   {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'},
    {'6', '^'},   {'7', '&'},   {'8', '*'},   {'9', '('}, {'0', ')'}, {'-', '_'}, {'=', '+'},
    {0x08, 0x08}, {0x09, 0x09}, {'q', 'Q'},   {'w', 'W'}, {'e', 'E'}, {'r', 'R'}, {'t', 'T'},
    {'y', 'Y'},   {'u', 'U'},   {'i', 'I'},   {'o', 'O'}, {'p', 'P'}, {'[', '{'}, {']', '}'},
    {0x0D, 0x0D}, {0, 0},       {'a', 'A'},   {'s', 'S'}, {'d', 'D'}, {'f', 'F'}, {'g', 'G'},
    {'h', 'H'},   {'j', 'J'},   {'k', 'K'},   {'l', 'L'}, {';', ':'}, {'\'', '"'}, {'`', '~'},
    {0, 0},       {'\\', '|'},  {'z', 'Z'},   {'x', 'X'}, {'c', 'C'}, {'v', 'V'}, {'b', 'B'},
    {'n', 'N'},   {'m', 'M'},   {',', '<'},   {'.', '>'}, {'/', '?'}, {0, 0},     {'*', '*'},
    {0, 0},       {' ', ' '},
};

}  // namespace

// ---- CKeyboard ----

void CKeyboard::AddKey(uint32_t keyData, int kind) {
    // Drops everything above the low byte; a release of scan code 30 is queued as 158.
    uint32_t e = keyData & 0xFF;
    if (kind == 1) e += 128;
    queue_.push_back(e);
}

uint32_t CKeyboard::GetKey() {
    if (queue_.empty()) return 0;
    const uint32_t e = queue_.front();
    queue_.pop_front();
    return e;
}

// ---- the live queue ----

void KbdFlightKeysOn() {
    KbdResetRing();
    KbdSetQueueMode(0x4000);
}

void KbdFlightKeysOff() {
    KbdResetRing();
    KbdSetQueueMode(0);
}

// Any mode other than 0x4000 is stored as 0, keys off.
void KbdSetQueueMode(int32_t mode) { g_Keyboard.SetMode(mode == 0x4000 ? 0x4000 : 0); }

void KbdFlushQueue() { g_Keyboard.Flush(); }

uint32_t KbdReadQueue(uint32_t* value) {
    if (value) *value = 0;
    // The count is tested first because GetKey answers 0 for an empty queue, which would read as a
    // press of key 0.
    if (g_Keyboard.GetMode() == 0x4000) return g_Keyboard.GetCount() ? g_Keyboard.GetKey() : kNoKeyEvent;
    // Keys off: a leftover event is drained without effect.
    if (g_Keyboard.GetCount() && value) *value = g_Keyboard.GetKey();
    else if (g_Keyboard.GetCount()) g_Keyboard.GetKey();
    return kNoKeyEvent;
}

// ---- the film ring ----

void KbdResetRing() { g_KeyRing = KeyRing{}; }

void KbdPushRing(int16_t feedMode, int16_t key) {
    if (g_KeyRing.count >= kRingSize) return;  // a full ring drops the key
    g_KeyRing.keys[static_cast<size_t>(g_KeyRing.write)] = key;
    g_KeyRing.write = (g_KeyRing.write + 1) % kRingSize;
    ++g_KeyRing.count;
    // The feed mode travels with each accepted key, so a push can switch the ring's feeding on or
    // off; a dropped key leaves it as it was.
    g_KeyRing.feedMode = feedMode;
}

uint32_t KbdPopRing() {
    if (g_KeyRing.count == 0) return kNoKeyEvent;
    const int16_t k = g_KeyRing.keys[static_cast<size_t>(g_KeyRing.read)];
    g_KeyRing.read = (g_KeyRing.read + 1) % kRingSize;
    --g_KeyRing.count;
    return static_cast<uint16_t>(k);
}

int KbdRingCount() { return g_KeyRing.count; }

int KbdRingIdle() { return g_KeyRing.feedMode == 0 ? 1 : 0; }

int32_t KbdSetRingMode(int32_t mode) {
    const int32_t old = g_KeyRing.feedMode;
    g_KeyRing.feedMode = mode;
    // Starting a feed forgets the keys held so far, so that they do not stay down during the film.
    if (mode != 0)
        for (int k = 1; k < kKeyStateSize; ++k) g_KeyState[static_cast<size_t>(k)] = 0;
    return old;
}

// ---- reading ----

int KbdCountPending() {
    // With 3 events queued and 2 in the ring this gives 5, or 2 while a film feeds the ring, as
    // the queue is then ignored. MacroPlaybackDue adds 1 for a waiting macro event and also
    // advances the macro recorder, so even counting has an effect.
    int n = g_Keyboard.GetCount();
    if (g_KeyRing.feedMode == 0) n += g_KeyRing.count;
    else n = g_KeyRing.count;
    return n + MacroPlaybackDue();
}

void KbdNextEvent(uint32_t* event, uint32_t* value) {
    uint32_t e = kNoKeyEvent, v = 0;
    // Playback returns before the recording step below, so macro events are not offered to the
    // recorder.
    if (MacroPlaying() && MacroPlaybackDue()) {
        MacroNextEvent(&e, &v);
        if (event) *event = e;
        if (value) *value = v;
        return;
    }
    if (g_KeyRing.feedMode == 0 && g_KeyRing.count == 0) {
        e = KbdReadQueue(&v);
        v = 0;
    } else {
        // Keys typed while a film feeds the ring are thrown away.
        if (g_KeyRing.feedMode != 0) g_Keyboard.Flush();
        e = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(KbdPopRing())));
        v = 0;
    }
    if (MacroRecording()) MacroRecordEvent(e, v);
    if (event) *event = e;
    if (value) *value = v;
}

uint16_t KbdTranslateScan(int scan, uint16_t modifierKeys) {
    if (scan < 1 || scan > kScanSpace) return 0;
    const KeyboardChars& c = kKeyboardChars[scan];
    char ch = (modifierKeys & 0x01) ? c.shifted : c.plain;
    if (ch == 0) return 0;
    if (modifierKeys & 0x04) {
        // Ctrl with a letter types its control character; with anything else nothing.
        const char lower = c.plain;
        // Ctrl+C gives 3, whether Shift is down or not, since the unshifted character is used.
        if (lower >= 'a' && lower <= 'z') return static_cast<uint16_t>(lower - 'a' + 1);
        return 0;
    }
    return static_cast<uint8_t>(ch);
}

uint16_t KbdProcessKey(uint16_t* keyNumber) {
    uint32_t event = 0, value = 0;
    KbdNextEvent(&event, &value);
    if (KeyboardEmptyEvent(event)) {
        if (keyNumber) *keyNumber = 0;
        return 0;
    }
    int scan = static_cast<int>(event & 0xFF);
    const int key = scan & 0x7F;
    const bool pressed = (scan & 0x80) == 0;
    // Keyboard and macro own separate bits, so a key held by both stays down until both let go:
    // 0x03 becomes 0x01 when the macro releases it.
    const uint8_t source = (event & 0x100) ? kKeyHeldMacro : kKeyHeldKeyboard;
    uint8_t& state = g_KeyState[static_cast<size_t>(key)];
    if (pressed) state = static_cast<uint8_t>(state | source);
    else state = static_cast<uint8_t>(state & ~source);
    uint16_t ch = 0;
    auto follow = [&](bool on, uint16_t modifierBit, uint16_t bindingBit) {
        if (on) {
            g_ModifierKeys = static_cast<uint16_t>(g_ModifierKeys | modifierBit);
            g_KeyModifiers = static_cast<uint16_t>(g_KeyModifiers | bindingBit);
        } else {
            g_ModifierKeys = static_cast<uint16_t>(g_ModifierKeys & ~modifierBit);
            g_KeyModifiers = static_cast<uint16_t>(g_KeyModifiers & ~bindingBit);
        }
    };
    switch (key) {
    // Follows the whole state byte rather than this event, so releasing Ctrl from one source
    // leaves it on while another still holds it.
    case kScanCtrl: follow(state != 0, 0x04, 0x0200); break;
    // Both Shift keys drive the one bit: releasing either turns Shift off.
    case kScanLeftShift:
    case kScanRightShift: follow(state != 0, 0x01, 0x0100); break;
    case kScanAlt: follow(state != 0, 0x08, 0x0400); break;
    default:
        if (pressed && key <= kScanSpace) ch = KbdTranslateScan(key, g_ModifierKeys);
        break;
    }
    // The macro module may take the key (a trigger, or the recorder's keys).
    if (MacroCheckKey(g_KeyModifiers, scan) != 0) {
        // A taken key has already changed the key state and modifiers above; only its number and
        // character are withheld from the caller.
        scan = 0;
        ch = 0;
    }
    if (keyNumber) *keyNumber = pressed ? static_cast<uint16_t>(scan) : 0;
    return ch;
}

void KbdResetAll() {
    g_Keyboard.Flush();
    g_Keyboard.SetMode(0);
    KbdResetRing();
    g_KeyState.fill(0);
    g_ModifierKeys = 0;
    g_KeyModifiers = 0;
}
