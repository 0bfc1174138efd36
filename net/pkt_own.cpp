// Own records written into the outgoing line, the player record, the send pacing and the
// network-delay notices with their gun lockout.
#include <algorithm>
#include <cstring>

#include "core/game_clock.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_globals.h"

namespace {

// Writes own records into the outgoing line and keeps the send pacing and the gun lockout, both of
// which live in g_PktStream. A record is a kind, for some kinds a sub kind, and then its fields in
// a fixed order that the receiver must follow. StartExitCountdown begins the lockout or moves its
// deadline, and CheckExitCountdown has to be called again and again to end it once g_gameTick has
// passed that deadline.
constexpr int kKindOwnState = 20;     // '5'
constexpr int kKindSlotState = 35;    // 'D'
constexpr int kKindDirectory = 51;    // 'T'
constexpr int kSubKindRequest = 5;
constexpr int kSubKindAdd = 1;
constexpr int kSubKindReset = 0;


// Copies at most cap characters of a short string into a NUL-terminated field.
void CopyField(char* dst, size_t size, const char* text, int32_t length) {
    const size_t n = std::min(static_cast<size_t>(length), size - 1);
    std::memcpy(dst, text, n);
    dst[n] = 0;
}

}  // namespace

int PktOwnStateWord(const PktOwnStateInput& a) {
    // Bits 4 and 5 are clear after the mask, so adding works like or. Controls 0xB with 0x2
    // disabled and flags 0x2 give 0x9 + 0x10, and with 0x3C0 the word is 0x3D9.
    int s = (a.controlBits & ~a.disabledBits) & 0xF;
    if (a.flags & 0x2) s += 0x10;
    if (a.flags & 0x4) s += 0x20;
    return s | 0x3C0;
}

void PktPutOwnStateRecord(const PktOwnStateInput& a) {
    const int s = PktOwnStateWord(a);
    if (!g_offlineSim && !g_headToHead) {
        PktPutKind(kKindOwnState);
        PktPutNumber(1, static_cast<uint32_t>(s));
        return;
    }
    // In an offline flight slot 0 writes nothing; in head-to-head it is written, as number 1.
    if (g_offlineSim && !g_headToHead && a.slot == 0) return;
    PktPutKind(kKindSlotState);
    PktPutNumber(1, static_cast<uint32_t>(a.slot + 1));
    PktPutNumber(1, static_cast<uint32_t>(s));
    if (g_headToHead) Effects().SendHeadToHeadLine();
}

void PktRequestPlayer(int playerId) {
    PktPutKind(kKindSlotState);
    PktPutByte(kSubKindRequest);
    PktPutNumber(1, static_cast<uint32_t>(playerId));
}

void PktPutPlayerDirectoryReset(int players) {
    PktPutKind(kKindDirectory);
    PktPutByte(kSubKindReset);
    PktPutNumber(1, static_cast<uint32_t>(players));
}

void PktPutPlayerRecord(const PktPlayerRecord& entry) {
    PktPutKind(kKindDirectory);
    PktPutByte(kSubKindAdd);
    PktPutByte(1);
    PktPutNumber(1, static_cast<uint32_t>(entry.playerId));
    PktPutNumber(4, static_cast<uint32_t>(entry.value1));
    PktPutByte(entry.kind);
    PktPutString(entry.cpid);
    PktPutString(entry.handle);
    PktPutNumber(4, static_cast<uint32_t>(entry.value2));
    PktPutString(entry.third);
}

int PktReadPlayerRecord(PktPlayerRecord* entry) {
    // A number of size code n takes n + 1 characters, so 8 covers the id (2), value1 (5) and the
    // kind (1). Reading starts at the id: the kind, sub kind and the byte 1 put by
    // PktPutPlayerRecord must already be consumed.
    if (PktReadLeft() < 8) return 1;
    PktPlayerRecord r;
    const int32_t id = PktGetNumber(1);
    if (id < 0 || static_cast<uint32_t>(id) > kHostNumberMax[1]) return 1;
    r.playerId = static_cast<int16_t>(id);
    r.value1 = PktGetNumber(4);
    r.kind = static_cast<uint8_t>(PktGetByte());
    const char* text = nullptr;
    int32_t length = 0;
    if (PktGetString(&text, &length)) return 1;
    CopyField(r.cpid, sizeof r.cpid, text, length);
    if (PktGetString(&text, &length)) return 1;
    CopyField(r.handle, sizeof r.handle, text, length);
    if (PktReadLeft() < 5) return 1;
    r.value2 = PktGetNumber(4);
    if (PktGetString(&text, &length)) return 1;
    CopyField(r.third, sizeof r.third, text, length);
    // The copy comes last, so a record that fails halfway leaves the caller's entry untouched. A
    // null entry just skips over the record.
    if (entry) *entry = r;
    return 0;
}

void PktSetSendInterval(int32_t interval, int32_t value) {
    g_PktStream.sendInterval = interval;
    g_PktStream.sendHalf = interval >> 1;
    g_PktStream.sendValue = value;
}

void StartExitCountdown(int32_t delay, int textNumber) {
    PktStreamState& st = g_PktStream;
    if (!st.countdownRunning) {
        Effects().ShowFlightString(textNumber);
        Effects().ShowMessage("Your guns are inoperative", 0);
        st.countdownRunning = true;
    }
    // A deadline of -1 means no time limit: later positive delays don't change it, and
    // CheckExitCountdown passes over it until CancelExitCountdown sets it to 0.
    if (delay <= 0) {
        st.countdownDeadline = -1;
    } else if (st.countdownDeadline != -1) {
        const int32_t deadline = static_cast<int32_t>(g_gameTick) + delay;
        // The deadline moves later but not earlier. With 500 set at tick 450, a delay of 30
        // changes nothing and a delay of 100 gives 550.
        if (deadline > st.countdownDeadline) st.countdownDeadline = deadline;
    }
}

void CancelExitCountdown() {
    PktStreamState& st = g_PktStream;
    if (!st.countdownRunning) return;
    Effects().ShowMessage("Your guns will now work", 0);
    st.countdownRunning = false;
    st.countdownDeadline = 0;
}

void FinishExitCountdown() {
    Effects().ShowMessage("You have serious network delays ...", 0);
    Effects().ShowMessage("You may be unable to continue flight", 0);
    g_PktStream.exitPending = true;
}

void CheckExitCountdown() {
    const PktStreamState& st = g_PktStream;
    if (st.countdownRunning && st.countdownDeadline >= 0 &&
        st.countdownDeadline < static_cast<int32_t>(g_gameTick))
        CancelExitCountdown();
}

bool PktGunsLocked() { return g_PktStream.countdownRunning; }
