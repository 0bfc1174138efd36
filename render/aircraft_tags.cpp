/*
 * Gives each tagged player a line of the list and draws it whole or just refreshes its text.
 * ClaimTagSlot works on the shared g_TagLines, where current is the holder in this frame and
 * previous is the player last drawn there in full. A line counts as free while current is -1, so
 * those fields must be -1 when a frame's claims begin.
 */
#include "render/aircraft_tags.h"

#include "core/game_random.h"

TagListScreen g_TagListScreen;

std::string FormatTagRange(int32_t range, char kiloSuffix) {
    char text[8] = {};
    if (range < 10000) {
        FormatNumberField(text, 4, range);
    } else {
        // 12345 / 100 is 123, right-aligned as " 123"; the suffix then overwrites the last digit.
        FormatNumberField(text, 4, range / 100);
        text[3] = kiloSuffix;
    }
    return text;
}

void EraseTagSlot(int32_t line) {
    if (line < 0 || line >= kTagLineCount) return;
    if (g_TagListScreen.eraseLine) g_TagListScreen.eraseLine(line);
}

int32_t ClaimTagSlot(int16_t playerId, int32_t range) {
    for (int32_t i = 0; i < kTagLineCount; ++i) {
        TagLine& t = g_TagLines[size_t(i)];
        // Trying the player's old line first keeps the tag in place, so the short redraw can be
        // used.
        if (t.previous == playerId && t.current == -1) {
            t.current = playerId;
            t.range = uint16_t(range);
            return i;
        }
    }
    int32_t line = -1;
    for (int32_t i = 0; i < kTagLineCount && line < 0; ++i)
        if (g_TagLines[size_t(i)].current == -1) line = i;
    if (line < 0) {
        for (int32_t i = 0; i < kTagLineCount; ++i) {
            const TagLine& t = g_TagLines[size_t(i)];
            // Picks the largest range beyond the new one: with 500, 900 and 700 on the lines, a
            // player at 600 takes the 900 line. Equal ranges never displace each other.
            if (t.range > uint16_t(range) && (line < 0 || t.range > g_TagLines[size_t(line)].range)) line = i;
        }
        if (line < 0) return -1;
    }
    TagLine& t = g_TagLines[size_t(line)];
    // previous still names the player whose text is on screen, so it must be wiped before another
    // tag goes there.
    if (t.previous != -1 && t.previous != playerId) EraseTagSlot(line);
    t.current = playerId;
    t.range = uint16_t(range);
    return line;
}

void DrawAircraftTags(PlayerSlot& slot, int32_t range) {
    const TagListScreen& s = g_TagListScreen;
    if (s.helpShown || s.blackoutState == 5 || s.blackoutState == 9) return;
    const int32_t line = ClaimTagSlot(slot.playerId, range);
    if (line < 0 || slot.playerId < 0) return;
    TagLine& t = g_TagLines[size_t(line)];
    const std::string rangeText = FormatTagRange(range & 0xFFFF, s.kiloSuffix);
    const int32_t column = line < s.columnSplit ? 0 : 1;
    const int32_t y = s.listTop + (line % 6) * s.lineHeight;
    const int32_t textX = s.columnX[column] + (line >= 6 ? 10 : 0);
    const bool side = slot.side >= 1 && slot.side <= 3;
    const uint8_t fg = side ? s.sideColours[size_t(slot.side)] : 0, bg = 0;
    auto typeName = [&]() -> std::string {
        std::string n = s.typeNames && slot.type >= 0 && slot.type < 62 && s.typeNames[slot.type]
                            ? s.typeNames[slot.type] : "";
        return n.substr(0, 5);
    };
    auto identification = [&]() -> std::string {
        if (!(slot.flags & kSlotStatus1) && !s.offline && s.identification) return s.identification(slot.playerId);
        return typeName();
    };
    if (t.previous == slot.playerId && !s.layoutChanged && !(slot.flags & kSlotNoState)) {
        // Skips the five-character name and the colon, which are already on screen.
        int32_t x = textX + (s.windowLayout == 1 ? 6 * s.charWidth : 0);
        std::string text = rangeText;
        if (s.windowLayout == 2) text = s.tabHeld ? identification() : rangeText + " ";
        if (s.drawText) s.drawText(x, y, text.c_str(), fg, bg);
        return;
    }
    if (!side) return;
    if (s.pictures && s.drawPicture && slot.slotIndex >= 0 && slot.slotIndex < kPlayerSlotMax) {
        const int32_t px = s.columnX[column] + (line < 6 ? s.lineWidth - s.iconOffset : 0);
        const uint8_t* pic = s.pictures + size_t(slot.slotIndex) * kTagPictureWidth * kTagPictureHeight;
        if (s.invertedPictures) s.drawPicture(px, y + 2, pic, 0, fg);
        else s.drawPicture(px, y + 2, pic, fg, 0);
    }
    std::string text;
    if (s.windowLayout == 1) {
        std::string name = identification();
        // The fixed width keeps the range where the short redraw expects it.
        name.resize(5, ' ');
        text = name + ":";
    }
    text += rangeText;
    if (s.drawText) s.drawText(textX, y, text.c_str(), fg, bg);
    // Set after a whole draw and nowhere else here, so a tag that was not drawn in full gets
    // another whole draw next time.
    t.previous = slot.playerId;
    slot.flags = uint16_t(slot.flags & ~kSlotNoState);
}
