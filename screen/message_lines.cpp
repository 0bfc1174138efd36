/*
 * Keeps the flight's message lines in a fixed ring of text slots and draws three of them, with the
 * typed input line as part of the same area. ResetMessageRing has to run first, since added lines
 * are dropped while the ring is empty. AddMessageLineText then overwrites the oldest slot and
 * rotates g_lines, while scrolling only moves g_top, the index of the first visible line. Context,
 * film and drawing go through callbacks that a reset leaves in place.
 */
#include "screen/message_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

int32_t g_NextLineColour = 0;
int32_t g_MessagesChanged = 0;

namespace {

MessageGeometry g_geometry;
std::vector<uint8_t> g_ring;                 // (N + 3) x (L + 2) bytes
// These point into g_ring's storage, so both must be rebuilt together. Between calls the front
// entry is the slot at g_write, the next one to be overwritten.
std::vector<const uint8_t*> g_lines;         // N + 3 pointers, oldest first
int32_t g_write = 0;                         // slot index of the next line
// Runs from 0 (oldest lines) to storedLines (newest): with 24 stored lines there are 27 entries,
// and a top of 24 shows entries 24 to 26.
int32_t g_top = 0;
MessageContextSource g_context;
MessageFilmWriter g_filmWriter;
MessageLineDrawer g_drawer;

// The input line: the text kept, the x of the next character, and the line shown (input on).
std::string g_inputText;
int32_t g_inputCursorX = 0;
bool g_inputShown = false;

// The fallback keeps the step positive; with a zero step the cursor would stay at the left edge
// and TypeInputChar would take every character for the prompt.
int32_t InputCharWidth() { return g_ScreenLayout[kLayCellWidth] > 0 ? g_ScreenLayout[kLayCellWidth] : 8; }
bool InputLineDrawable() { return g_ViewWindowLayout != 3 || g_TextForced; }

int32_t SlotCount() { return g_geometry.storedLines + 3; }
// A colour byte, the text padded with spaces to lineLength, and a closing zero.
int32_t SlotSize() { return g_geometry.lineLength + 2; }

}  // namespace

// One cell height is held back above the messages: a 640 wide screen with the top at 400 and 8 x
// 16 cells gives 80 characters and (400 - 16) / 16 = 24 stored lines.
MessageGeometry MessageGeometryFor(int32_t screenWidth, int32_t messageTop, int32_t cellWidth, int32_t cellHeight) {
    MessageGeometry g;
    if (cellWidth <= 0 || cellHeight <= 0) return g;
    g.lineLength = std::max(0, screenWidth / cellWidth);
    g.storedLines = std::max(0, (messageTop - cellHeight) / cellHeight);
    g.cellHeight = cellHeight;
    return g;
}

void SetMessageContextSource(MessageContextSource source) { g_context = std::move(source); }
void SetMessageFilmWriter(MessageFilmWriter writer) { g_filmWriter = std::move(writer); }
void SetMessageLineDrawer(MessageLineDrawer drawer) { g_drawer = std::move(drawer); }

// Reads the input line's left edge from g_ScreenLayout, so the layout must be set before this
// runs.
bool ResetMessageRing(const MessageGeometry& geometry) {
    g_geometry = geometry;
    g_inputText.clear();
    g_inputShown = false;
    g_inputCursorX = g_ScreenLayout[kLayInputLeft];
    g_ring.clear();
    g_lines.clear();
    g_write = 0;
    g_top = 0;
    if (geometry.lineLength <= 0) return false;
    // The ring holds exactly the slots the geometry needs, however large the font makes them.
    g_ring.assign(static_cast<size_t>(SlotCount()) * static_cast<size_t>(SlotSize()), 0);
    for (int32_t i = 0; i < SlotCount(); ++i) {
        uint8_t* slot = g_ring.data() + static_cast<size_t>(i) * static_cast<size_t>(SlotSize());
        slot[0] = 1;
        std::memset(slot + 1, ' ', static_cast<size_t>(geometry.lineLength));
        g_lines.push_back(slot);
    }
    g_top = geometry.storedLines;
    return true;
}

const MessageGeometry& CurrentMessageGeometry() { return g_geometry; }

bool MessageAreaActive() { return !g_ring.empty() && g_context && g_context().active; }

// In an offline flight kinds 2 and 3 get a sender prefix and may go to the film, and kind 0 is
// dropped unless the current one is own. The prefix counts towards the line length, so a long text
// loses its end; the film gets the line uncut.
void AddMessageLineText(const char* text, int kind) {
    if (!text || g_ring.empty()) return;
    const MessageContext c = g_context ? g_context() : MessageContext{};
    if (!c.active) return;
    std::string line = text;
    if (c.offlineFlight) {
        if (kind == 2) line = "(0):" + line;
        else if (kind == 3) line = (c.currentOnOwnSide ? "*" : "") + c.senderId + ":" + line;
        else if (kind == 0 && !c.currentIsOwn) return;
        if ((kind == 2 || kind == 3) && c.recordingFilm && g_filmWriter) g_filmWriter(line);
    }
    const size_t l = static_cast<size_t>(g_geometry.lineLength);
    if (line.size() > l) line.resize(l);
    // The oldest line's slot becomes the newest.
    std::rotate(g_lines.begin(), g_lines.begin() + 1, g_lines.end());
    uint8_t* slot = g_ring.data() + static_cast<size_t>(g_write) * static_cast<size_t>(SlotSize());
    g_lines.back() = slot;
    slot[0] = static_cast<uint8_t>(g_NextLineColour == 0 ? 1 : g_NextLineColour);
    std::memset(slot + 1, ' ', l);
    std::memcpy(slot + 1, line.data(), line.size());
    slot[l + 1] = 0;
    g_write = (g_write + 1) % SlotCount();
    const int32_t n = g_geometry.storedLines;
    // Each older line has just moved down one index, so a top of 10 becomes 9 and shows the same
    // text without a redraw. At 0 the oldest line was overwritten, and at storedLines the new one
    // comes into view.
    if (g_top != n && g_top != 0) --g_top;  // a scrolled-back view keeps its lines
    else DrawMessageLines();
    g_NextLineColour = 0;
    g_MessagesChanged = 1;
}

void AddMessageLineFormat(const char* format, int value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    AddMessageLineText(buffer, 0);
}

std::string VisibleMessageLine(int i) {
    const int32_t index = g_top + i;
    if (index < 0 || static_cast<size_t>(index) >= g_lines.size()) return {};
    return std::string(reinterpret_cast<const char*>(g_lines[static_cast<size_t>(index)] + 1),
                       static_cast<size_t>(g_geometry.lineLength));
}

int DrawMessageLines() {
    if (g_ViewWindowLayout == 3 && !g_TextForced) return 0;
    // The input line is part of the area and comes back with it after the screen was cleared.
    if (g_inputShown) ShowInputLine(">" + g_inputText);
    if (g_ring.empty() || !g_drawer) return 0;
    int drawn = 0;
    for (int i = 0; i < 3; ++i) {
        const int32_t index = g_top + i;
        if (index < 0 || static_cast<size_t>(index) >= g_lines.size()) break;
        g_drawer(VisibleMessageLine(i), g_lines[static_cast<size_t>(index)][0], g_ScreenLayout[kLayMessageX],
                 g_ScreenLayout[kLayMessageTop] + i * g_geometry.cellHeight);
        ++drawn;
    }
    return drawn;
}

bool ScrollMessagesUp(bool all) {
    if (g_top <= 0) return false;
    g_top = all ? 0 : g_top - 1;
    DrawMessageLines();
    return true;
}

bool ScrollMessagesDown(bool all) {
    const int32_t n = g_geometry.storedLines;
    if (g_top >= n) return false;
    g_top = all ? n : g_top + 1;
    DrawMessageLines();
    return true;
}

const std::vector<const uint8_t*>& MessageSlots() { return g_lines; }
int32_t MessageTop() { return g_top; }

void ClearInputLine() {
    g_inputText.clear();
    g_inputCursorX = g_ScreenLayout[kLayInputLeft];
    if (InputLineDrawable())
        vewFillRect(g_ScreenLayout[kLayInputLeft], g_ScreenLayout[kLayInputTop], g_ScreenLayout[kLayInputRight] + 1,
                    g_ScreenLayout[kLayInputBottom] + 1, 0);
}

// The cursor advances even when nothing is drawn, so text past the right edge is still kept.
void TypeInputChar(char c) {
    if (static_cast<int32_t>(g_inputText.size()) >= kInputLineLength) return;
    // The first character of a cleared line is the prompt: shown, not kept.
    if (g_inputCursorX != g_ScreenLayout[kLayInputLeft]) g_inputText.push_back(c);
    const int32_t w = InputCharWidth();
    if (InputLineDrawable() && g_inputCursorX + w < g_ScreenLayout[kLayInputRight])
        vewDrawChar(g_inputCursorX, g_ScreenLayout[kLayInputTop], c, kFlightTextColour, 0);
    g_inputCursorX += w;
}

// An empty string hides the line; otherwise the first character is taken as the prompt, which is
// why DrawMessageLines puts ">" before the kept text.
void ShowInputLine(const std::string& promptAndText) {
    ClearInputLine();
    g_inputShown = !promptAndText.empty();
    for (char c : promptAndText) TypeInputChar(c);
}

const std::string& InputLineText() { return g_inputText; }
int32_t InputCursorX() { return g_inputCursorX; }
