// The flight screen's message area: a ring of line slots sized from the cockpit font and
// the layout (N + 3 slots of L + 2 bytes: the colour code, L characters padded with spaces,
// a 0), the three visible lines at the bottom of the screen, and the one entry through
// which every part of the flight adds a line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Line geometry: L characters a line, N lines kept besides the three shown.
struct MessageGeometry {
    int32_t lineLength = 0;
    int32_t storedLines = 0;
    int32_t cellHeight = 0;
};
// From the screen width, the message area top and the cockpit font's cell.
MessageGeometry MessageGeometryFor(int32_t screenWidth, int32_t messageTop, int32_t cellWidth, int32_t cellHeight);

// Who the line comes from, for the offline radio kinds; the program installs the real one.
struct MessageContext {
    bool active = false;         // a flight runs or a film plays
    bool offlineFlight = false;  // offline, not a film
    bool currentIsOwn = true;    // the current aircraft is the own one
    bool currentOnOwnSide = true;
    std::string senderId;        // the current aircraft's player id text
    bool recordingFilm = false;
};
using MessageContextSource = std::function<MessageContext()>;
void SetMessageContextSource(MessageContextSource source);
// True while lines can be added: the ring is set up and a flight runs or a film plays.
bool MessageAreaActive();
// Where kind 2 and 3 lines go while a film is recorded.
using MessageFilmWriter = std::function<void(const std::string&)>;
void SetMessageFilmWriter(MessageFilmWriter writer);
// Draws one visible line (text without its colour byte, colour code, x, y): the message
// area's DrawMessageText, installed by the flight screen.
using MessageLineDrawer = std::function<void(const std::string& text, int colour, int32_t x, int32_t y)>;
void SetMessageLineDrawer(MessageLineDrawer drawer);

// Sizes the ring for the geometry and empties it (every slot blank). False when the
// geometry has no line (the area then takes no lines).
bool ResetMessageRing(const MessageGeometry& geometry);
const MessageGeometry& CurrentMessageGeometry();

// Adds one line: kind 2 "(0):text", kind 3 "*id:text" (own side) or "id:text" offline; kind
// 0 only while the current aircraft is the own one (offline); every kind unchanged online
// and in films. Cut to L characters.
void AddMessageLineText(const char* text, int kind);
// Formats with one argument and adds the result as kind 0.
void AddMessageLineFormat(const char* format, int value);
// Draws the three visible lines; the number drawn.
int DrawMessageLines();
// Scrolling of the view, one line older (Up) or newer (Down), or with `all` (Ctrl held) to the
// oldest or newest lines. Nothing happens at the end already reached; after a change the
// visible lines are redrawn. True when the view moved.
bool ScrollMessagesUp(bool all);
bool ScrollMessagesDown(bool all);

// The slots oldest first (each "colour code, L characters, 0"); the visible top index.
const std::vector<const uint8_t*>& MessageSlots();
int32_t MessageTop();
// The visible line i (0..2) without its colour byte and padding kept.
std::string VisibleMessageLine(int i);

// The input line under the message area. The prompt typed first on a cleared line is shown
// but not stored; then at most kInputLineLength characters are kept (further ones are
// ignored); characters past the line's right edge are kept but not shown. Drawn in colour 1
// on colour 0 at the layout's input line; nothing is drawn in the full-screen layout unless
// the text is forced on.
inline constexpr int32_t kInputLineLength = 80;
void ClearInputLine();
void TypeInputChar(char c);
// The whole line as the typed-line editor shows it ("" ends input): cleared, then typed.
void ShowInputLine(const std::string& promptAndText);
const std::string& InputLineText();
int32_t InputCursorX();
extern int32_t g_NextLineColour;
extern int32_t g_MessagesChanged;
