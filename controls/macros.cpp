/*
 * Records key events as macros, plays them back through the keyboard and keeps them in a file. One
 * MacroMachine serves both jobs: recording and playing exclude each other, and `state` runs
 * through separate numbers for each. KbdProcessKey hands keys to MacroCheckKey, which starts and
 * ends both. The machine advances only when MacroPlaybackDue calls MacroRecorderStep, so the
 * keyboard has to be polled regularly. Played events return through KbdProcessKey marked with
 * 0x100 and set key states as typed keys do.
 */
#include "controls/macros.h"

#include <utility>

#include "controls/keyboard.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"

std::vector<Macro> g_Macros;

namespace {

constexpr uint16_t kRecordModifiers = 0x0600;  // Ctrl+Alt exactly
// Ctrl+Shift exactly: on an X desktop Ctrl+Alt with a function key switches the virtual
// terminal and never reaches the program, so Ctrl+Shift+F10 and F9 record as well.
constexpr uint16_t kRecordModifiersX = 0x0300;
constexpr int kScanF9 = 67, kScanF10 = 68;
constexpr int kMacroRecordSize = 10, kMacroEventSize = 8;
constexpr int kMsgOpenMacroFile = 5469, kMsgWriteMacroFile = 5470;

MacroFileAccess g_macroFile;

struct MacroMachine {
    bool recording = false, playing = false, fast = false;
    // Recording: 10 waits for the starting keys to come up, 11 waits for a trigger, 12 stores
    // events, 13 waits for the closing keys to come up. Playing: 0 waits for all keys to come up,
    // 1 sends events, 2 stops at the next read, 3 releases held keys.
    int state = 0;
    Macro recorded;  // trigger 0: not chosen yet
    uint32_t lastEventTime = 0;
    size_t current = 0;  // the macro being played
    size_t next = 0;     // its next event
    // Game tick from which the next event may be sent; 0 means at once.
    uint32_t due = 0;
};
MacroMachine g_macro;

void MacroSay(const char* text) { AddMessageLine(text, 0); }

char g_macroIndicator = ' ';

// The recorder's letter at the left end of the line above the dash: drawn once when it
// changes ("R" recording, "M" playing, a blank when stopped).
void MacroIndicate(char c) {
    g_macroIndicator = c;
    vewDrawChar(0, g_ScreenLayout[kLayDashTop] - g_CockpitFont.height, c, c == ' ' ? 0 : 1, 0);
}

// Any nonzero state counts, whichever source holds the key, but only for keys 1 to 146; the
// table's higher entries are not looked at.
bool MacroAnyKeyDown() {
    for (int k = 1; k <= 146; ++k)
        if (g_KeyState[static_cast<size_t>(k)] != 0) return true;
    return false;
}

void MacroPut16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t MacroGet16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Finishes a recording ended by Ctrl+Alt+F10/F9 (or Ctrl+Shift): trims the closing keys, then stores,
// replaces or deletes the macro of the trigger.
void MacroFinishRecording() {
    Macro& r = g_macro.recorded;
    if (!r.events.empty()) {
        const uint16_t endKey = g_macro.fast ? kScanF9 : kScanF10;
        size_t cut = r.events.size();
        // Walks back over the presses at the end and stops at the first release or event with a
        // value; `cut` ends at the earliest modifier or end key press met. The end key is in the
        // list because KbdNextEvent records it before MacroCheckKey sees it. A down, A up, Ctrl
        // down, Alt down, F10 down is cut to the first two.
        for (size_t i = r.events.size(); i-- > 0;) {
            const MacroEvent& e = r.events[i];
            if ((e.key & 0x80) || e.value != 0) break;
            if (e.key == kScanCtrl || e.key == kScanAlt || e.key == kScanLeftShift || e.key == kScanRightShift ||
                e.key == endKey)
                cut = i;
        }
        r.events.resize(cut);
        // The list size stands for "not found".
        size_t found = g_Macros.size();
        for (size_t i = 0; i < g_Macros.size(); ++i)
            if (g_Macros[i].modifiers == r.modifiers && g_Macros[i].trigger == r.trigger) {
                found = i;
                break;
            }
        // A recording with nothing left after trimming deletes the macro of that trigger, which is
        // how the player removes one.
        if (!r.events.empty()) {
            if (found < g_Macros.size()) g_Macros[found] = r;
            else g_Macros.push_back(r);
            SaveMacros();
            MacroSay(FlightString(10259));
        } else if (found < g_Macros.size()) {
            g_Macros.erase(g_Macros.begin() + static_cast<std::ptrdiff_t>(found));
            SaveMacros();
            MacroSay(FlightString(10260));
        }
    }
    // Clears the recording that `r` refers to, so it must come after the copy into g_Macros.
    MacroStop();
}

}  // namespace

// ---- the file ----

std::vector<uint8_t> EncodeMacroFile(const std::vector<Macro>& macros) {
    // The layout is a 16-bit macro count, then for each macro a 10-byte record followed by 8 bytes
    // per event, low bytes first. One macro with two events takes 2 + 10 + 16 = 28 bytes.
    std::vector<uint8_t> b;
    MacroPut16(b, static_cast<uint16_t>(macros.size()));
    for (const Macro& m : macros) {
        MacroPut16(b, m.modifiers);
        MacroPut16(b, m.trigger);
        MacroPut16(b, static_cast<uint16_t>(m.events.size()));
        // Four zero bytes fill the record up to its 10 bytes; DecodeMacroFile steps over them.
        b.insert(b.end(), 4, 0);
        for (const MacroEvent& e : m.events) {
            MacroPut16(b, static_cast<uint16_t>(e.delay));
            MacroPut16(b, static_cast<uint16_t>(e.delay >> 16));
            MacroPut16(b, e.key);
            MacroPut16(b, e.value);
        }
    }
    return b;
}

bool DecodeMacroFile(const std::vector<uint8_t>& b, std::vector<Macro>* out) {
    out->clear();
    if (b.size() < 2) return false;
    // Read as signed, so a stored count of 0x8000 or more turns negative and is refused below.
    const int16_t count = static_cast<int16_t>(MacroGet16(b, 0));
    // Every macro takes at least its 10-byte record: a count the bytes cannot hold is refused
    // before anything is allocated for it.
    if (count < 0 || static_cast<size_t>(count) > (b.size() - 2) / kMacroRecordSize) return false;
    // Decoded into a local list, so a file that fails halfway leaves the caller's list empty
    // instead of partly filled.
    std::vector<Macro> macros(static_cast<size_t>(count));
    size_t at = 2;
    for (Macro& m : macros) {
        // The subtraction cannot wrap, because `at` moves only over bytes already checked to be
        // there.
        if (b.size() - at < kMacroRecordSize) return false;
        m.modifiers = MacroGet16(b, at);
        m.trigger = MacroGet16(b, at + 2);
        const int16_t n = static_cast<int16_t>(MacroGet16(b, at + 4));
        at += kMacroRecordSize;
        // Dividing the remaining bytes checks all the events of this macro at once, so the loop
        // below needs no test of its own.
        if (n < 0 || static_cast<size_t>(n) > (b.size() - at) / kMacroEventSize) return false;
        m.events.resize(static_cast<size_t>(n));
        for (MacroEvent& e : m.events) {
            e.delay = static_cast<uint32_t>(MacroGet16(b, at)) | (static_cast<uint32_t>(MacroGet16(b, at + 2)) << 16);
            e.key = MacroGet16(b, at + 4);
            e.value = MacroGet16(b, at + 6);
            at += kMacroEventSize;
        }
    }
    *out = std::move(macros);
    return true;
}

void SetMacroFileAccess(MacroFileAccess access) { g_macroFile = std::move(access); }

// A file that does not open or does not decode leaves the list empty without setting an error.
void LoadMacros() {
    g_Macros.clear();
    std::FILE* f = g_macroFile.open ? g_macroFile.open("rb") : nullptr;
    if (!f) return;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got = 0;
    // The file holds at most 32767 macros of 32767 events: a larger file is not one.
    constexpr size_t kLargest = 2 + size_t{32767} * (kMacroRecordSize + size_t{32767} * kMacroEventSize);
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kLargest)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    DecodeMacroFile(bytes, &g_Macros);
}

bool SaveMacros() {
    // An empty list is saved by removing the file, so that deleted macros do not come back at the
    // next load.
    if (g_Macros.empty()) {
        if (g_macroFile.remove) g_macroFile.remove();
        return true;
    }
    std::FILE* f = g_macroFile.open ? g_macroFile.open("wb") : nullptr;
    if (!f) {
        SetErrorState(3, kMsgOpenMacroFile);
        return false;
    }
    const std::vector<uint8_t> bytes = EncodeMacroFile(g_Macros);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The stream buffers its output, so a full disk may show up only on closing; both results have
    // to be good.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        SetErrorState(3, kMsgWriteMacroFile);
        // Removes the incomplete file so that a later load does not meet it.
        if (g_macroFile.remove) g_macroFile.remove();
        return false;
    }
    return true;
}

// ---- the recorder and the player ----

bool MacroPlaying() { return g_macro.playing; }
bool MacroRecording() { return g_macro.recording; }
int MacroState() { return g_macro.state; }
char MacroIndicator() { return g_macroIndicator; }

int MacroCheckKey(uint16_t modifiers, int scan) {
    // During playback only the macro's own trigger matters, and it stops the macro. The other keys
    // are passed on to the flight.
    if (g_macro.playing) {
        const Macro& m = g_Macros[g_macro.current];
        if (modifiers == m.modifiers && scan == m.trigger) {
            MacroStop();
            return 1;
        }
        return 0;
    }
    // The modifiers must match exactly: Ctrl+Alt+Shift is 0x0700 and does not count as a recorder
    // key.
    const bool recordKey = (modifiers == kRecordModifiers || modifiers == kRecordModifiersX) &&
                           (scan == kScanF10 || scan == kScanF9);
    if (g_macro.recording) {
        // The recorder key ends a recording only once events are being stored; the actual finish
        // waits in state 13 until the keys are up.
        if (g_macro.state == 12 && recordKey) {
            g_macro.state = 13;
            return 1;
        }
        return 0;
    }
    if (recordKey) {
        // Set before the start, because MacroStartRecording leaves `fast` alone and the machine
        // keeps it from one recording to the next.
        g_macro.fast = scan == kScanF9;
        MacroStartRecording();
        return 1;
    }
    for (size_t i = 0; i < g_Macros.size(); ++i)
        if (g_Macros[i].modifiers == modifiers && g_Macros[i].trigger == scan) {
            MacroStartPlayback(i);
            return 1;
        }
    return 0;
}

void MacroStartRecording() {
    if (g_macro.playing || g_macro.recording) return;
    g_macro.recorded = Macro{};
    g_macro.lastEventTime = 0;
    g_macro.recording = true;
    g_macro.state = 10;
    MacroIndicate('R');
    MacroSay("Macro recorder initialized...");
}

void MacroStartPlayback(size_t index) {
    if (g_macro.playing || g_macro.recording || index >= g_Macros.size()) return;
    g_macro.due = 0;
    g_macro.current = index;
    g_macro.next = 0;
    g_macro.playing = true;
    // State 0 holds the first event back until the trigger and its modifiers are released, so they
    // do not mix with the played keys.
    g_macro.state = 0;
    MacroIndicate('M');
}

void MacroRecordEvent(uint32_t event, uint32_t value) {
    if (!g_macro.recording || g_macro.playing || (event & 0xFF00) == 0xFF00) return;
    Macro& r = g_macro.recorded;
    if (g_macro.state == 11) {
        const int key = static_cast<int>(event & 0xFF);
        // Releases and bare modifier presses cannot be triggers; the modifiers are picked up from
        // g_KeyModifiers when the real key arrives.
        if (key & 0x80) return;
        if (key == kScanLeftShift || key == kScanRightShift || key == kScanCtrl || key == kScanAlt) return;
        // The recorder's own Ctrl+Alt keys are refused and the trigger stays as it was.
        if (g_KeyModifiers == kRecordModifiers && (key == kScanF10 || key == kScanF9)) {
            MacroSay(FlightString(10261));
            return;
        }
        // Until all keys are up, a further press replaces this choice, so the last one counts.
        r.modifiers = g_KeyModifiers;
        r.trigger = static_cast<uint16_t>(key);
    } else if (g_macro.state == 12) {
        const uint32_t now = g_gameTick;
        MacroEvent e;
        // The delay is the time since the previous event: events at ticks 100 and 130 store 0 and
        // 30. A fast recording stores 0 throughout.
        e.delay = r.events.empty() || g_macro.fast ? 0 : now - g_macro.lastEventTime;
        e.key = static_cast<uint16_t>(event);
        e.value = static_cast<uint16_t>(value);
        g_macro.lastEventTime = now;
        r.events.push_back(e);
    }
}

// The result matters to MacroPlaybackDue during playback, where 0 means keys are still down and
// nothing may be sent yet.
int MacroRecorderStep() {
    if (g_macro.playing) {
        if (g_macro.state != 0) return 1;
        if (MacroAnyKeyDown()) return 0;
        g_macro.state = 1;
        return 1;
    }
    if (!g_macro.recording) return 1;
    switch (g_macro.state) {
        case 10:
            if (MacroAnyKeyDown()) return 0;
            MacroSay(FlightString(g_macro.fast ? 10256 : 10257));
            g_macro.state = 11;
            return 1;
        case 11:
            if (MacroAnyKeyDown()) return 0;
            // Storing begins only after the trigger has been let go, so its release does not
            // become the first event.
            if (g_macro.recorded.trigger != 0) {
                g_macro.state = 12;
                MacroSay(FlightString(10258));
            }
            return 0;
        case 12: return 1;
        default:
            for (int k : {kScanCtrl, kScanAlt, kScanF9, kScanF10})
                if (g_KeyState[static_cast<size_t>(k)] != 0) return 0;
            // Reached when Ctrl, Alt, F9 and F10 are all up.
            MacroFinishRecording();
            return 0;
    }
}

int MacroPlaybackDue() {
    if (MacroRecorderStep() == 0) return 0;
    return g_macro.playing && (g_macro.due == 0 || g_gameTick >= g_macro.due) ? 1 : 0;
}

void MacroNextEvent(uint32_t* event, uint32_t* value) {
    uint32_t e = kNoKeyEvent, v = 0;
    const uint32_t now = g_gameTick;
    if (g_macro.playing && (g_macro.due == 0 || now >= g_macro.due)) {
        switch (g_macro.state) {
            case 3: e = MacroReleaseHeldKey(); break;
            case 2: MacroStop(); break;
            case 1: {
                const std::vector<MacroEvent>& events = g_Macros[g_macro.current].events;
                if (g_macro.next < events.size()) {
                    // The added 0x100 makes KbdProcessKey book the key under the macro's own bit,
                    // by which MacroReleaseHeldKey later finds it.
                    e = events[g_macro.next].key + 0x100u;
                    v = events[g_macro.next].value;
                    ++g_macro.next;
                }
                if (g_macro.next >= events.size()) {
                    // Stopping waits for the next read so that KbdProcessKey can apply this last
                    // event first; MacroStop then sees its key as held and releases it.
                    g_macro.state = 2;
                    g_macro.due = now;
                } else {
                    // A delay belongs to the event it precedes: if this event goes out at tick 500
                    // and the next one has delay 30, that one is due at 530.
                    g_macro.due = now + events[g_macro.next].delay;
                }
                break;
            }
            default: break;
        }
    }
    if (event) *event = e;
    if (value) *value = v;
}

uint32_t MacroReleaseHeldKey() {
    // Builds the release of the lowest held key: key 30 gives 30 + 128 + 256 = 414. It clears
    // nothing itself, so the event must be processed before the next call can move on.
    for (int k = 1; k <= 146; ++k)
        if (g_KeyState[static_cast<size_t>(k)] & kKeyHeldMacro) return static_cast<uint32_t>(k) + 0x80u + 0x100u;
    return kNoKeyEvent;
}

void MacroStop() {
    if (g_macro.playing) {
        // `playing` stays true through the loop below, because KbdNextEvent asks for macro events
        // only then. State 3 with due 0 makes each KbdProcessKey call fetch and apply one release,
        // which clears that key's macro bit and so ends the loop.
        g_macro.state = 3;
        g_macro.due = 0;
        // Every key the macro holds is released at once, through the keyboard path so that
        // the modifier words follow.
        while (MacroReleaseHeldKey() != kNoKeyEvent) KbdProcessKey(nullptr);
    }
    g_macro.recording = false;
    g_macro.playing = false;
    g_macro.state = 0;
    g_macro.recorded = Macro{};
    MacroIndicate(' ');
}

void MacroResetAll() {
    // Drops everything at once without releasing held keys, redrawing the indicator or touching
    // the saved file; the installed file access stays.
    g_macro = MacroMachine{};
    g_macroIndicator = ' ';
    g_Macros.clear();
}
